// Another user, in a process of its own: changes the people table of the tests (Id, Name, Age,
// Rich) straight through its engine's client library, each change committed by itself, as
// commands on its input ask, and answers each with "ok" once it is committed.
//
//   vyn_change_writer <folder>               the table file People.DB in the folder
//   vyn_change_writer pg:<socket>:<schema>   the table People on the server, in the schema
//
//   update <Id> <Name>   rich <Id> <text>   insert <Name>   delete <Id>
//   storm <n> [<ms>]     n changes of the Age of the records in turn, each committed alone
//                        (and a pause of ms milliseconds after each)
//   quit

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <functional>
#include <iostream>
#ifdef VYN_WRITER_SERVER
#include <libpq-fe.h>
#endif
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// One statement with text parameters, committed by itself; false with the engine's message.
using Run = std::function<bool(const char* sql, const std::vector<QByteArray>& params)>;

int Fail(const std::string& why)
{
    std::cerr << "vyn_change_writer: " << why << std::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: vyn_change_writer <folder | pg:socket:schema>");
    const QString target = QString::fromLocal8Bit(argv[1]);
    sqlite3* file = nullptr;
    Run run;
#ifdef VYN_WRITER_SERVER
    PGconn* server = nullptr;
    if (target.startsWith(QLatin1String("pg:"))) {
        const QStringList parts = target.mid(3).split(QLatin1Char(':'));
        const QByteArray conninfo =
            QStringLiteral("host=%1 dbname=postgres user=vyn").arg(parts.value(0)).toUtf8();
        server = PQconnectdb(conninfo.constData());
        if (PQstatus(server) != CONNECTION_OK)
            return Fail(PQerrorMessage(server));
        const QByteArray path =
            QStringLiteral("SET search_path TO \"%1\"").arg(parts.value(1)).toUtf8();
        PQclear(PQexec(server, path.constData()));
        run = [server](const char* sql, const std::vector<QByteArray>& params) {
            std::vector<const char*> values;
            for (const QByteArray& p : params)
                values.push_back(p.constData());
            PGresult* r = PQexecParams(server, sql, int(values.size()), nullptr, values.data(),
                                       nullptr, nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok)
                std::cerr << PQresultErrorMessage(r);
            PQclear(r);
            return ok;
        };
    } else
#endif
    {
        const QByteArray path = QDir(target).filePath(QStringLiteral("People.DB")).toUtf8();
        if (sqlite3_open_v2(path.constData(), &file, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return Fail(sqlite3_errmsg(file));
        sqlite3_busy_timeout(file, 10000);
        // A busy writer: commits as fast as the engine goes.
        sqlite3_exec(file, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        run = [file](const char* sql, const std::vector<QByteArray>& params) {
            // The server's "$1" marks, as SQLite reads them too: "?1".
            std::string text = sql;
            for (size_t at = 0; (at = text.find('$', at)) != std::string::npos;)
                text[at] = '?';
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(file, text.c_str(), -1, &s, nullptr) != SQLITE_OK) {
                std::cerr << sqlite3_errmsg(file) << std::endl;
                return false;
            }
            for (size_t i = 0; i < params.size(); ++i)
                sqlite3_bind_text(s, int(i) + 1, params[i].constData(), int(params[i].size()),
                                  SQLITE_TRANSIENT);
            const int rc = sqlite3_step(s);
            sqlite3_finalize(s);
            if (rc != SQLITE_DONE)
                std::cerr << sqlite3_errmsg(file) << std::endl;
            return rc == SQLITE_DONE;
        };
    }

    QTextStream in(stdin);
    for (QString line; in.readLineInto(&line);) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        const QByteArray a = words.value(1).toUtf8();
        const QByteArray b = words.mid(2).join(QLatin1Char(' ')).toUtf8();
        bool ok = true;
        if (command == QLatin1String("quit")) {
            break;
        } else if (command == QLatin1String("update")) {
            ok = run("UPDATE \"People\" SET \"Name\" = $2 WHERE \"Id\" = CAST($1 AS INTEGER)",
                     {a, b});
        } else if (command == QLatin1String("rich")) {
            ok = run("UPDATE \"People\" SET \"Rich\" = $2 WHERE \"Id\" = CAST($1 AS INTEGER)",
                     {a, b});
        } else if (command == QLatin1String("insert")) {
            ok = run("INSERT INTO \"People\" (\"Name\", \"Age\") VALUES ($1, 50)", {a});
        } else if (command == QLatin1String("delete")) {
            ok = run("DELETE FROM \"People\" WHERE \"Id\" = CAST($1 AS INTEGER)", {a});
        } else if (command == QLatin1String("storm")) {
            // The first five records in turn; the last change gives record n % 5 (or 5) the age
            // (n - 1) % 90.
            const int n = a.toInt();
            const int pause = b.toInt();
            for (int i = 0; ok && i < n; ++i) {
                ok = run("UPDATE \"People\" SET \"Age\" = CAST($2 AS INTEGER) WHERE \"Id\" = "
                         "CAST($1 AS INTEGER)",
                         {QByteArray::number(i % 5 + 1), QByteArray::number(i % 90)});
                if (pause > 0)
                    QThread::msleep(pause);
            }
        } else {
            ok = false;
        }
        std::cout << (ok ? "ok" : "failed") << std::endl;
    }
    sqlite3_close(file);
#ifdef VYN_WRITER_SERVER
    PQfinish(server);
#endif
    return 0;
}
