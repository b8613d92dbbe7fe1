/*
 * Exercises what a dataset does whatever engine stores it: cursor moves and the Bof/Eof flags,
 * insert, append and cancel, browse-mode checks, bookmarks, disabling controls, link
 * notifications, the buffered window, index order, conflicts with another cursor, locking, event
 * order, calculated fields and the checks Locate makes. Each test builds a People table through
 * MakePeople, which gives ages from 20 upward in list order, and often opens a second cursor with
 * OpenTable to see what another user would read. Only the locked-table test is tied to one engine,
 * because it opens the table file directly with sqlite3.
 */
#include "tests/db/DbFixture.h"

#include <functional>

#include "platform/core/Stream.h"

#include <QFile>
#include <sqlite3.h>

using namespace vyn;
using namespace vyn::test;

namespace {
// MakePeople appends these in order, so Ann is Age 20 and Bob Age 21, and the insert test expects
// the next key after these five rows to be 6.
const QStringList Five{"Ann", "Bob", "Cid", "Dee", "Eve"};
}

using DataSetTest = DbTest;
using DataSetOnEveryEngineTest = BothEngines;
// Runs each TEST_P of this suite on the Files, Server and Memory engines; on Server it is skipped
// when VYN_PG_SOCKET is unset.
VYN_ON_EVERY_ENGINE(DataSetOnEveryEngineTest);

// First and Last set Bof or Eof at once, but reaching an end with Next or Prior clears the flag,
// and it is set only by a further move that fails. From Eve, Prior then Next lands on Eve with Eof
// false, and a second Next sets it. MoveBy clamps: from Eve (index 4), -3 gives Bob (index 1), and
// +10 or -10 stop at an end with its flag set.
TEST_P(DataSetOnEveryEngineTest, BofAndEofFollowTheMoves)
{
    auto t = MakePeople(Five);
    // Holds one move as a command string, plus the name and flags expected once it is done.
    struct Step
    {
        const char* move;
        const char* name;
        bool bof, eof;
    } steps[] = {
        {"First", "Ann", true, false},     {"Prior", "Ann", true, false},
        {"Next", "Bob", false, false},     {"Prior", "Ann", false, false},
        {"Prior", "Ann", true, false},     {"Last", "Eve", false, true},
        {"Next", "Eve", false, true},      {"Prior", "Dee", false, false},
        {"Next", "Eve", false, false},     {"Next", "Eve", false, true},
        {"MoveBy-3", "Bob", false, false}, {"MoveBy+10", "Eve", false, true},
        {"MoveBy-10", "Ann", true, false},
    };
    for (const Step& s : steps) {
        const QString m = QString::fromLatin1(s.move);
        // For the MoveBy entries, mid(6) drops the six-letter prefix, so "MoveBy-3" gives -3 and
        // "MoveBy+10" gives 10.
        if (m == "First")
            t->First();
        else if (m == "Last")
            t->Last();
        else if (m == "Next")
            t->Next();
        else if (m == "Prior")
            t->Prior();
        else
            t->MoveBy(m.mid(6).toInt());
        // Labels any failure of the three checks below with the move that came before it.
        SCOPED_TRACE(s.move);
        EXPECT_EQ(Name(t.get()), QString::fromLatin1(s.name));
        EXPECT_EQ(t->Bof(), s.bof);
        EXPECT_EQ(t->Eof(), s.eof);
    }
    EXPECT_EQ(t->RecordCount(), 5);
    t->First();
    t->Next();
    // RecNo counts from 1: First then one Next gives 2.
    EXPECT_EQ(t->RecNo(), 2);

    // Uses a second table name so it does not collide with People in the same database.
    auto empty = MakePeople({}, QStringLiteral("Empty"));
    // With no records, both flags hold at once, and a move leaves them that way.
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->IsEmpty());
    empty->Next();
    EXPECT_TRUE(empty->Bof() && empty->Eof());
}

TEST_P(DataSetOnEveryEngineTest, InsertGoesBeforeTheCurrentRecordAndAppendAtTheEnd)
{
    auto t = MakePeople(Five);
    t->First();
    t->Next(); // Bob
    // Inserting while on Bob places the new record before Bob, and it stays current after Post.
    t->Insert();
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_FALSE(t->Modified());
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Zed"));
    EXPECT_TRUE(t->Modified());
    t->Post();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(Name(t.get()), QStringLiteral("Zed"));
    // The database gave the key.
    EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->AsInteger(), 6);
    // Append adds at the end whatever the current record is, which the Last below confirms.
    t->Append();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Last"));
    t->Post();
    t->Last();
    EXPECT_EQ(Name(t.get()), QStringLiteral("Last"));

    // Cancelling an insert goes back to the record that was current.
    t->First();
    t->Next();
    t->Insert();
    t->Cancel();
    EXPECT_EQ(Name(t.get()), QStringLiteral("Bob"));
    // Seven is the five rows plus Zed and Last; the cancelled insert added none.
    EXPECT_EQ(t->RecordCount(), 7);
}

TEST_P(DataSetOnEveryEngineTest, CheckBrowseModePostsModifiedAndCancelsUnmodifiedRecords)
{
    auto t = MakePeople(Five);
    t->Edit();
    // Edit with no field set counts as unmodified, so CheckBrowseMode takes the cancel path.
    t->CheckBrowseMode(); // unmodified: cancelled
    EXPECT_EQ(t->State(), dsBrowse);

    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Anna"));
    t->Next(); // moving off posts
    EXPECT_EQ(t->State(), dsBrowse);
    // A fresh cursor starts on the first record, so reading Anna there shows the post reached the
    // store and not just this cursor's buffer.
    auto other = OpenTable();
    EXPECT_EQ(Name(other.get()), QStringLiteral("Anna"));

    t->Insert();
    t->Next(); // an untouched insert is dropped
    EXPECT_EQ(t->RecordCount(), 5);
}

// Another cursor changes Ann to Changed first, so this cursor's buffer is stale until Edit rereads
// the row.
TEST_P(DataSetOnEveryEngineTest, EditRereadsTheRecordAndTellsTheLinks)
{
    auto t = MakePeople(Five);
    auto other = OpenTable();
    other->Edit();
    other->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
    other->Post();

    TDataSource source(nullptr);
    source.SetDataSet(t.get());
    CountingLink link;
    link.SetDataSource(&source);
    EXPECT_EQ(Name(t.get()), QStringLiteral("Ann")); // still the buffered value
    t->Edit();
    EXPECT_EQ(Name(t.get()), QStringLiteral("Changed"));
    // The reread reaches the link as one record change, and entering edit as one editing change;
    // Cancel then adds a second editing change.
    EXPECT_EQ(link.record, 1);
    EXPECT_EQ(link.editing, 1);
    EXPECT_TRUE(link.Editing());
    t->Cancel();
    EXPECT_EQ(link.editing, 2);
}

TEST_P(DataSetOnEveryEngineTest, NewRecordHandlerValuesAndFailures)
{
    auto t = MakePeople(Five);
    // OnNewRecord runs inside Insert, so its value is present before any field is set by the
    // caller.
    t->OnNewRecord = [](TDataSet* d) { d->FieldByName(QStringLiteral("Age"))->SetAsInteger(99); };
    t->Insert();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Age"))->AsInteger(), 99);
    EXPECT_FALSE(t->Modified()); // cleared after the handler
    t->Cancel();

    t->OnNewRecord = [](TDataSet*) { throw EDatabaseError(QStringLiteral("no")); };
    t->First();
    // When the handler throws, Insert passes the error on and leaves no half-made record: the
    // state is back to browse, Ann is current and the count is still 5.
    EXPECT_THROW(t->Insert(), EDatabaseError);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(Name(t.get()), QStringLiteral("Ann"));
    EXPECT_EQ(t->RecordCount(), 5);
}

TEST_P(DataSetOnEveryEngineTest, BookmarksSurviveRefreshAndDeletes)
{
    auto t = MakePeople(Five);
    // Even the first record has a non-empty bookmark; only a record being inserted or an empty
    // table give an empty one.
    EXPECT_TRUE(t->GetBookmark().size() > 0);
    t->Next();
    t->Next(); // Cid
    TBookmark cid = t->GetBookmark();
    t->Next();
    TBookmark dee = t->GetBookmark();
    // Bookmarks compare in record order, so Cid before Dee is negative and equal bookmarks give 0.
    EXPECT_LT(t->CompareBookmarks(cid, dee), 0);
    EXPECT_EQ(t->CompareBookmarks(dee, dee), 0);
    // Refresh keeps the current record, so Dee is still current afterwards.
    t->Refresh();
    EXPECT_EQ(Name(t.get()), QStringLiteral("Dee"));
    t->First();
    t->GotoBookmark(cid);
    EXPECT_EQ(Name(t.get()), QStringLiteral("Cid"));

    auto other = OpenTable();
    other->Next();
    other->Next();
    other->Delete(); // Cid goes; the delete leaves the cursor on the next record
    EXPECT_EQ(Name(other.get()), QStringLiteral("Dee"));
    // The delete made through the other cursor makes cid invalid from this cursor too, while dee
    // stays valid.
    EXPECT_FALSE(t->BookmarkValid(cid));
    EXPECT_TRUE(t->BookmarkValid(dee));
    t->First();
    try {
        t->GotoBookmark(cid);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), dekNotFound) << e.what();
        EXPECT_EQ(e.Component(), t.get());
    }
    TBookmark none;
    t->FreeBookmark(none); // harmless
    t->Insert();
    EXPECT_TRUE(t->GetBookmark().isEmpty());
    t->Cancel();
    auto empty = MakePeople({}, QStringLiteral("Empty"));
    EXPECT_TRUE(empty->GetBookmark().isEmpty());
}

TEST_P(DataSetOnEveryEngineTest, DisableControlsNestsAndSendsOneChange)
{
    auto t = MakePeople(Five);
    TDataSource source(nullptr);
    source.SetDataSet(t.get());
    CountingLink link;
    link.SetDataSource(&source);
    int dataChanges = 0;
    source.OnDataChange = [&](TObject*, TField*) { ++dataChanges; };

    // DisableControls nests, so links hear nothing until EnableControls has been called as many
    // times as DisableControls.
    t->DisableControls();
    t->DisableControls();
    t->Next();
    t->Last();
    t->EnableControls();
    EXPECT_EQ(link.changed + link.scrolled, 0);
    t->EnableControls();
    // The moves made while disabled come out as one notification, either a change or a scroll, and
    // the source's OnDataChange fires once.
    EXPECT_EQ(link.changed + link.scrolled, 1);
    EXPECT_EQ(dataChanges, 1);

    // Without disabling, each move is heard.
    t->First();
    t->Next();
    // Both moves are counted on top of the single notification sent by EnableControls.
    EXPECT_EQ(link.changed, 2);
    EXPECT_EQ(link.scrolled, 1);
}

TEST_P(DataSetOnEveryEngineTest, LinksHearStateFieldAndUpdateNotifications)
{
    auto t = MakePeople(Five);
    TDataSource source(nullptr);
    CountingLink link;
    // The link joins before the source has a dataset, so SetDataSet is what makes it active and
    // counts one ActiveChanged.
    link.SetDataSource(&source);
    source.SetDataSet(t.get());
    EXPECT_EQ(link.active, 1);
    EXPECT_TRUE(link.Active());

    TFieldDataLink fieldLink;
    int shown = 0, written = 0;
    fieldLink.OnDataChange = [&](TObject*) { ++shown; };
    fieldLink.OnUpdateData = [&](TObject*) {
        ++written;
        t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("FromControl"));
    };
    fieldLink.SetDataSource(&source);
    fieldLink.SetFieldName(QStringLiteral("Name"));
    ASSERT_NE(fieldLink.Field(), nullptr);
    // With AutoEdit on, Edit on the field link puts the dataset into edit and returns true.
    EXPECT_TRUE(fieldLink.Edit());
    fieldLink.Modified();
    // Modified marks the control's value as pending, so Post first calls OnUpdateData, which
    // writes FromControl into the field before the record is saved.
    t->Post(); // the control's pending change is written first
    EXPECT_EQ(written, 1);
    EXPECT_EQ(Name(t.get()), QStringLiteral("FromControl"));
    EXPECT_GE(link.updates, 1);

    // AutoEdit off: the link cannot start editing.
    source.SetAutoEdit(false);
    // Edit returns false both when the source's AutoEdit is off and when the field link is
    // read-only; neither starts an edit.
    EXPECT_FALSE(fieldLink.Edit());
    source.SetAutoEdit(true);
    fieldLink.SetReadOnly(true);
    EXPECT_FALSE(fieldLink.Edit());
    EXPECT_EQ(t->State(), dsBrowse);

    // Closing makes the link inactive and clears the field link's field to null.
    t->Close();
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(fieldLink.Field(), nullptr);
    EXPECT_GT(shown, 0);
}

TEST_P(DataSetOnEveryEngineTest, TheWindowHoldsWhatTheLinksShowNotTheTable)
{
    QStringList many;
    for (int i = 0; i < 50; ++i)
        many << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    auto t = MakePeople(many);
    TDataSource source(nullptr);
    source.SetDataSet(t.get());
    CountingLink grid;
    // A buffer count of 10 makes the dataset hold ten records at a time, not the whole table.
    grid.SetBufferCount(10);
    grid.SetDataSource(&source);
    t->First();
    EXPECT_EQ(t->BufferedRecords(), 10);
    EXPECT_EQ(grid.RecordCount(), 10);
    EXPECT_EQ(grid.ActiveRecord(), 0);
    // From P00, MoveBy(12) lands on P12, and the window scrolls so that P12 is its last row (9)
    // and the window holds P03 to P12.
    t->MoveBy(12);
    EXPECT_EQ(Name(t.get()), QStringLiteral("P12"));
    EXPECT_EQ(grid.ActiveRecord(), 9);
    // Reading another row of the window, then coming back.
    grid.SetActiveRecord(0);
    // Row 0 of that window is 12 - 9 = 3 records back, so making it active reads P03; setting row
    // 9 again returns to P12.
    EXPECT_EQ(Name(t.get()), QStringLiteral("P03"));
    grid.SetActiveRecord(9);
    // At the end the window still holds ten records with P49 on the last row, so Prior reads P48.
    t->Last();
    EXPECT_EQ(t->BufferedRecords(), 10);
    EXPECT_EQ(grid.ActiveRecord(), 9);
    t->Prior();
    EXPECT_EQ(Name(t.get()), QStringLiteral("P48"));
}

TEST_P(DataSetOnEveryEngineTest, IndexFieldNamesOrdersWithNullsFirstInBothDirections)
{
    auto t = MakePeople({"d", "b", "c", "a"});
    t->Insert();
    t->FieldByName(QStringLiteral("Age"))->SetAsInteger(1);
    // Only Age is set, so this record's Name is null, which gives the null case for the index
    // order below.
    t->Post(); // Name is null
    t->SetIndexFieldNames(QStringLiteral("Name"));
    QStringList forward, backward;
    // Eof is set only by a failed Next, as the first test shows, so the loop reads the last record
    // before it stops; the backward loop works the same way with Bof.
    for (t->First(); !t->Eof(); t->Next())
        forward << (t->FieldByName(QStringLiteral("Name"))->IsNull() ? QStringLiteral("<null>")
                                                                     : Name(t.get()));
    for (t->Last(); !t->Bof(); t->Prior())
        backward.prepend(t->FieldByName(QStringLiteral("Name"))->IsNull() ? QStringLiteral("<null>")
                                                                          : Name(t.get()));
    EXPECT_EQ(forward, (QStringList{"<null>", "a", "b", "c", "d"}));
    // The backward walk is prepended, so it equals forward only if descending is the exact reverse
    // of ascending, with the null record still at the low end.
    EXPECT_EQ(backward, forward);
    // Renaming moves the record to its new place and keeps it current.
    t->First();
    t->Next(); // a
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("e"));
    // Renaming a to e moves it past d in the Name order, while it stays the current record.
    t->Post();
    EXPECT_EQ(Name(t.get()), QStringLiteral("e"));
    t->Prior();
    EXPECT_EQ(Name(t.get()), QStringLiteral("d"));
}

TEST_P(DataSetOnEveryEngineTest, AnotherUsersChangeMakesThePostFailAndKeepsTheEdit)
{
    auto mine = MakePeople(Five);
    auto theirs = OpenTable();
    mine->Edit();
    mine->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Mine"));
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Theirs"));
    theirs->Post();
    try {
        // The other cursor changed the row after this cursor read it, so Post fails as dekConflict
        // and names this dataset as its component.
        mine->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), dekConflict) << e.what();
        EXPECT_EQ(e.Component(), mine.get());
    }
    // A failed Post keeps the edit and its value, so it can be retried or cancelled.
    EXPECT_EQ(mine->State(), dsEdit);
    EXPECT_EQ(Name(mine.get()), QStringLiteral("Mine"));
    auto check = OpenTable();
    EXPECT_EQ(Name(check.get()), QStringLiteral("Theirs"));

    // Deleting a record someone changed fails too; one that is gone as well.
    mine->Cancel();
    theirs->First();
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Age"))->SetAsInteger(5);
    theirs->Post();
    // Returns the kind of EDatabaseError the action throws, or dekGeneral when it throws nothing,
    // so a missing error fails the comparison.
    auto kindOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const EDatabaseError& e) {
            return e.Kind();
        }
        return dekGeneral;
    };
    EXPECT_EQ(kindOf([&] { mine->Delete(); }), dekConflict);
    // The refused delete leaves all five records in place.
    EXPECT_EQ(mine->RecordCount(), 5);
    // Refresh brings this cursor up to the changed age, so the next failure comes from the
    // deletion alone and not from that earlier change.
    mine->Refresh();
    theirs->Delete();
    EXPECT_EQ(kindOf([&] { mine->Delete(); }), dekRecordDeleted);
    EXPECT_EQ(kindOf([&] { mine->Edit(); }), dekRecordDeleted);
}

// Uses the plain fixture, whose Db() is the temporary folder, because it reaches the table's file
// directly with sqlite3.
TEST_F(DataSetTest, ALockedTableFailsWithinItsTimeout)
{
    auto t = MakePeople(Five);
    sqlite3* raw = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(dir.File(QStringLiteral("People.DB"))).constData(), &raw),
        SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock on the file and holds it until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
    try {
        // The fixture sets the lock timeout to 200 ms, so Post gives up with dekLocked instead of
        // waiting for the lock.
        t->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), dekLocked) << e.what();
    }
    EXPECT_EQ(t->State(), dsEdit);
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    // Once the lock is released, the edit kept by the failed Post can be posted as it is.
    t->Post();
    EXPECT_EQ(Name(t.get()), QStringLiteral("x"));
}

TEST_P(DataSetOnEveryEngineTest, EventsRunInOrder)
{
    auto t = MakePeople({"a", "b"});
    QStringList log;
    // Each handler appends its label to log, so the list records the order in which the events
    // fired.
    auto rec = [&](const char* what) { return [&log, what](TDataSet*) { log << what; }; };
    t->BeforeScroll = rec("BeforeScroll");
    t->AfterScroll = rec("AfterScroll");
    t->BeforeEdit = rec("BeforeEdit");
    t->AfterEdit = rec("AfterEdit");
    t->BeforePost = rec("BeforePost");
    t->AfterPost = rec("AfterPost");
    t->BeforeDelete = rec("BeforeDelete");
    t->AfterDelete = rec("AfterDelete");
    t->BeforeClose = rec("BeforeClose");
    t->AfterClose = rec("AfterClose");
    t->BeforeOpen = rec("BeforeOpen");
    t->AfterOpen = rec("AfterOpen");
    t->Next();
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("B"));
    t->Post();
    t->Delete();
    t->Close();
    t->Open();
    // Delete fires its scroll events between BeforeDelete and AfterDelete, Post fires none, and
    // Open ends with AfterScroll without a BeforeScroll.
    EXPECT_EQ(
        log, (QStringList{"BeforeScroll", "AfterScroll", "BeforeEdit", "AfterEdit", "BeforePost",
                          "AfterPost", "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll",
                          "BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen", "AfterScroll"}));
    // At the end, a move is refused before it starts.
    log.clear();
    // The log is cleared after Last so that only the events of the refused Next remain.
    t->Last();
    log.clear();
    t->Next();
    EXPECT_EQ(log, QStringList{"BeforeScroll"});
}

TEST_P(DataSetOnEveryEngineTest, CalculatedFieldsAreComputedForEveryBuffer)
{
    auto t = MakePeople({"a", "b", "c"});
    t->Close();
    // Persistent fields are made for Id, Name and Age only, so opening uses these fields instead
    // of every column.
    for (const char* name : {"Id", "Name", "Age"}) {
        TField* f = static_cast<TField*>(
            DefaultFieldClass(name == QLatin1String("Name") ? ftString : ftInteger)
                .Create(t.get()));
        f->SetFieldName(QString::fromLatin1(name));
        f->SetDataSet(t.get());
    }
    auto* calc = new TStringField(t.get());
    calc->SetFieldName(QStringLiteral("Label"));
    // The Label field is calculated, so its value comes from OnCalcFields and it cannot be
    // modified.
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(t.get());
    t->OnCalcFields = [](TDataSet* d) {
        d->FieldByName(QStringLiteral("Label"))
            ->SetAsString(d->FieldByName(QStringLiteral("Name"))->AsString() + QStringLiteral("!"));
    };
    t->Open();
    EXPECT_EQ(t->FieldCount(), 4); // persistent fields only: Rich is not among them
    EXPECT_EQ(calc->AsString(), QStringLiteral("a!"));
    EXPECT_FALSE(calc->CanModify());
    t->Next();
    EXPECT_EQ(calc->AsString(), QStringLiteral("b!"));
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("z"));
    // Setting Name during the edit recomputes Label for the buffer in edit, not just when the
    // cursor moves.
    EXPECT_EQ(calc->AsString(), QStringLiteral("z!"));
    t->Cancel();
}

TEST_P(DataSetOnEveryEngineTest, LocateRefusesKeysThatNameNoFieldOrDoNotMatchTheValues)
{
    auto t = MakePeople({"Ann", "Bob"});
    const struct
    {
        const char* fields;
        std::vector<Variant> values;
        TDatabaseErrorKind kind;
    } cases[] = {{";", {Variant(1)}, dekInvalidValue},
                 {"", {}, dekInvalidValue},
                 {"Name;Age", {Variant(QStringLiteral("Bob"))}, dekInvalidValue},
                 {"Name", {Variant(QStringLiteral("Bob")), Variant(21)}, dekInvalidValue},
                 {"Nobody", {Variant(1)}, dekNotFound}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        try {
            t->Locate(QString::fromLatin1(c.fields), c.values);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Kind(), c.kind) << e.Message().toStdString();
        }
        // After each refused Locate, Ann is still the current record.
        EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
    }
    EXPECT_TRUE(
        t->Locate(QStringLiteral(" Name ; Age "), {Variant(QStringLiteral("Bob")), Variant(21)}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Bob"));
}
