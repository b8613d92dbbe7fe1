#include "tests/db/DbFixture.h"

#include <QFile>
#include <sqlite3.h>

using namespace vyn;
using namespace vyn::test;

namespace {

const QStringList Five{"Ann", "Bob", "Cid", "Dee", "Eve"};

// Another program holding a table file locked at a chosen moment: the n-th read that one of the
// engine's connections starts outside a transaction finds the file locked, as if that program
// had begun writing right then; the lock goes with the engine's next statement.
class LockTrap
{
public:
    // Watches the connections opened from now on.
    LockTrap() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Install)); }
    void Watch(const QString& file)
    {
        sqlite3_open(QFile::encodeName(file).constData(), &s_blocker);
        sqlite3_busy_timeout(s_blocker, 0);
    }
    ~LockTrap()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Install));
        Release();
        sqlite3_close(s_blocker);
        s_blocker = nullptr;
        s_countdown = 0;
        s_sprung = false;
    }
    void Arm(int nthRead) { s_countdown = nthRead; }
    void Disarm()
    {
        s_countdown = 0;
        Release();
    }
    bool Sprung() const { return s_sprung; }
    sqlite3* Other() const { return s_blocker; }

private:
    static int Install(sqlite3* db, const char**, const void*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Trace, nullptr);
        return SQLITE_OK;
    }
    static int Trace(unsigned, void*, void* p, void*)
    {
        auto* st = static_cast<sqlite3_stmt*>(p);
        sqlite3* db = sqlite3_db_handle(st);
        if (db == s_blocker)
            return 0;
        if (s_holding) {
            Release();
            return 0;
        }
        const bool read = QByteArray(sqlite3_sql(st)).startsWith("SELECT");
        if (s_countdown > 0 && read && sqlite3_get_autocommit(db) && --s_countdown == 0) {
            s_holding =
                sqlite3_exec(s_blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            s_sprung = true;
        }
        return 0;
    }
    static void Release()
    {
        if (s_holding)
            sqlite3_exec(s_blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        s_holding = false;
    }

    static inline sqlite3* s_blocker = nullptr;
    static inline int s_countdown = 0;
    static inline bool s_holding = false;
    static inline bool s_sprung = false;
};

QStringList StoredNames(sqlite3* db)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Name FROM People ORDER BY Id", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

void RunSql(const QString& file, const char* sql)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
}

} // namespace

using EngineTest = DbTest;

// Whichever read finds the table locked, a post that raises has written nothing and leaves the
// record pending; posting again stores it exactly once.
TEST_F(EngineTest, APostThatRaisesHasWrittenNothing)
{
    SetLockTimeoutMs(20);
    for (const bool inserting : {true, false}) {
        for (int nth = 1; nth <= 6; ++nth) {
            SCOPED_TRACE(testing::Message() << (inserting ? "insert" : "edit") << ", read " << nth);
            LockTrap trap;
            auto t = MakePeople(Five);
            trap.Watch(dir.File("People.DB"));
            const QStringList before = StoredNames(trap.Other());
            t->Last();
            if (inserting)
                t->Append();
            else
                t->Edit();
            t->FieldByName("Name")->SetAsString("Zed");
            trap.Arm(nth);
            bool raised = false;
            try {
                t->Post();
            } catch (const EDatabaseError&) {
                raised = true;
            }
            trap.Disarm();
            if (nth == 1) {
                EXPECT_TRUE(trap.Sprung());
            }
            QStringList expected = before;
            if (inserting)
                expected << "Zed";
            else
                expected.last() = "Zed";
            if (raised) {
                EXPECT_EQ(StoredNames(trap.Other()), before) << "a failed post wrote its change";
                EXPECT_EQ(t->State(), inserting ? dsInsert : dsEdit);
                EXPECT_EQ(Name(t.get()), QStringLiteral("Zed"));
                t->Post();
            }
            EXPECT_EQ(t->State(), dsBrowse);
            EXPECT_EQ(Name(t.get()), QStringLiteral("Zed"));
            EXPECT_EQ(StoredNames(trap.Other()), expected);
            t.reset();
            QFile::remove(dir.File("People.DB"));
        }
    }
}

// A file another program wrote: a DATE column holding text that is no date.
TEST_F(EngineTest, AValueOfTheWrongTypeIsShownAsStored)
{
    RunSql(dir.File("Dates.DB"), "CREATE TABLE Dates (Id INTEGER, Due DATE);"
                                 "INSERT INTO Dates VALUES (1, '2024-05-06'), (2, 'not a date'),"
                                 "(3, '2024-07-08');");
    auto ordered = std::make_unique<TTable>(nullptr);
    ordered->SetDatabaseName(dir.Path());
    ordered->SetTableName("Dates");
    ordered->SetIndexFieldNames("Due");
    ordered->Open();
    EXPECT_NO_THROW(ordered->Last());
    EXPECT_EQ(ordered->FieldByName("Due")->AsString(), QStringLiteral("not a date"));
    auto t = OpenTable("Dates");
    TField* due = t->FieldByName("Due");
    QStringList shown;
    for (t->First(); !t->Eof(); t->Next())
        shown << due->DisplayText();
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1], QStringLiteral("not a date"));
    EXPECT_NO_THROW(t->Last());
    t->Prior();
    EXPECT_EQ(due->AsString(), QStringLiteral("not a date"));
    try {
        due->AsDateTime();
        ADD_FAILURE() << "a text that is no date read as a date";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("field 'Due'")))
            << e.Message().toStdString();
    }
    // The rest of the record can still be edited and posted.
    t->Edit();
    t->FieldByName("Id")->SetAsInteger(20);
    EXPECT_NO_THROW(t->Post());
    EXPECT_EQ(due->AsString(), QStringLiteral("not a date"));
}

// Text longer than its field is cut to the size, never inside a character; a memo keeps all.
TEST_F(EngineTest, LongTextIsCutAtACharacterBoundary)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    auto t = std::make_unique<TTable>(nullptr);
    t->SetDatabaseName(dir.Path());
    t->SetTableName("Notes");
    t->FieldDefs().Add("Short", ftString, 4);
    t->FieldDefs().Add("Memo", ftMemo, 4);
    t->CreateTable();
    t->Open();
    const struct
    {
        QString given, stored;
    } cases[] = {
        {QStringLiteral("abcdef"), QStringLiteral("abcd")},
        {QStringLiteral("abc") + smile, QStringLiteral("abc")},
        {QStringLiteral("ab") + smile + QStringLiteral("c"), QStringLiteral("ab") + smile},
        {smile + smile + smile, smile + smile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        t->Append();
        t->FieldByName("Short")->SetAsString(c.given);
        t->FieldByName("Memo")->SetAsString(c.given + c.given);
        t->Post();
        t->Close();
        t->Open();
        t->Last();
        EXPECT_EQ(t->FieldByName("Short")->AsString(), c.stored);
        EXPECT_TRUE(c.given.startsWith(t->FieldByName("Short")->AsString()));
        EXPECT_EQ(t->FieldByName("Memo")->AsString(), c.given + c.given);
    }
}

// Names the engine itself uses ("sqlite_…", matched without regard to case) and names with
// formatting marks are ordinary table names.
TEST_F(EngineTest, TableNamesAreTakenLiterally)
{
    for (const char* name : {"SqliteLog", "sqlitex", "SQLITE1", "A%1B%2"}) {
        SCOPED_TRACE(name);
        auto t = MakePeople({"Ann"}, QString::fromUtf8(name));
        t->Close();
        auto again = OpenTable(QString::fromUtf8(name));
        EXPECT_EQ(Name(again.get()), QStringLiteral("Ann"));
    }
}

// The lock message names the table as it is, even one holding "%1" or "%2".
TEST_F(EngineTest, ALockedTableIsNamedInTheMessage)
{
    SetLockTimeoutMs(20);
    auto t = MakePeople({"Ann"}, "A%1B%2");
    t->Edit();
    t->FieldByName("Name")->SetAsString("Bob");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.File("A%1B%2.DB")).constData(), &other),
              SQLITE_OK);
    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    try {
        t->Post();
        ADD_FAILURE() << "posted into a locked table";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Table 'A%1B%2' is locked")))
            << e.Message().toStdString();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(t->State(), dsEdit);
    t->Post();
}
