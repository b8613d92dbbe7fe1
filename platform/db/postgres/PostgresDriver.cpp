// Driver "POSTGRESQL": a connected database holds one server connection, shared by its tables
// and queries and named by a location ("pg:3") that the database hands back as its folder.

#include "platform/db/postgres/PostgresDriver.h"

#include "platform/db/keyset/SqlText.h"
#include "platform/db/keyset/WriteBack.h"
#include "platform/db/postgres/QueryCursor.h"
#include "platform/db/postgres/TableCursor.h"
#include "platform/db/postgres/Types.h"

#include <QCoreApplication>
#include <map>

namespace vyn::postgres {

namespace {

using keyset::Quote;

// Holds each connected database's server connection in a map keyed by the location string that
// Connect returns; every other call receives that location as Folder and looks the connection up
// with Find.
class PostgresDriver : public TDriver
{
public:
    QString Name() const override { return QStringLiteral("POSTGRESQL"); }
    bool UsesFolder() const override { return false; }

    QString Connect(const QStringList& Params) override
    {
        auto conn = std::make_shared<Connection>(Params);
        // The serial only ever rises, so a location freed by Disconnect is not handed out again:
        // the first Connect gives "pg:1", the next "pg:2", and so on.
        const QString location = QStringLiteral("pg:%1").arg(++m_serial);
        m_connections[location] = std::move(conn);
        return location;
    }

    // Erasing drops only the map's share of the connection; cursors already holding the same
    // shared_ptr keep it alive, but later calls naming this location fail in Find. An unknown
    // location erases nothing.
    void Disconnect(const QString& Location) override { m_connections.erase(Location); }

    std::unique_ptr<TTableCursor> OpenTable(const QString& Folder, const QString& TableName,
                                            bool ReadOnly) override
    {
        return std::make_unique<TableCursor>(Find(Folder), TableName, ReadOnly);
    }

    void CreateTable(const QString& Folder, const QString& TableName, const TFieldDefs& Defs,
                     const TIndexDefs& Indexes) override
    {
        // Names are checked before the connection is looked up or any SQL runs, so a bad
        // definition fails without touching the server.
        keyset::CheckNewTable(SqlDialect(), TableName, Defs, {"ctid"});
        const QString table = keyset::TableBaseName(TableName);
        // The server name of every non-primary index, built from the table's base name and the
        // index name, is checked up front as well; the primary key is declared inside CREATE TABLE
        // instead.
        for (int i = 0; i < Indexes.Count(); ++i)
            if (!Indexes.Items(i).Options.Contains(ixPrimary))
                keyset::CheckIndexName(SqlDialect(),
                                       TableCursor::ServerIndexName(table, Indexes.Items(i).Name),
                                       TableName, Indexes.Items(i).Name);
        std::shared_ptr<Connection> conn = Find(Folder);
        const QString ref = Ref(*conn, TableName);
        QStringList cols;
        int autoInc = -1;
        for (int i = 0; i < Defs.Count(); ++i) {
            const TFieldDef& d = Defs.Items(i);
            QString col = Quote(d.Name) + QLatin1Char(' ') + DeclaredType(d);
            // An auto-increment field never gets NOT NULL here, even when it is Required.
            if (d.Required && d.DataType != ftAutoInc)
                col += QStringLiteral(" NOT NULL");
            // With several auto-increment fields, only the last one is remembered for the fallback
            // primary key.
            if (d.DataType == ftAutoInc)
                autoInc = i;
            cols << col;
        }
        // The primary key: the one given, else the auto-increment field.
        QStringList keyFields;
        if (const TIndexDef* pk = Indexes.Primary()) {
            cols << QStringLiteral("PRIMARY KEY (%1)")
                        .arg(TableCursor::IndexedColumns(*pk, Defs, TableName));
            // Key fields take the spelling held in Defs, whatever case the index's field list
            // uses.
            for (const QString& f : pk->FieldList())
                keyFields << Defs.Find(f)->Name;
        } else if (autoInc >= 0) {
            cols << QStringLiteral("PRIMARY KEY (%1)").arg(Quote(Defs.Items(autoInc).Name));
            keyFields << Defs.Items(autoInc).Name;
        }
        // A failure leaves no half-made table: the server's DDL is transactional.
        Transaction tx(*conn);
        // An existing table of the same name is dropped first, so CreateTable replaces a table
        // rather than failing on it.
        conn->Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(ref), {}, TableName);
        conn->Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(ref, cols.join(QLatin1Char(','))), {},
                   TableName);
        for (int i = 0; i < Indexes.Count(); ++i) {
            const TIndexDef& d = Indexes.Items(i);
            if (d.Options.Contains(ixPrimary))
                continue;
            conn->Exec(
                QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(d.Options.Contains(ixUnique) ? QStringLiteral("UNIQUE ") : QString(),
                         Quote(TableCursor::ServerIndexName(table, d.Name)), ref,
                         TableCursor::IndexedColumns(d, Defs, TableName)),
                {}, TableName);
        }
        // Every writer of the table tells its watchers, whatever program it is.
        AddNoticeTriggers(*conn, ref, keyFields, TableName);
        // Committing only after the indexes and triggers exist makes the table, its indexes and
        // its triggers appear together.
        tx.Commit();
    }

    void DeleteTable(const QString& Folder, const QString& TableName) override
    {
        // Checking first turns a missing table into a dekNotFound error instead of the server's
        // own DROP TABLE failure.
        if (!TableExists(Folder, TableName))
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "Table '%1' does not exist").arg(TableName),
                dekNotFound);
        std::shared_ptr<Connection> conn = Find(Folder);
        conn->Exec(QStringLiteral("DROP TABLE %1").arg(Ref(*conn, TableName)), {}, TableName);
    }

    void EmptyTable(const QString& Folder, const QString& TableName) override
    {
        // A temporary writable TableCursor does the emptying and is destroyed at the end of the
        // statement.
        TableCursor(Find(Folder), TableName, false).EmptyAll();
    }

    bool TableExists(const QString& Folder, const QString& TableName) override
    {
        std::shared_ptr<Connection> conn = Find(Folder);
        // to_regclass yields NULL when the schema-qualified, quoted name from Ref resolves to no
        // relation, so a null first cell means the table is absent.
        return !conn->Exec(QStringLiteral("SELECT to_regclass(?)"),
                           {Bind(Variant(Ref(*conn, TableName)), ftString)}, TableName)
                    .IsNull(0, 0);
    }

    std::unique_ptr<TTableCursor> OpenQuery(const QString& Folder, const QString& Sql,
                                            const std::vector<TQueryParam>& Params,
                                            bool Live) override
    {
        return std::make_unique<QueryCursor>(Find(Folder), Sql, Params, Live);
    }

    int ExecSQL(const QString& Folder, const QString& Sql,
                const std::vector<TQueryParam>& Params) override
    {
        std::shared_ptr<Connection> conn = Find(Folder);
        // The first line of the SQL labels errors; the tables that Rewrite found name the tables
        // in lock errors; the count of affected rows is returned.
        const ServerSql s = Rewrite(*conn, Sql, Params);
        return ExecStatement(*conn, s.sql, s.params, keyset::FirstLine(Sql), s.tables).Affected();
    }

    QStringList ParamNames(const QString& Sql) const override
    {
        return keyset::ParamNames(Sql, SqlDialect());
    }

private:
    // A location that was never connected, or was disconnected, raises a dekConnection error
    // instead of yielding a null connection.
    std::shared_ptr<Connection> Find(const QString& location) const
    {
        auto it = m_connections.find(location);
        if (it == m_connections.end())
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "The database is not connected to a server"),
                dekConnection);
        return it->second;
    }

    static QString Ref(Connection& conn, const QString& tableName)
    {
        // The connection's schema and the table's base name are quoted separately and joined by a
        // dot.
        return Quote(conn.Schema()) + QLatin1Char('.') + Quote(keyset::TableBaseName(tableName));
    }

    std::map<QString, std::shared_ptr<Connection>> m_connections;
    int m_serial = 0;
};

} // namespace

std::unique_ptr<TDriver> MakePostgresDriver()
{
    return std::make_unique<PostgresDriver>();
}

VYN_REGISTER_DRIVER(MakePostgresDriver)

} // namespace vyn::postgres
