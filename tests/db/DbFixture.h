#pragma once

#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/db/DBTables.h"
#include "platform/db/DataSource.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace vyn::test {

// A temporary folder as the database, a private alias file, and a fresh session per test.
class DbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VYN_ALIAS_FILE", dir.File(QStringLiteral("aliases.ini")).toUtf8());
        SetLockTimeoutMs(200);
    }
    void TearDown() override
    {
        FinalizeUnits();
        TSessionRef::Free();
        qunsetenv("VYN_ALIAS_FILE");
    }

    // People: Id auto-increment, Name string(40), Age smallint, Rich memo; one record per name.
    // The database the tables are made in.
    virtual QString Db() const { return dir.Path(); }

    std::unique_ptr<TTable> MakePeople(const QStringList& names,
                                       const QString& table = QStringLiteral("People"))
    {
        auto t = std::make_unique<TTable>(nullptr);
        t->SetDatabaseName(Db());
        t->SetTableName(table);
        t->FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
        t->FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
        t->FieldDefs().Add(QStringLiteral("Age"), ftSmallint);
        t->FieldDefs().Add(QStringLiteral("Rich"), ftMemo);
        t->CreateTable();
        t->Open();
        int age = 20;
        for (const QString& n : names) {
            t->Append();
            t->FieldByName(QStringLiteral("Name"))->SetAsString(n);
            t->FieldByName(QStringLiteral("Age"))->SetAsInteger(age++);
            t->Post();
        }
        t->First();
        return t;
    }

    std::unique_ptr<TTable> OpenTable(const QString& table = QStringLiteral("People"))
    {
        auto t = std::make_unique<TTable>(nullptr);
        t->SetDatabaseName(Db());
        t->SetTableName(table);
        t->Open();
        return t;
    }

    static QString Name(TDataSet* d) { return d->FieldByName(QStringLiteral("Name"))->AsString(); }

    TempDir dir;
};

enum class Engine { Files, Server, Memory };

// The same test on a folder of table files and on the PostgreSQL server that VYN_PG_SOCKET
// names (scripts/run-tests.sh starts one), each test in a schema of its own; and, for tests of
// what datasets do whatever the engine, on the memory driver (tests/support/MemoryDriver), each
// test in a memory database of its own.
class BothEngines : public DbTest, public ::testing::WithParamInterface<Engine>
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (GetParam() == Engine::Files)
            return;
        static int serial = 0;
        // guide-begin memory-engine
        if (GetParam() == Engine::Memory) {
            // A memory database of the test's own, through an alias of the session; the program
            // links vyn_test_db_support, where the driver is.
            memoryName =
                QStringLiteral("m%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
            Session->AddAlias(QStringLiteral("MemTest"), QStringLiteral("MEMORY"),
                              MemoryParams(memoryName).get());
            return;
        }
        // guide-end memory-engine
        const QString socket = QString::fromLocal8Bit(qgetenv("VYN_PG_SOCKET"));
        if (socket.isEmpty())
            GTEST_SKIP() << "No PostgreSQL server for this test: VYN_PG_SOCKET is not set "
                            "(scripts/run-tests.sh starts one)";
        schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        Session->AddAlias(QStringLiteral("PgAdmin"), QStringLiteral("POSTGRESQL"),
                          ServerParams(QString()).get());
        RunOnServer(QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema));
        Session->AddAlias(QStringLiteral("PgTest"), QStringLiteral("POSTGRESQL"),
                          ServerParams(schema).get());
    }
    void TearDown() override
    {
        if (!schema.isEmpty()) {
            for (int i = Session->DatabaseCount(); i-- > 0;)
                Session->Databases(i)->Close();
            RunOnServer(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(schema));
        }
        DbTest::TearDown();
    }

    QString Db() const override
    {
        switch (GetParam()) {
        case Engine::Server:
            return QStringLiteral("PgTest");
        case Engine::Memory:
            return QStringLiteral("MemTest");
        case Engine::Files:
            break;
        }
        return dir.Path();
    }
    bool OnServer() const { return GetParam() == Engine::Server; }
    bool InMemory() const { return GetParam() == Engine::Memory; }

    static std::unique_ptr<TStringList> MemoryParams(const QString& name)
    {
        auto p = std::make_unique<TStringList>();
        p->Add(QStringLiteral("DATABASE NAME=") + name);
        return p;
    }

    static std::unique_ptr<TStringList> ServerParams(const QString& schemaName)
    {
        auto p = std::make_unique<TStringList>();
        p->Add(QStringLiteral("SERVER NAME=") + QString::fromLocal8Bit(qgetenv("VYN_PG_SOCKET")));
        p->Add(QStringLiteral("USER NAME=vyn"));
        p->Add(QStringLiteral("DATABASE NAME=postgres"));
        if (!schemaName.isEmpty())
            p->Add(QStringLiteral("SCHEMA NAME=") + schemaName);
        return p;
    }
    // Runs a statement on the server outside the test's schema.
    static int RunOnServer(const QString& sql, const QString& alias = QStringLiteral("PgAdmin"))
    {
        TQuery q(nullptr);
        q.SetDatabaseName(alias);
        q.SQL()->SetText(sql);
        return q.ExecSQL();
    }

    QString schema;
    QString memoryName;
};

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info)
{
    switch (info.param) {
    case Engine::Server:
        return "Server";
    case Engine::Memory:
        return "Memory";
    case Engine::Files:
        break;
    }
    return "Files";
}

// The two engines built with Vyn: for tests of what an engine does (its SQL, its own codes).
#define VYN_ON_BOTH_ENGINES(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(Engine::Files, Engine::Server), EngineName)

// guide-begin every-engine
// Those and the memory driver: for tests of what a dataset does whatever engine is behind it,
// so that a fault of the dataset is told from one of an engine. The program links
// vyn_test_db_support.
#define VYN_ON_EVERY_ENGINE(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        , Suite, ::testing::Values(Engine::Files, Engine::Server, Engine::Memory), EngineName)
// guide-end every-engine

// Counts what a link hears.
class CountingLink : public TDataLink
{
public:
    int active = 0, changed = 0, scrolled = 0, record = 0, editing = 0, updates = 0, layout = 0;

protected:
    void ActiveChanged() override { ++active; }
    void DataSetChanged() override { ++changed; }
    void DataSetScrolled(int) override { ++scrolled; }
    void RecordChanged(TField*) override { ++record; }
    void EditingChanged() override { ++editing; }
    void UpdateData() override { ++updates; }
    void LayoutChanged() override { ++layout; }
};

} // namespace vyn::test
