#include "tests/db/DbFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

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
        EXPECT_EQ(e.Kind(), dekInvalidValue);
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
        EXPECT_EQ(e.Kind(), dekLocked);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Table 'A%1B%2' is locked")))
            << e.Message().toStdString();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(t->State(), dsEdit);
    t->Post();
}

namespace {

// The record a worker edits in a cycle: every worker walks all ten, in its own order.
int HotRecord(int worker, int cycle)
{
    return (worker * 3 + cycle * 7) % 10 + 1;
}

constexpr int HotWorkers = 4;
constexpr int HotCycles = 200;

// One of the programs: adds one to a hot record per cycle, and opens the table again now and
// then. A post that fails because another program changed the record or held the table is tried
// again, as a user would, from the record as it is now.
void RunHotWorker(const QString& folder, int worker)
{
    SetLockTimeoutMs(5000);
    TTable t(nullptr);
    t.SetDatabaseName(folder);
    t.SetTableName("Hot");
    t.Open();
    int retries = 0;
    for (int cycle = 0; cycle < HotCycles; ++cycle) {
        // Opening again now and then: opening waits for the busy table like any read.
        if (cycle % 10 == 9) {
            t.Close();
            t.Open();
        }
        const int id = HotRecord(worker, cycle);
        for (;;) {
            try {
                t.First();
                t.MoveBy(id - 1);
                ASSERT_EQ(t.FieldByName("Id")->AsInteger(), id);
                t.Edit();
                t.FieldByName("N")->SetAsInteger(t.FieldByName("N")->AsInteger() + 1);
                t.Post();
                break;
            } catch (const EDatabaseError& e) {
                t.Cancel();
                ASSERT_TRUE(e.Kind() == dekConflict || e.Kind() == dekLocked) << e.what();
                ++retries;
            }
        }
    }
    std::printf("worker %d: %d retries\n", worker, retries);
}

} // namespace

// Four programs edit the same ten records at once: every change lands exactly once, none is
// lost or doubled, and the file stays whole.
TEST_F(EngineTest, FourProgramsEditingTheSameRecordsLoseNothing)
{
    const QByteArray workerOf = qgetenv("VYN_HOT_WORKER");
    if (!workerOf.isEmpty()) {
        const int split = int(workerOf.indexOf(';'));
        RunHotWorker(QString::fromUtf8(workerOf.mid(split + 1)), workerOf.left(split).toInt());
        return;
    }
    {
        TTable t(nullptr);
        t.SetDatabaseName(dir.Path());
        t.SetTableName("Hot");
        t.FieldDefs().Add("Id", ftInteger);
        t.FieldDefs().Add("N", ftInteger);
        t.CreateTable();
        t.Open();
        for (int id = 1; id <= 10; ++id) {
            t.Append();
            t.FieldByName("Id")->SetAsInteger(id);
            t.FieldByName("N")->SetAsInteger(0);
            t.Post();
        }
    }
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < HotWorkers; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VYN_HOT_WORKER", QStringLiteral("%1;%2").arg(w).arg(dir.Path()));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=EngineTest.FourProgramsEditingTheSameRecordsLoseNothing"});
        ASSERT_TRUE(p->waitForStarted());
        workers.push_back(std::move(p));
    }
    for (int w = 0; w < HotWorkers; ++w) {
        QProcess& p = *workers[size_t(w)];
        const bool finished = p.waitForFinished(std::max(1, 60000 - int(clock.elapsed())));
        const QByteArray out = p.readAll();
        EXPECT_TRUE(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
                    out.contains("retries"))
            << "worker " << w << ":\n"
            << out.toStdString();
        if (!finished)
            p.kill();
    }
    EXPECT_LT(clock.elapsed(), 60000);

    std::map<int, int> expected;
    for (int w = 0; w < HotWorkers; ++w)
        for (int c = 0; c < HotCycles; ++c)
            ++expected[HotRecord(w, c)];
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.File("Hot.DB")).constData(), &db), SQLITE_OK);
    std::map<int, int> stored;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Id, N FROM Hot", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        stored[sqlite3_column_int(st, 0)] += sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(stored, expected);
}

// A walk leaves memos unread until a field asks for them; what it then reads is the record's,
// and editing or deleting a record whose memo was never read is no conflict.
TEST_F(EngineTest, MemosAreReadWhenAFieldAsks)
{
    MakePeople({})->Close();
    TQuery fill(nullptr);
    fill.SetDatabaseName(dir.Path());
    fill.SQL()->SetText(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 149) "
        "INSERT INTO People (Name, Age, Rich) SELECT 'P' || i, 20, 'memo of P' || i FROM n"));
    fill.ExecSQL();
    auto t = OpenTable();
    TField* rich = t->FieldByName(QStringLiteral("Rich"));
    // Forwards and backwards across read-ahead batches, read out of order.
    t->MoveBy(100);
    EXPECT_EQ(rich->AsString(), QStringLiteral("memo of P100"));
    for (t->Last(); !t->Bof(); t->Prior()) {
        if (t->RecNo() % 7 == 0) {
            EXPECT_EQ(rich->AsString(), QStringLiteral("memo of ") + Name(t.get()));
        }
    }
    // Another program changes a memo this walk has not read: the field shows the stored text.
    t->First();
    t->Next();
    auto other = OpenTable();
    other->Next();
    other->Edit();
    other->FieldByName(QStringLiteral("Rich"))->SetAsString(QStringLiteral("changed"));
    other->Post();
    EXPECT_EQ(rich->AsString(), QStringLiteral("changed"));
    // Edit and delete with unread memos: no false conflict, the memo kept.
    t->Next();
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(77);
    t->Post();
    EXPECT_EQ(rich->AsString(), QStringLiteral("memo of P2"));
    t->Next();
    t->Delete();
    EXPECT_EQ(t->RecordCount(), 149);
    EXPECT_EQ(Name(t.get()), QStringLiteral("P4"));
    EXPECT_EQ(rich->AsString(), QStringLiteral("memo of P4"));
}

// A table file with a damaged page: once a read has found the damage, every write to the file
// raises the same error, and writes nothing, until the file is opened again.
TEST_F(EngineTest, AfterADamagedPageIsFoundNoWriteGoesIntoTheFile)
{
    auto t = MakePeople({"Ann", "Bob", "Cid"});
    t->Next();
    t->Edit();
    t->FieldByName(QStringLiteral("Rich"))->SetAsString(QString(20000, QLatin1Char('Q')));
    t->Post();
    t->Close();
    // Bob's memo runs over pages of its own, each naming the next: the first one that names
    // another now names a page the file does not have.
    QFile file(dir.File(QStringLiteral("People.DB")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    bool damaged = false;
    for (int at = 0; !damaged && at + pageSize <= bytes.size(); at += pageSize)
        if (bytes.mid(at + 4, 100) == QByteArray(100, 'Q') &&
            bytes.mid(at, 4) != QByteArray(4, 0)) {
            bytes.replace(at, 4, QByteArray(4, '\x7F'));
            damaged = true;
        }
    ASSERT_TRUE(damaged);
    file.seek(0);
    file.write(bytes);
    file.close();

    t->Open();
    auto isDamage = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Kind(), dekConnection) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("'People' is damaged"))) << e.what();
            return true;
        }
        return false;
    };
    TField* rich = t->FieldByName(QStringLiteral("Rich"));
    EXPECT_TRUE(rich->AsString().isEmpty()); // Ann's, whole
    t->Next();
    EXPECT_TRUE(isDamage([&] { rich->AsString(); }));
    // Nothing else reads that page, yet no write goes into the file.
    t->First();
    t->Edit();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(99);
    EXPECT_TRUE(isDamage([&] { t->Post(); }));
    EXPECT_EQ(t->State(), dsEdit);
    t->Cancel();
    EXPECT_TRUE(isDamage([&] { t->Delete(); }));
    EXPECT_TRUE(isDamage([&] { t->AddIndex(QStringLiteral("ByAge"), QStringLiteral("Age"), {}); }));
    t->Append();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Dee"));
    EXPECT_TRUE(isDamage([&] { t->Post(); }));
    t->Cancel();
    t->Close();

    auto again = OpenTable();
    EXPECT_EQ(again->RecordCount(), 3);
    EXPECT_EQ(again->FieldByName(QStringLiteral("Age"))->AsInteger(), 20);
    again->UpdateIndexDefs();
    EXPECT_EQ(again->IndexDefs()->Find(QStringLiteral("ByAge")), nullptr);
    // Opened anew, the file takes writes that do not touch the damage.
    again->Edit();
    again->FieldByName(QStringLiteral("Age"))->SetAsInteger(99);
    again->Post();
    EXPECT_EQ(OpenTable()->FieldByName(QStringLiteral("Age"))->AsInteger(), 99);
}

namespace {

// Opens People in the folder: it reads, and it is writable only when its file and its folder
// (where the journal goes) are.
void CheckOpensAsItMayBeWritten(const QString& folder, bool writable)
{
    TTable t(nullptr);
    t.SetDatabaseName(folder);
    t.SetTableName(QStringLiteral("People"));
    t.Open();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
    EXPECT_EQ(t.CanModify(), writable);
    try {
        t.Edit();
        t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bob"));
        t.Post();
        EXPECT_TRUE(writable) << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(writable) << e.what();
        EXPECT_EQ(e.Kind(), dekReadOnly) << e.what();
        EXPECT_EQ(t.State(), dsBrowse);
    }
}

} // namespace

// A table whose file, or whose folder, this user may not write opens read-only, rather than
// posts failing later. Permissions bind no root, so as root the check runs as user nobody.
TEST_F(EngineTest, ATableThatCannotBeWrittenOpensReadOnly)
{
    const QByteArray child = qgetenv("VYN_WRITABLE_CASE");
    if (!child.isEmpty()) {
        CheckOpensAsItMayBeWritten(QString::fromUtf8(child.mid(2)), child.startsWith('1'));
        return;
    }
    const bool root = geteuid() == 0;
    if (root && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
        GTEST_SKIP() << "running as root without runuser: permissions cannot be checked";
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    const struct
    {
        const char* folder;
        QFileDevice::Permissions folderMode, fileMode;
        bool writable;
    } cases[] = {
        {"read-only folder", readable, all, false},
        {"read-only file", all, readable, false},
        {"both writable", all, all, true},
    };
    QFile::setPermissions(dir.Path(), QFile::permissions(dir.Path()) | QFileDevice::ExeOther);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = dir.File(QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        TTable t(nullptr);
        t.SetDatabaseName(folder);
        t.SetTableName(QStringLiteral("People"));
        t.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        t.CreateTable();
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ann"));
        t.Post();
        t.Close();
        ASSERT_TRUE(QFile::setPermissions(folder + QStringLiteral("/People.DB"), c.fileMode));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folderMode));
        if (!root) {
            CheckOpensAsItMayBeWritten(folder, c.writable);
        } else {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VYN_WRITABLE_CASE"),
                       QStringLiteral("%1;%2").arg(c.writable ? 1 : 0).arg(folder));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.setWorkingDirectory(QDir::tempPath());
            p.start(QStringLiteral("runuser"),
                    {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral(
                         "--gtest_filter=EngineTest.ATableThatCannotBeWrittenOpensReadOnly")});
            const bool finished = p.waitForFinished(60000);
            const QByteArray out = p.readAll();
            EXPECT_TRUE(finished && p.exitCode() == 0 && out.contains("[  PASSED  ] 1 test"))
                << out.toStdString();
        }
        QFile::setPermissions(folder, all); // so that the folder can be removed
    }
}
