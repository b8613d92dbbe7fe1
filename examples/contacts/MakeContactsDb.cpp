// Builds the example table Contacts.DB from a readable list, through the library's own dataset
// layer.
//
//   make_contacts_db <contacts.txt> <output folder>

#include "platform/core/Exception.h"
#include "platform/db/DBTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace vyn;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program name plus two arguments; anything else prints the usage and exits with 2, which
    // keeps it apart from the 1 of a failed build.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_contacts_db <contacts.txt> <output folder>\n");
        return 2;
    }
    const QString list = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    try {
        QFile f(list);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            throw Exception(QStringLiteral("Cannot read %1").arg(list));
        QDir().mkpath(out);
        // Made afresh each time, so a rebuild never keeps a stale table.
        QFile::remove(QDir(out).filePath(QStringLiteral("Contacts.DB")));
        TTable table(nullptr);
        table.SetDatabaseName(out);
        table.SetTableName(QStringLiteral("Contacts.DB"));
        // Id is never assigned below, so the engine fills it in on each post.
        table.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
        table.FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
        table.FieldDefs().Add(QStringLiteral("Email"), ftString, 60);
        table.FieldDefs().Add(QStringLiteral("Phone"), ftString, 24);
        table.FieldDefs().Add(QStringLiteral("Status"), ftSmallint);
        table.FieldDefs().Add(QStringLiteral("Notes"), ftMemo);
        table.CreateTable();
        table.Open();
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        int count = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // A data line has five fields, Name|Email|Phone|Status|Notes. For example,
            // Ann|a@b|123|1|Call back\nafter lunch gives Status 1 and a two-line note.
            const QStringList parts = line.split(QLatin1Char('|'));
            bool codeOk = false;
            // value() returns an empty string for a missing part, so a short line fails the number
            // check instead of indexing past the end; the size test then guards parts[4].
            const int status = parts.value(3).trimmed().toInt(&codeOk);
            // Status must be 0, 1 or 2. Any other number, a non-number, or a part count other than
            // five aborts the whole build.
            if (parts.size() != 5 || !codeOk || status < 0 || status > 2)
                throw Exception(QStringLiteral("%1: bad line \"%2\"").arg(list, line));
            table.Append();
            table.FieldByName(QStringLiteral("Name"))->SetAsString(parts[0].trimmed());
            table.FieldByName(QStringLiteral("Email"))->SetAsString(parts[1].trimmed());
            table.FieldByName(QStringLiteral("Phone"))->SetAsString(parts[2].trimmed());
            table.FieldByName(QStringLiteral("Status"))->SetAsInteger(status);
            // The list writes a line break as the two characters backslash and n, and they become
            // CR LF in the memo.
            table.FieldByName(QStringLiteral("Notes"))
                ->SetAsString(
                    parts[4].trimmed().replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
            table.Post();
            ++count;
        }
        table.Close();
        std::printf("Contacts.DB: %d records\n", count);
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_contacts_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
