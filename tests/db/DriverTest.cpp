// The driver registry: the drivers a program has are those whose archives it links, and a
// database that names another driver fails saying which and how to get it.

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
