// Builds the demonstration table People.DB from readable sources: a list of people and one RTF
// file per person. It writes through the library's own dataset layer.
//
//   make_people_db <people.txt> <folder of the RTF files> <output folder>
//
// With VYN_EXAMPLE_SERVER set (a PostgreSQL socket folder), the table goes to that server
// instead. Either way Id is an auto-increment key that goes on after the loaded numbers.

#include "demo/PeopleTable.h"
#include "platform/core/Exception.h"
#include "platform/db/DBTables.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace vyn;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_people_db <people.txt> <rich folder> <output folder>\n");
        return 2;
    }
    const QString list = QString::fromLocal8Bit(argv[1]);
    const QString rich = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    try {
        QString database = out;
        const QString server = QString::fromLocal8Bit(qgetenv("VYN_EXAMPLE_SERVER"));
        if (server.isEmpty()) {
            QDir().mkpath(out);
        } else {
            Session->SetConfigMode({cfmSession});
            TStringList params;
            params.Add(QStringLiteral("SERVER NAME=") + server);
            params.Add(QStringLiteral("USER NAME=vyn"));
            params.Add(QStringLiteral("DATABASE NAME=postgres"));
            Session->AddAlias(QStringLiteral("VynExample"), QStringLiteral("POSTGRESQL"), &params);
            database = QStringLiteral("VynExample");
        }
        const int count = MakePeopleTable(database, list, rich);
        std::printf("People.DB: %d records\n", count);
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_people_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
