// The driver registry: the drivers a program has are those whose archives it links, and a
// database that names another driver fails saying which and how to get it. The memory driver of
// the tests.

#include "tests/db/DbFixture.h"

#include "platform/db/Driver.h"

using namespace vyn;
using namespace vyn::test;

TEST(DriverRegistryTest, ListsExactlyTheDriversBuilt)
{
    // VYN_TEST_DRIVERS: the names of the drivers this build makes, from the build.
    EXPECT_EQ(DriverNames(), QStringLiteral(VYN_TEST_DRIVERS).split(QLatin1Char(',')));
    EXPECT_EQ(&FindDriver(QString()), &FindDriver(DefaultDriverName()));
    EXPECT_TRUE(DriverNames().contains(DefaultDriverName()));
}

using DriverTest = DbTest;

TEST_F(DriverTest, ADatabaseOfADriverNotInTheProgramSaysWhichAndHowToGetIt)
{
    struct Case
    {
        const char* driver;
        QStringList said; // what the message names
    };
    std::vector<Case> cases{{"MYSQL", {"MYSQL", "Vyn::db_", DriverNames().join(", ")}}};
    if (!DriverNames().contains(QStringLiteral("POSTGRESQL")))
        cases.push_back({"PostgreSQL", {"POSTGRESQL", "VYN_WITH_POSTGRES", "libpq"}});
    for (const Case& c : cases) {
        TDatabase db(nullptr);
        db.SetDatabaseName(QStringLiteral("Elsewhere"));
        db.SetDriverName(QString::fromLatin1(c.driver));
        try {
            db.Open();
            ADD_FAILURE() << c.driver << " opened";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Kind(), dekNotFound) << c.driver;
            for (const QString& part : c.said)
                EXPECT_TRUE(e.Message().contains(part)) << qPrintable(e.Message());
        }
        EXPECT_FALSE(db.Connected());
    }
}

// The memory driver (tests/support/MemoryDriver): a query is refused as SQL it cannot run,
// leaving the query closed, and a memory database's tables live while a database is connected
// to it.
using MemoryDriverTest = BothEngines;
INSTANTIATE_TEST_SUITE_P(, MemoryDriverTest, ::testing::Values(Engine::Memory), EngineName);

TEST_P(MemoryDriverTest, RunsNoSqlAndKeepsTablesWhileConnected)
{
    MakePeople({QStringLiteral("Ann")})->Close();
    TQuery q(nullptr);
    q.SetDatabaseName(Db());
    q.SQL()->SetText(QStringLiteral("SELECT * FROM People"));
    for (const bool exec : {false, true}) {
        try {
            exec ? void(q.ExecSQL()) : q.Open();
            ADD_FAILURE() << "ran";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Kind(), dekSql) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("SELECT * FROM People")));
        }
        EXPECT_FALSE(q.Active());
    }

    TDatabase scratch(nullptr);
    scratch.SetDatabaseName(QStringLiteral("Scratch"));
    scratch.SetDriverName(QStringLiteral("MEMORY"));
    scratch.SetParams(MemoryParams(QStringLiteral("scratch")).get());
    TTable t(nullptr);
    t.SetDatabaseName(QStringLiteral("Scratch"));
    t.SetTableName(QStringLiteral("Notes"));
    t.FieldDefs().Add(QStringLiteral("Text"), ftString, 20);
    scratch.Open();
    t.CreateTable();
    EXPECT_TRUE(t.Exists());
    TTable elsewhere(nullptr); // the same name in the test's own memory database
    elsewhere.SetDatabaseName(Db());
    elsewhere.SetTableName(QStringLiteral("Notes"));
    EXPECT_FALSE(elsewhere.Exists());
    scratch.Close();
    scratch.Open();
    EXPECT_FALSE(t.Exists()); // gone with the last connection
}
