// Change notices and what a dataset makes of them: a table learns of changes another connection
// commits (files: data_version; server: its triggers' notices), a browsing dataset with
// AutoRefresh reads again what its controls show, an edit in progress is left alone, and a
// post the user asked for offers a conflict to its handler.

#include "platform/db/keyset/ChangeNotice.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/AutoRefresh.h"
#include "tests/db/DbFixture.h"
#include "tests/support/LogCapture.h"

#include <QElapsedTimer>
#include <QThread>

using namespace vyn;
using namespace vyn::test;

namespace {

// Two connections to the same tables: the test's own and another user's (a database component
// of its own, so a connection of its own on both engines).
class TwoUsers : public BothEngines
{
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        if (IsSkipped())
            return;
        other = std::make_unique<TDatabase>(nullptr);
        other->SetDatabaseName(QStringLiteral("OtherUser"));
        if (OnServer()) {
            other->SetDriverName(QStringLiteral("POSTGRESQL"));
            other->SetParams(ServerParams(schema).get());
        } else {
            other->Params()->Add(QStringLiteral("PATH=") + dir.Path());
        }
        people = MakePeople({"Ann", "Bob", "Cid", "Dan", "Eve"});
        people->Close();
    }
    void TearDown() override
    {
        for (auto& t : tables)
            t.reset();
        people.reset();
        other.reset();
        BothEngines::TearDown();
    }

    // The other user's table, open.
    TTable* Theirs()
    {
        auto t = std::make_unique<TTable>(nullptr);
        t->SetDatabaseName(QStringLiteral("OtherUser"));
        t->SetTableName(QStringLiteral("People"));
        t->Open();
        tables.push_back(std::move(t));
        return tables.back().get();
    }
    // Mine, watching, with a window of Rows records.
    TTable* Mine(int rows = 3)
    {
        auto t = OpenTable();
        t->SetAutoRefresh(true);
        source = std::make_unique<TDataSource>(nullptr);
        source->SetDataSet(t.get());
        window = std::make_unique<CountingLink>();
        window->SetBufferCount(rows);
        window->SetDataSource(source.get());
        tables.push_back(std::move(t));
        return tables.back().get();
    }
    static void Rename(TTable* t, const QString& from, const QString& to)
    {
        ASSERT_TRUE(t->Locate(QStringLiteral("Name"), {Variant(from)}));
        t->Edit();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(to);
        t->Post();
    }
    // The names in the window of records, the current one marked.
    QStringList Window(TDataSet* t) const
    {
        QStringList names;
        const int saved = window->ActiveRecord();
        for (int i = 0; i < window->RecordCount(); ++i) {
            window->SetActiveRecord(i);
            names << (i == saved ? QStringLiteral("*") : QString()) + Name(t);
        }
        window->SetActiveRecord(saved);
        return names;
    }
    // Checks until that many datasets were read again or a second has passed: a server's
    // notice comes a moment after the commit.
    static int CheckUntil(int wanted)
    {
        int reread = 0;
        QElapsedTimer clock;
        clock.start();
        while ((reread += TAutoRefresh::Check()) < wanted && clock.elapsed() < 1000)
            QThread::msleep(2);
        return reread;
    }
    static TChangeNotice TakeUntilChanged(TTableCursor& cursor)
    {
        TChangeNotice all;
        QElapsedTimer clock;
        clock.start();
        do {
            const TChangeNotice n = cursor.TakeChanges();
            all.Changed = all.Changed || n.Changed;
            all.Keys << n.Keys;
            if (!all.Changed)
                QThread::msleep(2);
        } while (!all.Changed && clock.elapsed() < 1000);
        QThread::msleep(20);
        all.Keys << cursor.TakeChanges().Keys; // the rest of one commit's notices
        all.Keys.removeDuplicates();
        return all;
    }

    std::unique_ptr<TDatabase> other;
    std::unique_ptr<TTable> people;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<CountingLink> window;
    std::vector<std::unique_ptr<TTable>> tables;
};
VYN_ON_BOTH_ENGINES(TwoUsers);

} // namespace

// The cursor itself: nothing while nobody writes; a commit of another connection is noticed
// once (on the server with the key of the row: its Id); a stopped watch hears nothing.
TEST_P(TwoUsers, ACursorNoticesCommitsOfAnotherConnection)
{
    TDatabase* mine = Session->OpenDatabase(Db());
    std::unique_ptr<TTableCursor> cursor =
        mine->Driver().OpenTable(mine->Directory(), QStringLiteral("People"), false);
    QString why;
    ASSERT_TRUE(cursor->WatchChanges(true, why)) << why.toStdString();
    EXPECT_FALSE(cursor->TakeChanges().Changed);
    EXPECT_EQ(cursor->ChangeSocket() >= 0, OnServer());

    TTable* theirs = Theirs();
    Rename(theirs, QStringLiteral("Bob"), QStringLiteral("Bert"));
    TChangeNotice n = TakeUntilChanged(*cursor);
    EXPECT_TRUE(n.Changed);
    if (OnServer()) {
        EXPECT_EQ(n.Keys, QStringList{QStringLiteral("2")});
    }
    EXPECT_FALSE(cursor->TakeChanges().Changed);

    theirs->Append();
    theirs->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Fay"));
    theirs->Post();
    theirs->Delete();
    n = TakeUntilChanged(*cursor);
    EXPECT_TRUE(n.Changed);
    if (OnServer()) {
        EXPECT_EQ(n.Keys, QStringList{QStringLiteral("6")}); // inserted and deleted: one key
    }

    ASSERT_TRUE(cursor->WatchChanges(false, why));
    Rename(theirs, QStringLiteral("Ann"), QStringLiteral("Anna"));
    QThread::msleep(50);
    EXPECT_FALSE(cursor->TakeChanges().Changed);
}

// A browsing dataset with AutoRefresh shows another user's update, insert and delete at the
// next check, keeping its current record (or its neighbour) and its place; nothing changed:
// nothing read and nobody told.
TEST_P(TwoUsers, BrowsingDatasetsFollowAnotherUsersCommits)
{
    TTable* mine = Mine(3);
    mine->Next(); // Bob, in the middle row
    mine->Next(); // Cid
    const QStringList start = Window(mine);
    EXPECT_EQ(start, (QStringList{"Ann", "Bob", "*Cid"}));
    window->changed = 0;
    EXPECT_EQ(TAutoRefresh::Check(), 0);
    EXPECT_EQ(window->changed, 0);

    TTable* theirs = Theirs();
    Rename(theirs, QStringLiteral("Bob"), QStringLiteral("Bert"));
    EXPECT_EQ(CheckUntil(1), 1);
    EXPECT_EQ(Window(mine), (QStringList{"Ann", "Bert", "*Cid"}));
    EXPECT_EQ(window->changed, 1);

    ASSERT_TRUE(theirs->Locate(QStringLiteral("Name"), {Variant(QStringLiteral("Cid"))}));
    theirs->Delete();
    EXPECT_EQ(CheckUntil(1), 1);
    EXPECT_EQ(Name(mine), QStringLiteral("Dan")); // the neighbour
    EXPECT_EQ(Window(mine), (QStringList{"Ann", "Bert", "*Dan"}));

    // Rows enough for every record: the new one shows below them.
    window->SetBufferCount(6);
    EXPECT_EQ(Window(mine), (QStringList{"Ann", "Bert", "*Dan", "Eve"}));
    theirs->Append();
    theirs->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Fay"));
    theirs->Post();
    EXPECT_EQ(CheckUntil(1), 1);
    EXPECT_EQ(Window(mine), (QStringList{"Ann", "Bert", "*Dan", "Eve", "Fay"}));

    window->changed = 0;
    QThread::msleep(50);
    EXPECT_EQ(TAutoRefresh::Check(), 0);
    EXPECT_EQ(window->changed, 0);
}

// A control bound to a field that kept its value is not reloaded by a re-read; one whose field
// changed is.
TEST_P(TwoUsers, OnlyTheFieldsThatChangedReachTheirControls)
{
    TTable* mine = Mine(1);
    TFieldDataLink name, age;
    int nameLoads = 0, ageLoads = 0;
    name.OnDataChange = [&](TObject*) { ++nameLoads; };
    age.OnDataChange = [&](TObject*) { ++ageLoads; };
    name.SetFieldName(QStringLiteral("Name"));
    age.SetFieldName(QStringLiteral("Age"));
    name.SetDataSource(source.get());
    age.SetDataSource(source.get());
    nameLoads = ageLoads = 0;

    TTable* theirs = Theirs();
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Age"))->SetAsInteger(77);
    theirs->Post();
    EXPECT_EQ(CheckUntil(1), 1);
    EXPECT_EQ(mine->FieldByName(QStringLiteral("Age"))->AsInteger(), 77);
    EXPECT_EQ(ageLoads, 1);
    EXPECT_EQ(nameLoads, 0);
}

// What holds re-reading back: an edit in progress (which then meets the conflict as an error,
// its values kept), disabled controls, a library hold and a closed gate; the notice waits.
TEST_P(TwoUsers, ReReadingWaitsWhileTheDatasetIsEditedOrHeld)
{
    TTable* mine = Mine(1);
    TTable* theirs = Theirs();
    mine->Edit();
    mine->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Annie"));
    Rename(theirs, QStringLiteral("Ann"), QStringLiteral("Anne"));
    EXPECT_EQ(TAutoRefresh::Check(), 0);
    EXPECT_EQ(Name(mine), QStringLiteral("Annie"));
    EXPECT_EQ(mine->State(), dsEdit);
    try {
        mine->Post();
        ADD_FAILURE() << "the post overwrote another user's change";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), dekConflict);
    }
    EXPECT_EQ(Name(mine), QStringLiteral("Annie"));
    mine->Cancel();
    EXPECT_EQ(CheckUntil(1), 1); // the notice waited for the edit to end
    EXPECT_EQ(Name(mine), QStringLiteral("Anne"));

    const struct
    {
        const char* what;
        std::function<std::function<void()>()> hold; // holds, returns the release
    } holds[] = {
        {"disabled controls",
         [&] {
             mine->DisableControls();
             return std::function<void()>([&] { mine->EnableControls(); });
         }},
        {"a library hold",
         [] {
             auto hold = std::make_shared<TAutoRefresh::THold>();
             return std::function<void()>([hold]() mutable { hold.reset(); });
         }},
        {"a closed gate",
         [] {
             const int id = TAutoRefresh::AddGate([] { return false; });
             return std::function<void()>([id] { TAutoRefresh::RemoveGate(id); });
         }},
    };
    int n = 0;
    for (const auto& h : holds) {
        SCOPED_TRACE(h.what);
        const QString name = QStringLiteral("Anne%1").arg(++n);
        auto release = h.hold();
        Rename(theirs, Name(theirs), name);
        QThread::msleep(50);
        EXPECT_EQ(TAutoRefresh::Check(), 0);
        EXPECT_NE(Name(mine), name);
        release();
        EXPECT_EQ(CheckUntil(1), 1);
        EXPECT_EQ(Name(mine), name);
    }
}

// A post the user asked for hands the conflict to the handler, with the other user's values
// and mine for the fields that differ; each answer leaves the record stored as it says.
TEST_P(TwoUsers, EachConflictAnswerStoresWhatItSays)
{
    const struct
    {
        TConflictAction action;
        bool deleted;
        const char* stored; // the first record's name afterwards ("" : gone)
        TDataSetState state;
        bool aborted;
    } cases[] = {
        {caKeepMine, false, "Annie", dsBrowse, false},
        {caTakeTheirs, false, "Anne", dsBrowse, false},
        {caEdit, false, "Anne", dsEdit, true},
        {caInsertMine, true, "Annie", dsBrowse, false},
        {caDropMine, true, "", dsBrowse, false},
        {caEdit, true, "", dsEdit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << EnumInfo<TConflictAction>().Name(int(c.action)).toStdString()
                     << (c.deleted ? " deleted" : " changed"));
        people = MakePeople({"Ann", "Bob"});
        people->Close();
        auto mine = OpenTable();
        TTable* theirs = Theirs();
        mine->Edit();
        mine->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Annie"));
        if (c.deleted)
            theirs->Delete();
        else
            Rename(theirs, QStringLiteral("Ann"), QStringLiteral("Anne"));

        std::vector<TPostConflict> seen;
        SetPostConflictHandler([&](const TPostConflict& conflict) {
            seen.push_back(conflict);
            return c.action;
        });
        auto reset = Finally([] { SetPostConflictHandler(nullptr); });
        bool aborted = false;
        {
            TPostOrigin user(poUser);
            try {
                mine->Post();
            } catch (const EAbort&) {
                aborted = true;
            }
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].Deleted, c.deleted);
        ASSERT_EQ(seen[0].Fields.size(), 1u);
        EXPECT_EQ(seen[0].Fields[0]->FieldName(), QStringLiteral("Name"));
        EXPECT_EQ(seen[0].Mine, std::vector<Variant>{Variant(QStringLiteral("Annie"))});
        EXPECT_EQ(seen[0].Theirs, c.deleted
                                      ? std::vector<Variant>()
                                      : std::vector<Variant>{Variant(QStringLiteral("Anne"))});
        EXPECT_EQ(aborted, c.aborted);
        EXPECT_EQ(mine->State(), c.state);
        if (c.state == dsEdit) {
            EXPECT_EQ(Name(mine.get()), QStringLiteral("Annie")); // my values kept
            mine->Cancel();
        }
        auto check = OpenTable();
        QStringList names;
        for (; !check->Eof(); check->Next())
            names << Name(check.get());
        if (QLatin1String(c.stored).isEmpty()) {
            EXPECT_EQ(names, QStringList{QStringLiteral("Bob")});
        } else {
            EXPECT_TRUE(names.contains(QLatin1String(c.stored))) << names.join(',').toStdString();
        }
        if (!c.aborted) {
            EXPECT_EQ(Name(mine.get()), QLatin1String(*c.stored ? c.stored : "Bob"));
        }
        check.reset();
        mine.reset();
        tables.clear();
    }
}

// Keep mine is checked again against the newest version: a third change meanwhile brings the
// choice back with those values. Posts not asked for by the user (code, the library's walks)
// raise the conflict as before.
TEST_P(TwoUsers, KeepMineIsCheckedAgainAndOtherPostsRaise)
{
    auto mine = OpenTable();
    TTable* theirs = Theirs();
    mine->Edit();
    mine->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Annie"));
    Rename(theirs, QStringLiteral("Ann"), QStringLiteral("Anne"));
    QStringList theirsSeen;
    SetPostConflictHandler([&](const TPostConflict& conflict) {
        theirsSeen << conflict.Theirs.at(0).ToString();
        if (theirsSeen.size() == 1)
            Rename(theirs, QStringLiteral("Anne"), QStringLiteral("Anya"));
        return caKeepMine;
    });
    auto reset = Finally([] { SetPostConflictHandler(nullptr); });
    for (TPostOriginKind origin : {poCode, poLibrary}) {
        TPostOrigin scope(origin);
        try {
            mine->Post();
            ADD_FAILURE() << "no conflict raised";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Kind(), dekConflict);
        }
    }
    EXPECT_TRUE(theirsSeen.isEmpty());
    {
        TPostOrigin user(poUser);
        mine->Post();
    }
    EXPECT_EQ(theirsSeen, (QStringList{"Anne", "Anya"}));
    EXPECT_EQ(mine->State(), dsBrowse);
    theirs->Refresh();
    EXPECT_EQ(Name(theirs), QStringLiteral("Annie"));
}

// A server table made before its change trigger was: opening it with AutoRefresh adds the
// trigger where the user may; a user who may not is told in the log that auto-refresh is off,
// and so is a query (its result is read once). Files need no trigger.
TEST_P(TwoUsers, WhereTheTableCannotTellTheLogSaysAutoRefreshIsOff)
{
    LogCapture log;
    if (OnServer()) {
        for (const char* trigger : {"vyn_notify_row", "vyn_notify_truncate"})
            RunOnServer(QStringLiteral("DROP TRIGGER %1 ON \"%2\".\"People\"")
                            .arg(QLatin1String(trigger), schema));
        // A user who may read the table but not add a trigger to it.
        RunOnServer(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname "
                                   "= 'vyn_reader') THEN CREATE ROLE vyn_reader LOGIN; END IF; "
                                   "END $$"));
        RunOnServer(QStringLiteral("GRANT USAGE ON SCHEMA \"%1\" TO vyn_reader").arg(schema));
        RunOnServer(QStringLiteral("GRANT SELECT ON \"%1\".\"People\" TO vyn_reader").arg(schema));
        auto params = ServerParams(schema);
        params->SetStrings(params->IndexOf(QStringLiteral("USER NAME=vyn")),
                           QStringLiteral("USER NAME=vyn_reader"));
        Session->AddAlias(QStringLiteral("PgReader"), QStringLiteral("POSTGRESQL"), params.get());
        TTable reader(nullptr);
        reader.SetName(QStringLiteral("Reader"));
        reader.SetDatabaseName(QStringLiteral("PgReader"));
        reader.SetTableName(QStringLiteral("People"));
        reader.SetAutoRefresh(true);
        reader.Open();
        EXPECT_FALSE(TAutoRefresh::Watching());
        ASSERT_EQ(log.Texts(QStringLiteral("vyn.autorefresh")).size(), 1);
        EXPECT_TRUE(log.Texts(QStringLiteral("vyn.autorefresh"))[0].startsWith(
            QStringLiteral("Reader (table \"People\" in \"PgReader\"): auto-refresh is off: it has "
                           "no change trigger")))
            << log.Texts(QStringLiteral("vyn.autorefresh"))[0].toStdString();
    }
    // Its owner may: the trigger is added, and another user's change is noticed.
    TTable* mine = Mine(1);
    EXPECT_TRUE(TAutoRefresh::Watching());
    Rename(Theirs(), QStringLiteral("Ann"), QStringLiteral("Anne"));
    EXPECT_EQ(CheckUntil(1), 1);
    EXPECT_EQ(Name(mine), QStringLiteral("Anne"));

    TQuery query(nullptr);
    query.SetName(QStringLiteral("Query1"));
    query.SetDatabaseName(Db());
    query.SQL()->SetText(QStringLiteral("SELECT * FROM People"));
    query.SetAutoRefresh(true);
    query.Open();
    EXPECT_TRUE(log.Texts(QStringLiteral("vyn.autorefresh"))
                    .last()
                    .startsWith(QStringLiteral("Query1: auto-refresh is off: a query's result is "
                                               "read once")));
}

// The notices of one table, collected: keys listed once, a storm beyond the bound kept as "some
// row changed"; a trigger's text read back; cursors of one connection told of each other's
// writes, the writer not.
TEST(ChangeNotices, QueuePayloadAndBoard)
{
    keyset::NoticeQueue q;
    EXPECT_FALSE(q.Take().Changed);
    q.Add(QStringLiteral("1"));
    q.Add(QStringLiteral("1"));
    q.Add(QStringLiteral("2"));
    TChangeNotice n = q.Take();
    EXPECT_TRUE(n.Changed);
    EXPECT_EQ(n.Keys, (QStringList{"1", "2"}));
    for (int i = 0; i <= keyset::NoticeQueue::MaxKeys; ++i)
        q.Add(QString::number(i));
    q.Add(QStringLiteral("late"));
    n = q.Take();
    EXPECT_TRUE(n.Changed);
    EXPECT_TRUE(n.Keys.isEmpty());
    EXPECT_FALSE(q.Take().Changed);

    const struct
    {
        const char* payload;
        const char* operation;
        const char* key;
    } payloads[] = {{"UPDATE [42]", "UPDATE", "42"},
                    {"DELETE [\"a b\", 7]", "DELETE", "a b, 7"},
                    {"INSERT []", "INSERT", ""},
                    {"TRUNCATE", "TRUNCATE", ""}};
    for (const auto& p : payloads) {
        const keyset::NoticePayload read = keyset::ParseNoticePayload(QByteArray(p.payload));
        EXPECT_EQ(read.operation, QLatin1String(p.operation)) << p.payload;
        EXPECT_EQ(read.key, QLatin1String(p.key)) << p.payload;
    }

    keyset::NoticeQueue writer, watcher, elsewhere;
    int connection = 0, other = 0;
    keyset::NoticeBoard::Join(&connection, &writer);
    keyset::NoticeBoard::Join(&connection, &watcher);
    keyset::NoticeBoard::Join(&other, &elsewhere);
    keyset::NoticeBoard::Tell(&connection, &writer, QStringLiteral("3"));
    EXPECT_FALSE(writer.Take().Changed);
    EXPECT_EQ(watcher.Take().Keys, QStringList{QStringLiteral("3")});
    EXPECT_FALSE(elsewhere.Take().Changed);
    keyset::NoticeBoard::Leave(&connection, &watcher);
    keyset::NoticeBoard::Tell(&connection, &writer, QStringLiteral("4"));
    EXPECT_FALSE(watcher.Take().Changed);
    keyset::NoticeBoard::Leave(&connection, &writer);
    keyset::NoticeBoard::Leave(&other, &elsewhere);
}
