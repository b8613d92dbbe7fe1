/*
 * Tests how datasets walk, order, bookmark, index, type and refuse bad posts on every engine, and
 * how the server engine reports failed connections, crashes and refusals. The WalkTest tests run
 * on the table files and on the server, using OnServer() where the two differ. ServerTest runs
 * only against the server. It can start a server of its own through the shell functions of
 * pgserver.sh, and Db() then points at that server's alias. TearDown must close every session
 * database before that server is removed. Walk and KindOf are shared: one reads a dataset's names
 * in order, the other turns a raised EDatabaseError into its kind.
 */
#include "tests/db/DbFixture.h"

#include <QDateTime>
#include <QProcess>
#include <functional>
#include <libpq-fe.h>

using namespace vyn;
using namespace vyn::test;

namespace {

using WalkTest = BothEngines;
// WalkTest is BothEngines under its own suite name, so the macro can instantiate it apart from
// ServerTest, which is instantiated for the server alone further down.
VYN_ON_EVERY_ENGINE(WalkTest);

// Reads the Name field of each record in the current order, showing null as "<null>". The backward
// walk starts at Last, calls Prior until Bof and prepends, so both directions give the list in
// forward order and can be compared with the same expectation. It leaves the cursor at Eof or Bof.
QStringList Walk(TDataSet* t, bool backward = false)
{
    QStringList out;
    // The field is looked up again for each record rather than held across the walk.
    auto name = [t] {
        TField* f = t->FieldByName(QStringLiteral("Name"));
        return f->IsNull() ? QStringLiteral("<null>") : f->AsString();
    };
    if (backward)
        for (t->Last(); !t->Bof(); t->Prior())
            out.prepend(name());
    else
        for (t->First(); !t->Eof(); t->Next())
            out << name();
    return out;
}

// Runs the action and returns the kind of the EDatabaseError it raised, filling message only in
// that case. If nothing is raised it returns dekGeneral, so a test that expects a specific kind
// fails when the call unexpectedly succeeds. Exceptions of any other type pass through.
TDatabaseErrorKind KindOf(const std::function<void()>& action, QString* message = nullptr)
{
    try {
        action();
    } catch (const EDatabaseError& e) {
        if (message)
            *message = e.Message();
        return e.Kind();
    }
    return dekGeneral;
}

} // namespace

// More records than one read brings: every order walks the same records both ways, and counts,
// positions and bookmarks agree with the walk.
TEST_P(WalkTest, OrdersWalkOverManyReadsBothWays)
{
    // Builds 150 names of alternating case, numbered downward: i=0 gives "B149", i=1 gives "b148",
    // and i=149 gives "b000". Capital B always carries an odd number and small b an even one.
    QStringList names;
    for (int i = 0; i < 150; ++i)
        names << QStringLiteral("%1%2")
                     .arg(i % 2 ? QStringLiteral("b") : QStringLiteral("B"))
                     .arg(149 - i, 3, 10, QLatin1Char('0'));
    auto t = MakePeople(names);
    // A record with a null Name is added after the 150, so every order has 151 records and a null
    // to place.
    t->Append();
    t->Post(); // no name

    // Lowers only ASCII A–Z, which is all these names need for a case-free comparison.
    auto nocase = [](QString s) {
        for (QChar& c : s)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = c.toLower();
        return s;
    };
    QStringList byName = names, byNameDesc, byNoCaseDesc = names;
    // QStringList::sort compares UTF-16 values, so every "B…" sorts before every "b…". The null
    // goes first in ascending order and last once reversed.
    byName.sort(); // byte order: capitals first
    byName.prepend(QStringLiteral("<null>"));
    for (auto it = byName.crbegin(); it != byName.crend(); ++it)
        byNameDesc << *it;
    // Lowered, the names differ only by number, so the descending case-free order runs from 149
    // down to 000. That is the order they were added in. The null goes last.
    std::stable_sort(byNoCaseDesc.begin(), byNoCaseDesc.end(),
                     [&](const QString& a, const QString& b) { return nocase(a) > nocase(b); });
    byNoCaseDesc << QStringLiteral("<null>");
    // With no index fields the records come back in the order they were added, with the null
    // record last.
    QStringList added = names;
    added << QStringLiteral("<null>");

    const struct
    {
        const char* order;
        QStringList expected;
    } cases[] = {{"", added}, {"Name", byName}, {"Name:D", byNameDesc}, {"Name:DN", byNoCaseDesc}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        t->SetIndexFieldNames(QString::fromLatin1(c.order));
        EXPECT_EQ(Walk(t.get()), c.expected);
        EXPECT_EQ(Walk(t.get(), true), c.expected);
        EXPECT_EQ(t->RecordCount(), 151);
        t->First();
        // MoveBy(99) from the first record lands on the 100th, since RecNo counts from 1. That
        // record is expected[99].
        t->MoveBy(99);
        EXPECT_EQ(t->RecNo(), 100);
        const QString hundredth = Name(t.get());
        // Name() is expected to give an empty string where Walk shows "<null>". In these four
        // orders the null never sits at index 99, but the check allows for it.
        EXPECT_EQ(hundredth,
                  c.expected[99] == QLatin1String("<null>") ? QString() : c.expected[99]);
        const TBookmark mark = t->GetBookmark();
        // Moving to Last and back checks that the bookmark survives a move across reads, not just
        // within the buffer.
        t->Last();
        EXPECT_TRUE(t->Eof());
        t->GotoBookmark(mark);
        EXPECT_EQ(Name(t.get()), hundredth);
        t->Next();
        EXPECT_EQ(t->RecNo(), 101);
    }
    // A bookmark taken in one order finds its record in another.
    t->SetIndexFieldNames(QStringLiteral("Name:D"));
    t->First();
    const TBookmark top = t->GetBookmark();
    t->SetIndexFieldNames(QString());
    t->GotoBookmark(top);
    EXPECT_EQ(Name(t.get()), byNameDesc.first());

    // A case-insensitive index serves the order and is read back as made.
    t->AddIndex(QStringLiteral("ByName"), QStringLiteral("Name;Age"), {}, QStringLiteral("Age"),
                QStringLiteral("Name"));
    // Clearing the cached definitions and calling UpdateIndexDefs rereads them from storage. The
    // checks below therefore see what the engine stored, not what was passed in.
    t->IndexDefs()->Clear();
    t->UpdateIndexDefs();
    const TIndexDef* made = t->IndexDefs()->Find(QStringLiteral("ByName"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Fields, QStringLiteral("Name;Age"));
    EXPECT_EQ(made->DescFields, QStringLiteral("Age"));
    EXPECT_EQ(made->CaseInsFields, QStringLiteral("Name"));
    ASSERT_NE(t->IndexDefs()->Primary(), nullptr);
    // The primary key on Id comes from the table MakePeople created.
    EXPECT_EQ(t->IndexDefs()->Primary()->Fields, QStringLiteral("Id"));
    t->SetIndexName(QStringLiteral("ByName"));
    EXPECT_EQ(Walk(t.get()).size(), 151);
}

// A unique index refuses a second record with its key, naming the index; the post is kept.
TEST_P(WalkTest, KeyViolationsNameTheIndexAndKeepThePost)
{
    auto t = MakePeople({"Ann", "Bob"});
    // The index is built over Ann and Bob, so appending a second Bob is the first collision.
    t->AddIndex(QStringLiteral("UniqueName"), QStringLiteral("Name"), {ixUnique});
    t->Append();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bob"));
    QString message;
    EXPECT_EQ(KindOf([&] { t->Post(); }, &message), dekKeyViolation);
    EXPECT_TRUE(message.contains(QStringLiteral("'UniqueName'"))) << qPrintable(message);
    // The refused record stays in dsInsert with its values, so the name can be corrected and
    // posted again, as the next lines do.
    EXPECT_EQ(t->State(), dsInsert);
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Cid"));
    t->Post();
    EXPECT_EQ(t->RecordCount(), 3);
    // Records that already share a key make no unique index.
    t->Append();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(20);
    t->Post();
    // Once this record with Age 20 is posted, the stored Ages are expected not to be distinct, so
    // building a unique index over them must fail with a key violation.
    EXPECT_EQ(KindOf([&] {
                  t->AddIndex(QStringLiteral("UniqueAge"), QStringLiteral("Age"), {ixUnique});
              }),
              dekKeyViolation);
}

// Every field type, null and with a value, read back as written; the table is made with its
// primary key and an index, and reads them back.
TEST_P(WalkTest, EveryTypeNullAndBackWithTheKeyAndIndexesItWasMadeWith)
{
    TTable t(nullptr);
    t.SetDatabaseName(Db());
    t.SetTableName(QStringLiteral("Typed"));
    const TFieldType types[] = {ftString, ftSmallint, ftInteger, ftBoolean,  ftFloat, ftCurrency,
                                ftBCD,    ftDate,     ftTime,    ftDateTime, ftMemo,  ftBlob};
    // K1 and K2 are created with the last argument true and form the composite primary key. Each
    // Fn field takes its type from position n in types. Only the string field gets a size, 20.
    t.FieldDefs().Add(QStringLiteral("K1"), ftInteger, 0, true);
    t.FieldDefs().Add(QStringLiteral("K2"), ftString, 10, true);
    for (size_t i = 0; i < std::size(types); ++i)
        t.FieldDefs().Add(QStringLiteral("F%1").arg(i), types[i], types[i] == ftString ? 20 : 0);
    t.IndexDefs()->Add(QString(), QStringLiteral("K1;K2"), {ixPrimary, ixUnique});
    // ByF0 combines the string F0 with the integer F2, so a descending index over mixed types must
    // survive creation and be read back.
    t.IndexDefs()->Add(QStringLiteral("ByF0"), QStringLiteral("F0;F2"), {ixDescending});
    t.CreateTable();
    // Rereading after CreateTable checks that both index definitions were stored, not just
    // remembered.
    t.IndexDefs()->Clear();
    t.UpdateIndexDefs();
    ASSERT_EQ(t.IndexDefs()->Count(), 2);
    EXPECT_EQ(t.IndexDefs()->Primary()->Fields, QStringLiteral("K1;K2"));
    const TIndexDef* byF0 = t.IndexDefs()->Find(QStringLiteral("ByF0"));
    ASSERT_NE(byF0, nullptr);
    EXPECT_TRUE(byF0->Options.Contains(ixDescending));

    // The time carries milliseconds, so the ftTime and ftDateTime checks also cover fractional
    // seconds.
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 6, 789));
    // values[i] is written to field F{i}. The date, time and date-time fields all get the same
    // QDateTime, and each check later compares only the part its type keeps. The blob holds a NUL
    // and a high byte, so it must be stored as binary.
    const Variant values[] = {Variant(QStringLiteral("héllo")),
                              Variant(-32768),
                              Variant(2147483647),
                              Variant(true),
                              Variant(3.25),
                              Variant(12.5),
                              Variant(0.125),
                              Variant(when),
                              Variant(when),
                              Variant(when),
                              Variant(QByteArray("{\\rtf1 Grüße}")),
                              Variant(QByteArray("\x00\x01\xFF", 3))};
    t.Open();
    // Both rows share K1 = 1, so K2 alone makes their keys distinct. Row 0 ("a") leaves every Fn
    // unset, because the inner loop's row condition stops it at once. Row 1 ("b") fills them all.
    for (int row = 0; row < 2; ++row) {
        t.Append();
        t.FieldByName(QStringLiteral("K1"))->SetAsInteger(1);
        t.FieldByName(QStringLiteral("K2"))->SetAsString(row ? QStringLiteral("b") : QString("a"));
        for (size_t i = 0; row && i < std::size(types); ++i)
            t.FieldByName(QStringLiteral("F%1").arg(i))->SetAsVariant(values[i]);
        t.Post();
    }
    // Closing and reopening makes the checks read from storage rather than from the record
    // buffers.
    t.Close();
    t.Open();
    for (size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(FieldTypeName(types[i]).toStdString());
        TField* f = t.FieldByName(QStringLiteral("F%1").arg(i));
        // In key order row "a" comes first, so each field is expected null there and set on the
        // next row.
        t.First();
        EXPECT_TRUE(f->IsNull());
        t.Next();
        if (types[i] == ftDate)
            EXPECT_EQ(f->AsDateTime().date(), when.date());
        else if (types[i] == ftTime)
            EXPECT_EQ(f->AsDateTime().time(), when.time());
        else if (types[i] == ftDateTime)
            EXPECT_EQ(f->AsDateTime(), when);
        else if (values[i].Type() == TVarType::Float)
            EXPECT_DOUBLE_EQ(f->AsFloat(), values[i].ToDouble());
        else if (values[i].Type() == TVarType::Bytes)
            EXPECT_EQ(f->AsBytes(), values[i].ToBytes());
        else
            EXPECT_EQ(f->AsString(), values[i].ToString());
    }
}

// A NUL inside text: table files keep it whole; the server's text cannot hold one, so the post
// is refused naming the field, and the edit is kept.
TEST_P(WalkTest, ANulInsideTextIsKeptOnFilesAndRefusedOnTheServer)
{
    auto t = MakePeople({"Ann"});
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // Each field, Name and Rich, is tried as an edit of the current record and as an append, which
    // makes four posts in all.
    for (const QString& field : {QStringLiteral("Name"), QStringLiteral("Rich")})
        for (const bool append : {false, true}) {
            SCOPED_TRACE(field.toStdString() + (append ? " appended" : " edited"));
            append ? t->Append() : t->Edit();
            t->FieldByName(field)->SetAsString(withNul);
            if (!OnServer()) {
                t->Post();
                // A separately opened table locates the posted record by Id. This proves the NUL
                // and the "b" after it reached storage, not only the buffer.
                auto check = OpenTable();
                ASSERT_TRUE(check->Locate(QStringLiteral("Id"),
                                          {t->FieldByName(QStringLiteral("Id"))->AsVariant()}));
                EXPECT_EQ(check->FieldByName(field)->AsString(), withNul);
                continue;
            }
            QString message;
            // On the server the post must fail before anything is sent. The error names the field
            // in quotes, keeps the state and keeps the full value. Cancel then drops the edit
            // before the next round.
            EXPECT_EQ(KindOf([&] { t->Post(); }, &message), dekInvalidValue);
            EXPECT_TRUE(message.contains(QLatin1Char('\'') + field + QLatin1Char('\'')))
                << qPrintable(message);
            EXPECT_EQ(t->State(), append ? dsInsert : dsEdit);
            EXPECT_EQ(t->FieldByName(field)->AsString(), withNul);
            t->Cancel();
        }
    // Table files end with Ann plus the two appended records. The server keeps only Ann.
    EXPECT_EQ(OpenTable()->RecordCount(), OnServer() ? 1 : 3);
    if (OnServer()) {
        // Nothing was cut and stored.
        EXPECT_EQ(Walk(OpenTable().get()), QStringList{"Ann"});
        // Nor bound into a query.
        TQuery q(nullptr);
        q.SetDatabaseName(Db());
        // The same refusal is expected when the value is bound as a query parameter instead of
        // posted through a dataset.
        q.SQL()->SetText(QStringLiteral("UPDATE People SET Name = :N"));
        q.ParamByName(QStringLiteral("N")).SetAsString(withNul);
        EXPECT_EQ(KindOf([&] { q.ExecSQL(); }), dekInvalidValue);
    }
}

// --- The server only ------------------------------------------------------------------------

namespace {

class ServerTest : public BothEngines
{
protected:
    // The server's process serving the test's own database connection.
    int BackendPid()
    {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("PgTest"));
        q.SQL()->SetText(QStringLiteral("SELECT pg_backend_pid() AS Pid"));
        q.Open();
        return q.FieldByName(QStringLiteral("Pid"))->AsInteger();
    }
    // As if the server went away and came back: the connection is cut.
    void CutConnection(int pid)
    {
        // Terminating that backend leaves the client side believing it is still connected. The
        // next call that reaches the server is the one that discovers the loss.
        RunOnServer(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    }

    // A server of the test's own (scripts/lib/pgserver.sh), which it may stop without taking
    // the server of the tests that run beside it away; the test's tables go there.
    void StartOwnServer()
    {
        // The script starts the server and prints its socket folder. trimmed drops the newline,
        // and an empty result means the start failed. The PgOwn alias then points at this socket
        // as user vyn on database postgres.
        own =
            Script(QStringLiteral("vyn_pg_start >/dev/null && echo \"$VYN_PG_SOCKET\"")).trimmed();
        ASSERT_FALSE(own.isEmpty());
        TStringList params;
        params.Add(QStringLiteral("SERVER NAME=") + own);
        params.Add(QStringLiteral("USER NAME=vyn"));
        params.Add(QStringLiteral("DATABASE NAME=postgres"));
        Session->AddAlias(QStringLiteral("PgOwn"), QStringLiteral("POSTGRESQL"), &params);
    }
    // Stopped at once, as a crash stops it. The suite's servers do not wait for commits to reach
    // the disk, so a checkpoint first keeps what was committed.
    void CrashOwnServer()
    {
        // A direct libpq connection to the test's own socket asks for a checkpoint, then
        // vyn_pg_crash stops the server.
        const QByteArray conninfo =
            QStringLiteral("host=%1 user=vyn dbname=postgres").arg(own).toUtf8();
        PGconn* c = PQconnectdb(conninfo.constData());
        PQclear(PQexec(c, "CHECKPOINT"));
        PQfinish(c);
        Script(QStringLiteral("vyn_pg_crash"));
    }
    void RestartOwnServer() { Script(QStringLiteral("vyn_pg_restart")); }
    // Every session database is closed before vyn_pg_remove, so no connection still points at the
    // server being removed. This is skipped when the test never started its own server.
    void TearDown() override
    {
        if (!own.isEmpty()) {
            for (int i = Session->DatabaseCount(); i-- > 0;)
                Session->Databases(i)->Close();
            Script(QStringLiteral("vyn_pg_remove"));
        }
        BothEngines::TearDown();
    }
    QString Db() const override
    {
        // Once StartOwnServer has set own, Db() names PgOwn, and every later table and query of
        // the test uses that server.
        return own.isEmpty() ? BothEngines::Db() : QStringLiteral("PgOwn");
    }

    // Empty until StartOwnServer runs. Script, Db and TearDown all test it to decide which server
    // they address.
    QString own; // the socket folder of the test's own server

private:
    // Runs a command with scripts/lib/pgserver.sh and VYN_PG_SOCKET naming the test's own server;
    // what it prints.
    QString Script(const QString& command) const
    {
        QProcess p;
        // The environment is copied from the test process. VYN_PG_SOCKET is overridden only when
        // an own server exists, so that the script's functions act on that server.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!own.isEmpty())
            env.insert(QStringLiteral("VYN_PG_SOCKET"), own);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("source \"%1/scripts/lib/pgserver.sh\" && %2")
                                           .arg(QStringLiteral(VYN_SOURCE_DIR), command)});
        // Waits up to 120 seconds. A timeout or a non-zero exit is a non-fatal failure that
        // carries stderr, and stdout is returned either way.
        const bool finished = p.waitForFinished(120000);
        EXPECT_TRUE(finished && p.exitCode() == 0)
            << command.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
};

// Only Engine::Server is instantiated for ServerTest, with EngineName naming the parameter.
INSTANTIATE_TEST_SUITE_P(, ServerTest, ::testing::Values(Engine::Server), EngineName);

} // namespace

TEST_P(ServerTest, WrongConnectionParametersRaiseNamingTheServer)
{
    // The IF NOT EXISTS guard lets the role survive repeated runs against the same server without
    // an error.
    RunOnServer(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                               "'vyn_pw') THEN CREATE ROLE vyn_pw LOGIN PASSWORD 'secret'; END IF; "
                               "END $$"));
    const QString socket = QString::fromLocal8Bit(qgetenv("VYN_PG_SOCKET"));
    const struct
    {
        const char* param;
        QString value;
        const char* says;
    } cases[] = {
        {"SERVER NAME", QStringLiteral("/nonexistent/folder"), "/nonexistent/folder"},
        {"PORT", QStringLiteral("1"), "1"},
        {"DATABASE NAME", QStringLiteral("nodb"), "nodb"},
        {"USER NAME", QStringLiteral("nobody_here"), "nobody_here"},
        {"PASSWORD", QStringLiteral("wrong"), "password authentication failed"},
        {"SCHEMA NAME", QStringLiteral("no_such_schema"), "schema 'no_such_schema' does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        TDatabase db(nullptr);
        db.SetDatabaseName(QStringLiteral("Bad"));
        db.SetDriverName(QStringLiteral("POSTGRESQL"));
        // For the SERVER NAME case, the list ends up holding two SERVER NAME entries. The expected
        // message shows that the later, bad one is used.
        db.Params()->Add(QStringLiteral("SERVER NAME=") + socket);
        db.Params()->Add(QStringLiteral("DATABASE NAME=postgres"));
        // The password case logs in as vyn_pw, the role created above with a password, so that a
        // wrong password fails authentication.
        db.Params()->Add(QLatin1String(c.param) == QLatin1String("PASSWORD")
                             ? QStringLiteral("USER NAME=vyn_pw")
                             : QStringLiteral("USER NAME=vyn"));
        db.Params()->Add(QLatin1String(c.param) + QLatin1Char('=') + c.value);
        QString message;
        EXPECT_EQ(KindOf([&] { db.Open(); }, &message), dekConnection);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot connect to server")))
            << qPrintable(message);
        EXPECT_TRUE(message.contains(QLatin1String(c.says))) << qPrintable(message);
        EXPECT_FALSE(db.Connected());
    }
    // The schema dropped while connected: a table of it cannot be opened, for the same reason.
    {
        // The schema exists but is empty, so opening People there first gives dekNotFound. After
        // the drop, Open and CreateTable are both expected to fail as connection errors naming the
        // missing schema.
        const QString gone = schema + QStringLiteral("_gone");
        RunOnServer(QStringLiteral("CREATE SCHEMA %1").arg(gone));
        auto params = ServerParams(gone);
        Session->AddAlias(QStringLiteral("PgGone"), QStringLiteral("POSTGRESQL"), params.get());
        TTable t(nullptr);
        t.SetDatabaseName(QStringLiteral("PgGone"));
        t.SetTableName(QStringLiteral("People"));
        EXPECT_EQ(KindOf([&] { t.Open(); }), dekNotFound);
        RunOnServer(QStringLiteral("DROP SCHEMA %1").arg(gone));
        // A field definition is added so that CreateTable has something to create, and it fails
        // only on the missing schema.
        t.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        for (const auto& action :
             std::vector<std::function<void()>>{[&] { t.Open(); }, [&] { t.CreateTable(); }}) {
            QString message;
            EXPECT_EQ(KindOf(action, &message), dekConnection);
            EXPECT_TRUE(message.contains(QStringLiteral("schema '%1' does not exist").arg(gone)))
                << qPrintable(message);
        }
    }
    // The login given with the database, over the alias's.
    TDatabase db(nullptr);
    db.SetDatabaseName(QStringLiteral("Login"));
    // The user and password set on the database are expected to override the login that comes from
    // the PgTest alias.
    db.SetAliasName(QStringLiteral("PgTest"));
    db.Params()->Add(QStringLiteral("USER NAME=vyn_pw"));
    db.Params()->Add(QStringLiteral("PASSWORD=secret"));
    db.Open();
    EXPECT_TRUE(db.Connected());
}

// The connection cut mid-walk and mid-post: a clear error naming the server, the edit kept, and
// the next try connects again.
TEST_P(ServerTest, ALostConnectionFailsClearlyAndTheRetryWorks)
{
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
    auto t = MakePeople(names);
    // From P000, MoveBy(63) lands on P063. The following Next therefore needs a fresh read from
    // the server, and that read meets the cut connection.
    t->MoveBy(63); // the last record of the first read
    CutConnection(BackendPid());
    QString message;
    EXPECT_EQ(KindOf([&] { t->Next(); }, &message), dekConnection);
    EXPECT_TRUE(message.contains(QString::fromLocal8Bit(qgetenv("VYN_PG_SOCKET"))))
        << qPrintable(message);
    // The retry reconnects and continues from the kept position, to P064.
    t->Next();
    EXPECT_EQ(Name(t.get()), QStringLiteral("P064"));

    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Kept"));
    CutConnection(BackendPid());
    EXPECT_EQ(KindOf([&] { t->Post(); }), dekConnection);
    // The failed post keeps the dataset in dsEdit with the user's value, and the plain Post after
    // it stores the value over the new connection.
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(Name(t.get()), QStringLiteral("Kept"));
    t->Post();
    auto check = OpenTable();
    // "Kept" sorts before every "P…" name, so in Name order it is the first record.
    check->SetIndexFieldNames(QStringLiteral("Name"));
    EXPECT_EQ(Name(check.get()), QStringLiteral("Kept"));

    // A query's server cursor goes with the connection; it is made again.
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("PgTest"));
    q.SQL()->SetText(QStringLiteral("SELECT Name FROM People ORDER BY Name"));
    q.Open();
    CutConnection(BackendPid());
    EXPECT_EQ(KindOf([&] { q.MoveBy(80); }), dekConnection);
    q.First();
    // In Name order, Kept sits at index 0, P000 to P063 at indexes 1 to 64, and P065 onward at
    // index 65 and up, since P064 was renamed. MoveBy(80) from the first record therefore reaches
    // P080.
    q.MoveBy(80);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("P080"));
}

// The server itself gone, stopped at once as a crash stops it, mid-walk and mid-post: the first
// call already says the connection is lost, the edit stays pending with the user's values, and
// once the server is back the retry stores it exactly once.
TEST_P(ServerTest, AServerCrashIsALostConnectionFromTheFirstCall)
{
    StartOwnServer();
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
    auto t = MakePeople(names);
    t->MoveBy(63); // the last record of the first read
    CrashOwnServer();
    QString message;
    // The first call after the crash must already report a connection error naming the own
    // server's socket. The second call shows it keeps failing, without hanging, while the server
    // is down.
    EXPECT_EQ(KindOf([&] { t->Next(); }, &message), dekConnection) << qPrintable(message);
    EXPECT_TRUE(message.contains(own)) << qPrintable(message);
    EXPECT_EQ(KindOf([&] { t->Next(); }), dekConnection); // still down
    RestartOwnServer();
    t->Next();
    EXPECT_EQ(Name(t.get()), QStringLiteral("P064"));

    const struct
    {
        bool append;
        const char* name;
    } posts[] = {{false, "Kept"}, {true, "Added"}};
    // An edit and an append are each crashed before Post, and both set Age to 500 so the final
    // query can find exactly these two.
    for (const auto& post : posts) {
        SCOPED_TRACE(post.name);
        post.append ? t->Append() : t->Edit();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(QLatin1String(post.name));
        t->FieldByName(QStringLiteral("Age"))->SetAsInteger(500);
        CrashOwnServer();
        EXPECT_EQ(KindOf([&] { t->Post(); }, &message), dekConnection) << qPrintable(message);
        // Two failed posts in a row must leave the pending values untouched.
        EXPECT_EQ(KindOf([&] { t->Post(); }), dekConnection);
        EXPECT_EQ(t->State(), post.append ? dsInsert : dsEdit);
        EXPECT_EQ(Name(t.get()), QLatin1String(post.name));
        EXPECT_EQ(t->FieldByName(QStringLiteral("Age"))->AsInteger(), 500);
        RestartOwnServer();
        t->Post();
        EXPECT_EQ(t->State(), dsBrowse);
    }
    TQuery q(nullptr);
    q.SetDatabaseName(Db());
    q.SQL()->SetText(QStringLiteral("SELECT Name FROM People WHERE Age = 500 ORDER BY Name"));
    q.Open();
    QStringList stored;
    for (; !q.Eof(); q.Next())
        stored << q.FieldByName(QStringLiteral("Name"))->AsString();
    // Each post is stored exactly once despite the failed tries, and the edit has not turned into
    // a new record. The RecordCount of 101 is the 100 names plus the one appended.
    EXPECT_EQ(stored, (QStringList{"Added", "Kept"}));
    EXPECT_EQ(t->RecordCount(), 101);
}

TEST_P(ServerTest, ServerRefusalsAreClearErrors)
{
    auto t = MakePeople({"Ann"});
    // A statement that runs too long.
    RunOnServer(QStringLiteral("SET statement_timeout = 50"), QStringLiteral("PgTest"));
    QString message;
    EXPECT_EQ(
        KindOf([&] { RunOnServer(QStringLiteral("SELECT pg_sleep(2)"), QStringLiteral("PgTest")); },
               &message),
        dekSql);
    EXPECT_TRUE(message.contains(QStringLiteral("statement timeout"))) << qPrintable(message);
    RunOnServer(QStringLiteral("SET statement_timeout = 0"), QStringLiteral("PgTest"));

    // A value too long for its column.
    TQuery insert(nullptr);
    insert.SetDatabaseName(QStringLiteral("PgTest"));
    insert.SQL()->SetText(QStringLiteral("INSERT INTO People (Name) VALUES (:N)"));
    // 41 characters is expected to be too long for the Name column, and the server's refusal must
    // come back as dekInvalidValue.
    insert.ParamByName(QStringLiteral("N")).SetAsString(QString(41, QLatin1Char('x')));
    EXPECT_EQ(KindOf([&] { insert.ExecSQL(); }, &message), dekInvalidValue);
    EXPECT_TRUE(message.contains(QStringLiteral("too long"))) << qPrintable(message);

    // A record another connection holds locked: the wait is bounded.
    const QByteArray conninfo = QStringLiteral("host=%1 user=vyn dbname=postgres")
                                    .arg(QString::fromLocal8Bit(qgetenv("VYN_PG_SOCKET")))
                                    .toUtf8();
    // A second, separate libpq connection locks every People row inside an open transaction. The
    // dataset's post then meets the lock and must give up with dekLocked rather than wait.
    // ROLLBACK releases the lock so the retried Post succeeds.
    PGconn* other = PQconnectdb(conninfo.constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "BEGIN"));
    PQclear(PQexec(other, QStringLiteral("SELECT * FROM \"%1\".\"People\" FOR UPDATE")
                              .arg(schema)
                              .toUtf8()
                              .constData()));
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Mine"));
    EXPECT_EQ(KindOf([&] { t->Post(); }), dekLocked);
    EXPECT_EQ(t->State(), dsEdit);
    PQclear(PQexec(other, "ROLLBACK"));
    PQfinish(other);
    t->Post();

    // The table dropped under the open dataset.
    RunOnServer(QStringLiteral("DROP TABLE \"%1\".\"People\"").arg(schema));
    EXPECT_EQ(KindOf([&] { t->Refresh(); }), dekNotFound);
    EXPECT_EQ(KindOf([&] { t->Edit(); }), dekNotFound);
}

// "People.DB" names the server table People; a table without a key is read-only but walks.
TEST_P(ServerTest, TableNamesAndTablesWithoutKeys)
{
    // Created under "People.DB", the table is expected to be found on the server as People.
    MakePeople({"Ann", "Bob"}, QStringLiteral("People.DB"))->Close();
    EXPECT_EQ(OpenTable(QStringLiteral("People"))->RecordCount(), 2);
    // Loose has no primary key and holds 100 rows, 'N1' to 'N100'. It must still walk fully in
    // both directions while refusing any change.
    RunOnServer(QStringLiteral("CREATE TABLE \"%1\".\"Loose\" (\"Name\" text)").arg(schema));
    RunOnServer(QStringLiteral("INSERT INTO \"%1\".\"Loose\" SELECT 'N' || g FROM "
                               "generate_series(1, 100) g")
                    .arg(schema));
    auto loose = OpenTable(QStringLiteral("Loose"));
    EXPECT_FALSE(loose->CanModify());
    EXPECT_EQ(Walk(loose.get()).size(), 100);
    EXPECT_EQ(Walk(loose.get(), true).size(), 100);
    EXPECT_EQ(KindOf([&] { loose->Edit(); }), dekReadOnly);
}
