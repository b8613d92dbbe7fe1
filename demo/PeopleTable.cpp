#include "demo/PeopleTable.h"

#include "platform/core/Exception.h"
#include "platform/db/DBTables.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace vyn {

int MakePeopleTable(const QString& DatabaseName, const QString& List, const QString& RichFolder)
{
    QFile f(List);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Cannot read %1").arg(List));
    const QDir rich(RichFolder);
    TTable table(nullptr);
    table.SetDatabaseName(DatabaseName);
    table.SetTableName(QStringLiteral("People.DB"));
    // The auto-increment field is the primary key on both engines.
    table.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
    table.FieldDefs().Add(QStringLiteral("Rich"), ftMemo);
    table.CreateTable();
    // The editor's searches across records ask the index for the records that may hold the
    // text (made from the records at the first search that needs it).
    table.SetSearchIndex(QStringLiteral("Rich"), true);
    table.Open();
    // The list's own numbers go in as they are.
    TField* id = table.FieldByName(QStringLiteral("Id"));
    id->SetReadOnly(false);
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int count = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('|'));
        bool numbered = false;
        const int number = parts.value(0).trimmed().toInt(&numbered);
        if (parts.size() != 3 || !numbered || number <= 0)
            throw Exception(QStringLiteral("%1: bad line \"%2\"").arg(List, line));
        QFile rtf(rich.filePath(parts[2].trimmed()));
        if (!rtf.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1").arg(rtf.fileName()));
        table.Append();
        id->SetAsInteger(number);
        table.FieldByName(QStringLiteral("Name"))->SetAsString(parts[1].trimmed());
        table.FieldByName(QStringLiteral("Rich"))->SetAsVariant(Variant(rtf.readAll()));
        table.Post();
        ++count;
    }
    // A file's auto-increment counter follows the numbers given; a server's identity sequence
    // does not, and would hand out 1 again.
    const bool server = table.Database()->Driver().Name() == QLatin1String("POSTGRESQL");
    table.Close();
    if (server && count > 0) {
        TQuery move(nullptr);
        move.SetDatabaseName(DatabaseName);
        move.SQL()->SetText(QStringLiteral(
            "SELECT setval(pg_get_serial_sequence('\"People\"', 'Id'), max(Id)) FROM People"));
        move.ExecSQL();
    }
    return count;
}

} // namespace vyn
