// Driver "PARADOX": one table per file in a folder; each file is a SQLite database that holds
// exactly one table. Creating, emptying and deleting table files, and opening their cursors and
// queries over them.

#include "platform/db/sqlite/ParadoxDriver.h"

#include "platform/core/ScopeGuard.h"
#include "platform/db/keyset/WriteBack.h"
#include "platform/db/sqlite/KeysetCursor.h"
#include "platform/db/sqlite/QueryCursor.h"
#include "platform/db/sqlite/Types.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vyn::sqlite {

namespace {

// Builds a table's file path: a name with no suffix gets ".DB", and a relative name is joined to
// the folder. For example, "Orders" in "/data" gives "/data/Orders.DB", while "x.txt" keeps its
// own suffix and an absolute name ignores the folder.
QString TablePath(const QString& folder, const QString& tableName)
{
    QString name = tableName;
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(".DB");
    return QFileInfo(name).isAbsolute() ? name : QDir(folder).filePath(name);
}

// Every operation that takes a folder and table name maps them through TablePath to one file, so
// the same name always reaches the same file.
class ParadoxDriver : public TDriver
{
public:
    QString Name() const override { return DefaultDriverName(); }

    std::unique_ptr<TTableCursor> OpenTable(const QString& Folder, const QString& TableName,
                                            bool ReadOnly) override
    {
        return std::make_unique<ParadoxCursor>(TablePath(Folder, TableName), TableName, ReadOnly);
    }

    void CreateTable(const QString& Folder, const QString& TableName, const TFieldDefs& Defs,
                     const TIndexDefs& Indexes) override
    {
        // The three reserved names are SQLite's own names for a row's number, so a field called
        // one of them could not be told apart from it.
        keyset::CheckNewTable(SqlDialect(), TableName, Defs, {"rowid", "_rowid_", "oid"});
        const QString path = TablePath(Folder, TableName);
        // absolutePath is the folder part of the target, which may differ from Folder when the
        // table name is itself a path.
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB",
                                            "Cannot create table '%1': folder '%2' does not exist")
                    .arg(TableName, QFileInfo(path).absolutePath()),
                dekConnection);
        QStringList cols;
        for (int i = 0; i < Defs.Count(); ++i) {
            const TFieldDef& d = Defs.Items(i);
            QString col = Quote(d.Name) + QLatin1Char(' ') + DeclaredType(d);
            // Required becomes NOT NULL except on the auto-increment field, which is the row
            // number, so a row stored without it still gets a value.
            if (d.Required && d.DataType != ftAutoInc)
                col += QStringLiteral(" NOT NULL");
            cols << col;
        }
        // The primary key: an auto-increment field is the row number and so the key itself;
        // other keys are a constraint of the table.
        int autoInc = -1;
        // With more than one auto-increment field, the last one found is the one compared with the
        // primary index.
        for (int i = 0; i < Defs.Count(); ++i)
            if (Defs.Items(i).DataType == ftAutoInc)
                autoInc = i;
        if (const TIndexDef* pk = Indexes.Primary()) {
            const QStringList fields = pk->FieldList();
            // The key is the auto-increment field only when the primary index is exactly that one
            // field, matched without regard to case.
            const bool isAutoInc =
                autoInc >= 0 && fields.size() == 1 &&
                fields.first().compare(Defs.Items(autoInc).Name, Qt::CaseInsensitive) == 0;
            if (autoInc >= 0 && !isAutoInc)
                throw EDatabaseError(
                    QCoreApplication::translate(
                        "vyn::DB", "Table '%1': auto-increment field '%2' is the primary key; "
                                   "no other can be made")
                        .arg(TableName, Defs.Items(autoInc).Name),
                    dekInvalidValue);
            const QString list = IndexedColumns(*pk, Defs, TableName);
            // When the key is the row number itself, no PRIMARY KEY constraint is added to the
            // table.
            if (!isAutoInc)
                cols << QStringLiteral("PRIMARY KEY (%1)").arg(list);
        }
        QStringList indexes;
        for (int i = 0; i < Indexes.Count(); ++i) {
            const TIndexDef& d = Indexes.Items(i);
            // The primary index was handled above as a constraint, not as a separate index.
            if (d.Options.Contains(ixPrimary))
                continue;
            // The index is made on the table named after the file's base name; for example,
            // "/data/Orders.DB" holds the table "Orders".
            indexes << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                           .arg(d.Options.Contains(ixUnique) ? QStringLiteral("UNIQUE ")
                                                             : QString(),
                                Quote(d.Name), Quote(QFileInfo(path).completeBaseName()),
                                IndexedColumns(d, Defs, TableName));
        }
        // Built beside the target and moved into place, so a failure leaves no half-made table.
        const QString temp = path + QStringLiteral(".tmp");
        // Removes a temporary file left behind by an earlier failed attempt, so the connection
        // starts from an empty database.
        QFile::remove(temp);
        // Runs on every way out, after success too; once the rename has moved the file, no
        // temporary file is left to remove.
        auto cleanup = Finally([&temp] { QFile::remove(temp); });
        {
            // The inner scope closes the connection before the file is moved.
            Connection c(temp, false, true, TableName);
            c.Exec(
                QStringLiteral("CREATE TABLE %1 (%2)")
                    .arg(Quote(QFileInfo(path).completeBaseName()), cols.join(QLatin1Char(','))));
            for (const QString& sql : indexes)
                c.Exec(sql);
        }
        // QFile::rename does not overwrite an existing file, so an older table of the same name is
        // removed first.
        QFile::remove(path);
        if (!QFile::rename(temp, path))
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "Cannot create table '%1' in '%2'")
                    .arg(TableName, Folder),
                dekConnection);
    }

    void DeleteTable(const QString& Folder, const QString& TableName) override
    {
        const QString path = TablePath(Folder, TableName);
        // Checked first, so a missing table is reported as not found rather than as a failed
        // removal.
        if (!QFileInfo::exists(path))
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "Table '%1' does not exist").arg(TableName),
                dekNotFound);
        if (!QFile::remove(path))
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "Cannot delete table '%1'").arg(TableName),
                dekConnection);
    }

    void EmptyTable(const QString& Folder, const QString& TableName) override
    {
        // Opened writable; the cursor empties the table and closes when it leaves scope.
        ParadoxCursor cursor(TablePath(Folder, TableName), TableName, false);
        cursor.EmptyAll();
    }

    bool TableExists(const QString& Folder, const QString& TableName) override
    {
        // Only the file's presence is checked; its contents are not opened.
        return QFileInfo::exists(TablePath(Folder, TableName));
    }

    std::unique_ptr<TTableCursor> OpenQuery(const QString& Folder, const QString& Sql,
                                            const std::vector<TQueryParam>& Params,
                                            bool Live) override
    {
        // A query is opened against the whole folder rather than one table file, so it can name
        // several tables.
        return std::make_unique<QueryCursor>(Folder, Sql, Params, Live);
    }

    int ExecSQL(const QString& Folder, const QString& Sql,
                const std::vector<TQueryParam>& Params) override
    {
        // Steps the statement to its end, then reports the rows changed by the last INSERT, UPDATE
        // or DELETE on that connection.
        QueryConnection q(Folder, Sql, Params);
        std::unique_ptr<Statement> st = q.Prepare(q.Sql());
        while (st->Step()) {
        }
        return sqlite3_changes(q.Conn()->Handle());
    }
};

} // namespace

std::unique_ptr<TDriver> MakeParadoxDriver()
{
    return std::make_unique<ParadoxDriver>();
}

// Registers the factory when the archive is linked, so no caller needs to name this driver.
VYN_REGISTER_DRIVER(MakeParadoxDriver)

} // namespace vyn::sqlite
