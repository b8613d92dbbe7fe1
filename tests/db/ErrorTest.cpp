// What an engine's failure carries: the kind code branches on, a message of ours, and the
// engine's own code and text; a key violation names the unique index that another record holds
// the posted values of.

#include "tests/db/DbFixture.h"

#include <functional>

using namespace vyn;
using namespace vyn::test;

using ErrorTest = BothEngines;
// Runs each parameterized test below once per engine; OnServer tells a test which one is active.
VYN_ON_BOTH_ENGINES(ErrorTest);

TEST_P(ErrorTest, FailuresKeepTheEnginesOwnCodeAndText)
{
    auto people = MakePeople({QStringLiteral("Ann"), QStringLiteral("Bob")}); // ages 20, 21
    // Two unique indexes, so each key case breaks exactly one of them and the message must name
    // that one and not the other.
    people->AddIndex(QStringLiteral("OneName"), QStringLiteral("Name"), {ixUnique});
    people->AddIndex(QStringLiteral("OneAge"), QStringLiteral("Age"), {ixUnique});

    struct Case
    {
        const char* what;
        std::function<void()> run;
        TDatabaseErrorKind kind;
        QString code;           // SQLite's extended result code, the SQLSTATE
        QStringList said, not_; // in our message, and not
    };
    // Picks the expected native code: a SQLSTATE on the server, a SQLite extended result code
    // otherwise.
    const bool server = OnServer();
    const std::vector<Case> cases{
        {"a new name with Bob's age",
         [&] {
             // Cy is a new name but 21 is Bob's age, so only OneAge is broken.
             people->Append();
             people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Cy"));
             people->FieldByName(QStringLiteral("Age"))->SetAsInteger(21);
             people->Post();
         },
         dekKeyViolation,
         server ? QStringLiteral("23505") : QStringLiteral("2067"),
         {QStringLiteral("index 'OneAge'")},
         {QStringLiteral("OneName")}},
        {"Ann renamed Bob",
         [&] {
             // Cancel drops the append the previous case left pending before Ann is edited.
             people->Cancel();
             people->First();
             people->Edit();
             // Ann keeps her age of 20 while taking Bob's name, so only OneName is broken.
             people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bob"));
             people->Post();
         },
         dekKeyViolation,
         server ? QStringLiteral("23505") : QStringLiteral("2067"),
         {QStringLiteral("index 'OneName'")},
         {QStringLiteral("OneAge")}},
        {"a query of a table that is not there",
         [&] {
             people->Cancel();
             TQuery q(nullptr);
             q.SetDatabaseName(Db());
             q.SQL()->SetText(QStringLiteral("SELECT * FROM NoSuchTable"));
             // A missing table is reported by the server as not found, and by SQLite as a general
             // SQL error with code 1.
             q.Open();
         },
         server ? dekNotFound : dekSql,
         server ? QStringLiteral("42P01") : QStringLiteral("1"),
         {},
         {}},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            // Reached only when run returned, so a case that raises nothing fails the test.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EDatabaseError& e) {
            const std::string message = e.Message().toStdString();
            EXPECT_EQ(e.Kind(), c.kind) << c.what << ": " << message;
            EXPECT_EQ(e.NativeCode(), c.code) << c.what << ": " << message;
            // The engine's own text is not compared word for word; it must only be present.
            EXPECT_FALSE(e.NativeText().isEmpty()) << c.what;
            for (const QString& part : c.said)
                EXPECT_TRUE(e.Message().contains(part)) << c.what << ": " << message;
            for (const QString& part : c.not_)
                EXPECT_FALSE(e.Message().contains(part)) << c.what << ": " << message;
        }
    }
    // Nothing was stored.
    people->Cancel();
    // Neither failed post stored a row or a rename: there are still two records and the first is
    // still Ann.
    EXPECT_EQ(people->RecordCount(), 2);
    people->First();
    EXPECT_EQ(Name(people.get()), QStringLiteral("Ann"));
}

TEST_P(ErrorTest, NamesLongerThanTheEngineKeepsAreRefusedNotCut)
{
    // The server keeps 63 bytes of a name: two names sharing those must never be one table.
    const QString kept(63, QLatin1Char('t'));
    // Creates a table with an autoincrement key and one integer column under the given name; the
    // key lets the server table be written.
    auto make = [&](const QString& name) {
        TTable t(nullptr);
        t.SetDatabaseName(Db());
        t.SetTableName(name);
        t.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
        t.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        t.CreateTable();
    };
    // Returns true when run raised, after checking that the refusal is an invalid value whose
    // message mentions the 63-byte limit; returns false when run completed.
    auto refused = [&](const std::function<void()>& run) {
        try {
            run();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Kind(), dekInvalidValue) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("63"))) << e.Message().toStdString();
            return true;
        }
        return false;
    };
    // A name of exactly 63 bytes fits on every engine, and the table gets one posted row to prove
    // it survives.
    make(kept);
    TTable first(nullptr);
    first.SetDatabaseName(Db());
    first.SetTableName(kept);
    first.Open();
    first.Append();
    first.FieldByName(QStringLiteral("N"))->SetAsInteger(1);
    first.Post();

    // A 64-byte name shares its first 63 bytes with kept, so it is refused on the server; on the
    // other engine it is created as a table of its own.
    EXPECT_EQ(refused([&] { make(kept + QStringLiteral("x")); }), OnServer());
    // The same limit applies to index names: 64 bytes is refused only on the server.
    EXPECT_EQ(refused([&] { first.AddIndex(QString(64, QLatin1Char('i')), QStringLiteral("N")); }),
              OnServer());
    // The first table is whole.
    first.Close();
    // Reopening reads the table from storage: the one row posted earlier survived both attempts.
    first.Open();
    EXPECT_EQ(first.RecordCount(), 1);
}
