/*
 * Tests the coordinator that opens, re-reads and posts the datasets reached from forms and data
 * modules. Each test builds tables or queries on a fixture table of Ann, Bob and Cid and wires
 * them to components through TDataSource. It then drives OpenFormDataSets, InitVynApplication,
 * RefreshDataSet, CheckBrowseModeAll or a form close. Tags on datasets choose what opens and what
 * is re-read. ChangeElsewhere writes through a second table so that a re-read shows up in the
 * first record's name. VynApp's message counter holds re-reading back while a message is up.
 * Failures in automatic steps go to OnException and are logged under vyn.dataset.
 */
#include "dataset/VynDB.h"
#include "dataset/VynDBFuncs.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/StdCtrls.h"
#include "tests/db/DbFixture.h"
#include "tests/support/LogCapture.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QWidget>
#include <functional>
#include <vector>

using namespace vyn;
using namespace vyn::test;

namespace {

// Any component that publishes "DataSource" and "ListSource" takes part, as controls do.
class TSourceUser : public TComponent
{
    VYN_CLASS(TSourceUser, TComponent)
public:
    using TComponent::TComponent;
    TDataSource* DataSource() const { return m_source; }
    void SetDataSource(TDataSource* v) { m_source = v; }
    TDataSource* ListSource() const { return m_list; }
    void SetListSource(TDataSource* v) { m_list = v; }

private:
    TDataSource* m_source = nullptr;
    TDataSource* m_list = nullptr;
};

} // namespace

// Registers both getter and setter pairs as published properties. The static local builds the
// class info on the first call and returns the same object afterwards.
const TClassInfo& TSourceUser::StaticClassInfo()
{
    static const TClassInfo info =
        TClassBuilder<TSourceUser>("TSourceUser")
            .Property("DataSource", &TSourceUser::DataSource, &TSourceUser::SetDataSource)
            .Property("ListSource", &TSourceUser::ListSource, &TSourceUser::SetListSource)
            .Build();
    return info;
}

namespace {

class CoordinatorTest : public DbTest
{
protected:
    // The order matters. The database exists before the application, InitializeUnits runs once the
    // application is there, and the people table is filled and closed so that each test opens its
    // own datasets.
    void SetUp() override
    {
        DbTest::SetUp();
        app = std::make_unique<TApplication>();
        InitializeUnits();
        MakePeople({"Ann", "Bob", "Cid"})->Close();
        form = new TForm(app.get());
        form->SetTag(9);
    }
    void TearDown() override
    {
        // The application is reset first so that the form and data modules it owns, and their
        // datasets, go away before DbTest tears down the database.
        app.reset();
        DbTest::TearDown();
    }

    // The table is returned closed. Its owner frees it, so tests never delete it except where they
    // delete it on purpose.
    TTable* Table(TComponent* owner, const QString& name, int tag)
    {
        auto* t = new TTable(owner);
        t->SetName(name);
        t->SetTag(tag);
        t->SetDatabaseName(dir.Path());
        t->SetTableName(QStringLiteral("People"));
        return t;
    }
    // A component on the form that uses the dataset through a data source.
    TDataSource* Use(TDataSet* d, bool asList = false)
    {
        // The source and the user are both owned by the form, so they are found among its
        // components and freed with it.
        auto* s = new TDataSource(form);
        s->SetDataSet(d);
        auto* user = new TSourceUser(form);
        if (asList)
            user->SetListSource(s);
        else
            user->SetDataSource(s);
        // The source is returned so that a caller can hang a detail or a query's parameters on it.
        return s;
    }
    // Another user renames the first person; a dataset that re-reads sees it.
    void ChangeElsewhere(const QString& name)
    {
        // The second table is a separate dataset released at the end of this helper, so the posted
        // change is already stored when the caller reads again.
        auto other = OpenTable();
        other->Edit();
        other->FieldByName(QStringLiteral("Name"))->SetAsString(name);
        other->Post();
    }
    // This is the Name of the current record, which is the first person right after an open or
    // re-read.
    static QString First(TDataSet* d) { return d->FieldByName(QStringLiteral("Name"))->AsString(); }

    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
};

} // namespace

TEST_F(CoordinatorTest, TagCodesDecideWhatOpensAndWhatIsReRead)
{
    struct Case
    {
        int tag;
        bool active;
        bool editing;
        bool force;
        bool openAfter;
        bool reRead;
    } cases[] = {
        {85, false, false, false, false, false}, {85, false, false, true, true, false},
        {95, true, false, false, true, true},    {95, true, true, false, true, false},
        {-91, false, false, false, true, false}, {-91, true, false, false, true, false},
        {0, false, false, false, true, false},   {0, true, false, false, true, false},
        {0, true, false, true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("tag %1 active %2 editing %3 force %4")
                         .arg(c.tag)
                         .arg(c.active)
                         .arg(c.editing)
                         .arg(c.force)
                         .toStdString());
        // Every case adds its table to the same form, so each gets its own name: T0, T1 and so on.
        TTable* t = Table(form, QStringLiteral("T%1").arg(n++), c.tag);
        Use(t);
        if (c.active)
            t->Open();
        if (c.editing) {
            t->Edit();
            t->FieldByName(QStringLiteral("Age"))->SetAsInteger(77);
        }
        // n has already been incremented, so each case stores a different name, such as Changed1
        // for the first.
        ChangeElsewhere(QStringLiteral("Changed%1").arg(n));
        // The name is captured before the call, so a re-read shows up as a different first name.
        const QString before = c.active ? First(t) : QString();
        OpenFormDataSets(form, c.force);
        // The table reads as follows. Tag 85 opens only when forced. Tag 95 re-reads an open table
        // unless it is editing. Tag -91 opens but never re-reads. Tag 0 opens, and re-reads only
        // when forced.
        EXPECT_EQ(t->Active(), c.openAfter);
        // The editing case is left out of the re-read check, since its pending record must stay as
        // it is.
        if (c.active && !c.editing) {
            EXPECT_EQ(First(t) != before, c.reRead);
        }
        if (c.editing) {
            EXPECT_EQ(t->State(), dsEdit); // the pending change stays
            EXPECT_EQ(t->FieldByName(QStringLiteral("Age"))->AsInteger(), 77);
        }
        // Cancel drops the Age edit of the editing case before Close.
        if (c.editing)
            t->Cancel();
        t->Close();
    }
}

TEST_F(CoordinatorTest, DataModulesOpenTheirUnitsDigitNineDataSetsAtStartUp)
{
    auto* module = new TDataModule(app.get());
    TTable* nine = Table(module, QStringLiteral("Nine"), 9);
    TTable* nineteen = Table(module, QStringLiteral("Nineteen"), 19);
    TTable* minus = Table(module, QStringLiteral("Minus"), -91);
    TTable* zero = Table(module, QStringLiteral("Zero"), 0);
    TTable* broken = Table(module, QStringLiteral("Broken"), 9);
    broken->SetTableName(QStringLiteral("Missing"));
    // The data module was created before start-up, so this call is what reads its tables.
    InitVynApplication(true);
    EXPECT_TRUE(nine->Active());
    // The table with tag 19 opens along with the one tagged 9, while -91 and 0 stay closed.
    EXPECT_TRUE(nineteen->Active());
    EXPECT_FALSE(minus->Active());
    EXPECT_FALSE(zero->Active());
    EXPECT_FALSE(broken->Active()); // skipped silently
}

TEST_F(CoordinatorTest, TheWorkListPutsListAndLookupDataSetsFirstAndTakesEachOnce)
{
    QStringList opened;
    // AfterOpen on each table appends its name, so opened records the order in which the
    // coordinator opened them.
    auto log = [&](TDataSet* d) { opened << d->Name(); };
    TTable* a = Table(form, QStringLiteral("A"), 0);
    TTable* l = Table(form, QStringLiteral("L"), 0);
    TTable* b = Table(form, QStringLiteral("B"), 0);
    for (TTable* t : {a, l, b})
        t->AfterOpen = log;
    // A's lookup field uses L.
    for (const char* name : {"Id", "Name"}) {
        // Id is created as an auto-increment field and Name as a string field. Both are attached
        // to A as persistent fields owned by the form.
        auto* f = static_cast<TField*>(
            DefaultFieldClass(QLatin1String(name) == QLatin1String("Id") ? ftAutoInc : ftString)
                .Create(form));
        f->SetFieldName(QString::fromLatin1(name));
        f->SetDataSet(a);
    }
    // The lookup matches A's Id against L's Id and shows L's Name, which makes L a dataset A
    // depends on.
    auto* look = new TStringField(form);
    look->SetFieldName(QStringLiteral("Other"));
    look->SetFieldKind(fkLookup);
    look->SetLookupDataSet(l);
    look->SetKeyFields(QStringLiteral("Id"));
    look->SetLookupKeyFields(QStringLiteral("Id"));
    look->SetLookupResultField(QStringLiteral("Name"));
    look->SetDataSet(a);
    Use(a);
    Use(b, true);
    Use(a); // a second control on A
    OpenFormDataSets(form, false);
    // B is reached only as a list source and L only as A's lookup, so both come before A. A is
    // used by two controls but appears once.
    EXPECT_EQ(opened, (QStringList{"B", "L", "A"}));
    // A's first record has the same Id as L's Ann, so the lookup resolves to that name.
    EXPECT_EQ(look->AsString(), QStringLiteral("Ann"));
}

TEST_F(CoordinatorTest, ADetailOfAQueryFollowsItsMasterInsteadOfBeingReRead)
{
    // The same setup runs twice: once with a query as master and once with a table as master.
    for (bool masterIsQuery : {true, false}) {
        SCOPED_TRACE(masterIsQuery ? "query master" : "table master");
        TDataSet* master = nullptr;
        if (masterIsQuery) {
            auto* q = new TQuery(form);
            q->SetDatabaseName(dir.Path());
            q->SQL()->SetText(QStringLiteral("SELECT * FROM People"));
            master = q;
        } else {
            master = Table(form, QString(), 0);
        }
        master->SetTag(90);
        // The master's own source also links the detail below, so the master and detail follow
        // each other.
        TDataSource* masterSource = Use(master);
        TTable* detail = Table(form, QString(), 90);
        detail->SetIndexFieldNames(QStringLiteral("Id"));
        detail->SetMasterFields(QStringLiteral("Id"));
        detail->SetMasterSource(masterSource);
        Use(detail);
        master->Open();
        detail->Open();
        int detailRefreshes = 0;
        detail->AfterScroll = [&](TDataSet*) {};
        // The probe is a separate source on the detail. Its CountingLink counts the changed
        // notices the detail sends during OpenFormDataSets.
        TDataSource probe(nullptr);
        probe.SetDataSet(detail);
        CountingLink link;
        link.SetDataSource(&probe);
        const int before = link.changed;
        OpenFormDataSets(form, false);
        detailRefreshes = link.changed - before;
        // Behind a query master the detail is read exactly once, along with its master. Behind a
        // table master the test asks only for at least one refresh.
        if (masterIsQuery)
            EXPECT_EQ(detailRefreshes, 1) << "read again once, with its master";
        else
            EXPECT_GE(detailRefreshes, 1);
        // The link is detached before deleting, since the probe and the link are locals while the
        // detail is deleted here.
        link.SetDataSource(nullptr);
        delete detail;
        delete master;
    }
}

TEST_F(CoordinatorTest, AQueryWithAParameterSourceIsNotReReadByItself)
{
    TTable* people = Table(form, QStringLiteral("People"), 90);
    TDataSource* peopleSource = Use(people);
    auto* q = new TQuery(form);
    q->SetTag(90);
    q->SetDatabaseName(dir.Path());
    q->SQL()->SetText(QStringLiteral("SELECT * FROM People WHERE Id = :Id"));
    // The query's :Id parameter is filled from the current people record through this source.
    q->SetDataSource(peopleSource);
    Use(q);
    people->Open();
    q->Open();
    int closes = 0;
    // Counting closes shows how often the query was reopened during the coordinator's pass.
    q->BeforeClose = [&](TDataSet*) { ++closes; };
    OpenFormDataSets(form, false);
    EXPECT_EQ(closes, 1); // once, through its source; not again by itself
}

TEST_F(CoordinatorTest, TheMessageCounterHoldsReReadingBack)
{
    TTable* t = Table(form, QStringLiteral("Table1"), 95);
    Use(t);
    t->Open();
    int earlier = 0;
    // This handler is installed before start-up. The last check below shows that start-up replaced
    // it.
    Screen->OnActiveFormChange = [&](TObject*) { ++earlier; };
    InitVynApplication(false);
    form->Show();
    // Processing events lets the show and the activation finish before the data is changed
    // elsewhere.
    QCoreApplication::processEvents();

    ChangeElsewhere(QStringLiteral("Held"));
    QString seenWhenBack;
    {
        // The scripted driver answers the message box with OK. While the box is up the message
        // count is above zero, so reactivating the form behind it does not re-read.
        TScriptedModalDriver driver;
        driver.Then([](TCustomForm*) { return mrOk; });
        VynApp()->ShowMessage(QStringLiteral("Text 'x' not found"));
        EXPECT_EQ(driver.Shown().size(), 1);
    }
    // The form behind the box became active again while the count was still up.
    EXPECT_EQ(First(t), QStringLiteral("Ann"));
    EXPECT_EQ(VynApp()->MessageCount(), 0);
    EXPECT_EQ(earlier, 0); // the handler set before start-up no longer runs

    // Trace: two Begin calls make the count 2, and an activation does nothing. End makes it 1, and
    // an activation still does nothing. End makes it 0, and the extra End leaves it at 0. Only the
    // last activation re-reads and sees Held.
    VynApp()->BeginMessage();
    VynApp()->BeginMessage();
    VynApp()->ActiveFormChange(nullptr);
    VynApp()->EndMessage();
    VynApp()->ActiveFormChange(nullptr);
    EXPECT_EQ(First(t), QStringLiteral("Ann"));
    VynApp()->EndMessage();
    VynApp()->EndMessage(); // at 0 it stays 0
    EXPECT_EQ(VynApp()->MessageCount(), 0);
    VynApp()->ActiveFormChange(nullptr);
    EXPECT_EQ(First(t), QStringLiteral("Held"));
}

TEST_F(CoordinatorTest, PendingEditsArePostedBeforeTheDataModulesOwnOnDestroy)
{
    auto* module = new TDataModule(app.get());
    TTable* t = Table(module, QStringLiteral("Table1"), 0);
    t->Open();
    QString seen;
    TObject* sender = nullptr;
    module->OnDestroy = [&](TObject* s) {
        sender = s;
        auto other = OpenTable();
        seen = First(other.get());
    };
    // Start-up runs before the edit, so it is start-up that makes deleting the module post first.
    InitVynApplication(true);
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Posted"));
    // Deleting the module posts the pending edit before its OnDestroy runs. That is why the
    // handler's fresh table reads Posted and receives the module as sender.
    delete module;
    EXPECT_EQ(seen, QStringLiteral("Posted"));
    EXPECT_EQ(sender, module);
}

TEST_F(CoordinatorTest, AFailedPostAtTheEndIsShownAndTheOthersStillRun)
{
    auto* module = new TDataModule(app.get());
    TTable* bad = Table(module, QStringLiteral("Bad"), 0);
    TTable* good = Table(module, QStringLiteral("Good"), 0);
    bad->Open();
    good->Open();
    // Every post of bad throws, so CheckBrowseModeAll has to report the error and carry on with
    // good.
    bad->BeforePost = [](TDataSet*) { throw EDatabaseError(QStringLiteral("disk full")); };
    bad->Edit();
    bad->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
    // Last moves good onto Cid, so the two tables edit different records.
    good->Last();
    good->Edit();
    good->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Saved"));
    QStringList shown;
    app->OnException = [&](TObject*, const Exception& e) { shown << e.Message(); };
    VynApp()->CheckBrowseModeAll();
    // The shown message is prefixed with the dataset's name.
    EXPECT_EQ(shown, QStringList{"Bad: disk full"});
    EXPECT_EQ(bad->State(), dsEdit);
    EXPECT_EQ(good->State(), dsBrowse);
    auto other = OpenTable();
    other->Last();
    // Reading the last record through a fresh table proves good's edit was stored.
    EXPECT_EQ(First(other.get()), QStringLiteral("Saved"));
}

// The error shown for a failed post is the dataset's: it keeps what the cause said of itself, so
// a handler can still tell a conflict from a full disk and log the engine's own code.
TEST_F(CoordinatorTest, AFailedPostAtTheEndKeepsTheKindOfItsCause)
{
    auto* module = new TDataModule(app.get());
    TTable* bad = Table(module, QStringLiteral("Bad"), 0);
    bad->Open();
    struct Case
    {
        const char* what;
        std::function<void()> cause;
        TDatabaseErrorKind kind;
        const char* nativeCode;
        const char* message;
    } cases[] = {
        {"an engine's error",
         [] {
             // The engine error carries its own kind, a native code and the engine's text. The
             // dataset keeps the kind and the code but shows its own short message.
             throw EDatabaseError(QStringLiteral("disk full"), dekReadOnly, nullptr,
                                  QStringLiteral("13"), QStringLiteral("database or disk is full"));
         },
         dekReadOnly, "13", "Bad: disk full"},
        {"the dataset's own",
         [bad] { DatabaseError(dekRequired, QStringLiteral("Name is needed"), bad); }, dekRequired,
         "", "Bad: Name is needed"},
        {"no database error", [] { throw EConvertError(QStringLiteral("not a number")); },
         dekGeneral, "", "Bad: not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // c is captured by reference. BeforePost runs within this same iteration, during
        // CheckBrowseModeAll.
        bad->BeforePost = [&c](TDataSet*) { c.cause(); };
        bad->Edit();
        bad->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
        // EDatabaseError is copied into the vector, so the shown error can be checked after the
        // handler has returned.
        std::vector<EDatabaseError> shown;
        app->OnException = [&](TObject*, const Exception& e) {
            if (auto* db = dynamic_cast<const EDatabaseError*>(&e))
                shown.push_back(*db);
        };
        VynApp()->CheckBrowseModeAll();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Message(), QString::fromUtf8(c.message));
        // A non-database cause, such as the EConvertError case, is shown with the dekGeneral kind
        // and an empty native code.
        EXPECT_EQ(shown[0].Kind(), c.kind);
        EXPECT_EQ(shown[0].NativeCode(), QString::fromUtf8(c.nativeCode));
        // The component is bad in every case, including the engine error that was thrown with a
        // null component.
        EXPECT_EQ(shown[0].Component(), bad);
        EXPECT_EQ(bad->State(), dsEdit);
        bad->BeforePost = nullptr;
        // Cancel returns bad to browse, so the next case's Edit starts from a clean record.
        bad->Cancel();
    }

    // A real one: another user changed the record since it was read.
    bad->Edit();
    // bad is already editing Ann when the second table stores Anne. bad's post then finds the
    // record changed since it was read, which is reported as dekConflict.
    auto other = OpenTable();
    other->Edit();
    other->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Anne"));
    other->Post();
    bad->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Annie"));
    std::vector<TDatabaseErrorKind> kinds;
    app->OnException = [&](TObject*, const Exception& e) {
        if (auto* db = dynamic_cast<const EDatabaseError*>(&e))
            kinds.push_back(db->Kind());
    };
    VynApp()->CheckBrowseModeAll();
    EXPECT_EQ(kinds, std::vector<TDatabaseErrorKind>{dekConflict});
    bad->Cancel();
}

TEST_F(CoordinatorTest, RefreshDataSetOnQueries)
{
    auto* q = new TQuery(form);
    q->SetDatabaseName(dir.Path());
    q->SQL()->SetText(QStringLiteral("SELECT * FROM People ORDER BY Name"));
    q->Open();
    // The query is ordered by name (Ann, Bob, Cid), so one Next lands on Bob.
    q->Next(); // Bob
    TDataSource source(nullptr);
    source.SetDataSet(q);
    CountingLink link;
    link.SetDataSource(&source);
    auto other = OpenTable();
    other->Next();
    // The second table is in stored order, so its second record is Bob as well. Bob is deleted
    // under the open query.
    other->Delete(); // Bob goes
    // All four link counters are summed, so any notice of any kind counts.
    auto heard = [&] { return link.changed + link.active + link.layout + link.scrolled; };
    const int before = heard();
    RefreshDataSet(q);
    EXPECT_EQ(First(q), QStringLiteral("Cid")); // a neighbour, no "Record not found"
    EXPECT_EQ(heard() - before, 1);             // one change for the close and the open

    // A pending edit is posted first; a failing one raises and stays.
    q->Close();
    // A live result is requested so that edits made through the query can be posted.
    q->SetRequestLive(true);
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Annie"));
    // The pending edit is posted before the reopen, and the refresh comes back on the same record,
    // now Annie.
    RefreshDataSet(q);
    EXPECT_EQ(First(q), QStringLiteral("Annie"));
    q->BeforePost = [](TDataSet*) { throw EDatabaseError(QStringLiteral("refused")); };
    q->Edit();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Lost?"));
    // A post that fails raises out of RefreshDataSet, leaving the query open and in edit with its
    // value.
    EXPECT_THROW(RefreshDataSet(q), EDatabaseError);
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(First(q), QStringLiteral("Lost?"));
    q->BeforePost = nullptr;
    q->Cancel();

    // An empty query reopens on nothing.
    q->SQL()->SetText(QStringLiteral("SELECT * FROM People WHERE 0"));
    q->Open();
    RefreshDataSet(q);
    EXPECT_TRUE(q->Active() && q->IsEmpty());

    // No bookmark: nothing happens, no scroll events.
    int scrolls = 0;
    q->BeforeScroll = [&](TDataSet*) { ++scrolls; };
    // An empty TBookmark causes no move, so the scroll handler never runs.
    RestoreBookmark(q, TBookmark());
    EXPECT_EQ(scrolls, 0);
    // Null arguments are accepted and do nothing.
    RefreshDataSet(nullptr);
    OpenFormDataSets(nullptr, false);
    // The link is detached from the source before both locals go out of scope.
    link.SetDataSource(nullptr);
}

TEST_F(CoordinatorTest, WithoutAScreenItSaysSoAndStillOpensTheMainFormsDataSets)
{
    TForm* main = nullptr;
    // CreateForm makes the first form the application's main form, which is the form this test
    // relies on.
    app->CreateForm(main);
    ASSERT_EQ(app->MainForm(), main);
    TTable* t = Table(main, QStringLiteral("Table1"), 99);
    auto* source = new TDataSource(main);
    source->SetDataSet(t);
    (new TSourceUser(main))->SetDataSource(source);
    TScreen* saved = Screen;
    // With Screen null, start-up cannot look over the forms. It shows a message, and the scripted
    // driver collects the message from the box's labels.
    Screen = nullptr; // as before the screen exists
    QString message;
    {
        TScriptedModalDriver driver;
        driver.Then([&](TCustomForm* f) {
            for (int i = 0; i < f->ComponentCount(); ++i)
                if (auto* label = dynamic_cast<TLabel*>(f->Components(i)))
                    message += label->Caption();
            return mrOk;
        });
        InitVynApplication(true);
    }
    // Screen is restored so that the teardown and later tests find it again.
    Screen = saved;
    EXPECT_EQ(message, QStringLiteral("Screen dont initialize"));
    // Even without a screen, the main form's datasets are opened.
    EXPECT_TRUE(t->Active());
}

TEST_F(CoordinatorTest, AFormAskedToClosePostsTheEditsOfTheDataSetsItsComponentsUse)
{
    TTable* edited = Table(form, QStringLiteral("Edited"), 0);
    TTable* listed = Table(form, QStringLiteral("Listed"), 0);
    TTable* inserted = Table(form, QStringLiteral("Inserted"), 0);
    TTable* unused = Table(form, QStringLiteral("Unused"), 0); // no component reaches it
    Use(edited);
    Use(listed, true);
    Use(inserted);
    bool appAllows = true, formAllows = true;
    QStringList asked;
    // This handler is installed on Screen before start-up. The recorded order shows it is asked
    // after the form's own handler, and only when the form's handler agrees.
    Screen->OnCloseQuery = [&](TObject*, bool& CanClose) {
        asked << QStringLiteral("app's");
        CanClose = appAllows;
    };
    InitVynApplication(false);
    InitVynApplication(false); // a second start-up does not ask twice
    form->OnCloseQuery = [&](TObject*, bool& CanClose) {
        asked << QStringLiteral("form's");
        CanClose = formAllows;
    };
    // Each table is opened only if it is not already open, so calling this helper does not reopen
    // anything.
    auto editAll = [&] {
        for (TTable* t : {edited, listed, inserted, unused})
            if (!t->Active())
                t->Open();
        // Each on a record of its own: Ann, Bob, a new one, Cid.
        edited->Edit();
        edited->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ann posted"));
        listed->Next();
        listed->Edit();
        listed->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bob posted"));
        inserted->Insert();
        unused->Last();
        unused->Edit();
        unused->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Cid kept"));
    };
    // Names are read through a fresh table, so only what was stored is returned, not pending
    // edits.
    auto stored = [&] {
        QStringList names;
        auto other = OpenTable();
        for (other->First(); !other->Eof(); other->Next())
            names << First(other.get());
        return names;
    };
    form->Show();
    editAll();

    // Either handler that says no keeps the form open and the edits pending, untouched.
    for (bool app : {false, true}) {
        appAllows = app;
        formAllows = !app;
        asked.clear();
        form->Close();
        EXPECT_EQ(asked, app ? QStringList{"form's"} : QStringList({"form's", "app's"}));
        EXPECT_TRUE(form->Widget()->isVisible());
        EXPECT_EQ(edited->State(), dsEdit);
        EXPECT_EQ(inserted->State(), dsInsert);
        EXPECT_EQ(stored(), (QStringList{"Ann", "Bob", "Cid"}));
    }

    // Allowed: the close box posts what was changed, drops the empty insert and leaves the
    // dataset no component uses alone.
    appAllows = formAllows = true;
    // Closing the widget directly takes the same path as the close box.
    form->Widget()->close();
    EXPECT_FALSE(form->Widget()->isVisible());
    EXPECT_EQ(edited->State(), dsBrowse);
    EXPECT_EQ(listed->State(), dsBrowse);
    EXPECT_EQ(inserted->State(), dsBrowse);
    EXPECT_EQ(unused->State(), dsEdit);
    // Only three names are stored: the empty insert was dropped and Cid's edit stayed pending on
    // unused.
    EXPECT_EQ(stored(), (QStringList{"Ann posted", "Bob posted", "Cid"}));
    // unused still holds its edit, so it is cancelled here.
    unused->Cancel();
}

TEST_F(CoordinatorTest, APostThatFailsOnCloseIsShownAndKeepsTheFormAndTheEdit)
{
    TTable* t = Table(form, QStringLiteral("Table1"), 0);
    Use(t);
    InitVynApplication(false);
    t->Open();
    form->Show();
    QStringList shown;
    int countWhileShown = -1;
    app->OnException = [&](TObject*, const Exception& e) {
        shown << e.Message();
        // The message count is recorded while the error is being shown, to prove the box counted
        // as a message.
        countWhileShown = VynApp()->MessageCount();
    };
    t->BeforePost = [](TDataSet*) { throw EDatabaseError(QStringLiteral("Table1: disk full")); };
    t->Edit();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Kept"));
    // The post fails during the close, so the error is shown, the form stays open and the edit
    // remains.
    form->Widget()->close();
    EXPECT_EQ(shown, QStringList{"Table1: disk full"});
    EXPECT_EQ(countWhileShown, 1); // shown as a library message: no re-reading behind it
    EXPECT_EQ(VynApp()->MessageCount(), 0);
    EXPECT_TRUE(form->Widget()->isVisible());
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(First(t), QStringLiteral("Kept"));

    // Mended, the next close posts and closes.
    t->BeforePost = nullptr;
    // With BeforePost cleared, the same close now posts Kept and hides the form without showing a
    // second message.
    form->Close();
    EXPECT_FALSE(form->Widget()->isVisible());
    EXPECT_EQ(First(OpenTable().get()), QStringLiteral("Kept"));
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(CoordinatorTest, WhatTheAutomaticStepsDropIsLoggedUnderVynDataSet)
{
    auto* module = new TDataModule(app.get());
    // The module's tables tagged 9 are opened at start-up. Missing points at a table that does not
    // exist, and Fine is the one that still opens after it.
    TTable* missing = Table(module, QStringLiteral("Missing"), 9);
    missing->SetTableName(QStringLiteral("Nowhere.DB"));
    TTable* fine = Table(module, QStringLiteral("Fine"), 9);
    auto* q = new TQuery(form);
    q->SetName(QStringLiteral("Query1"));
    q->SetDatabaseName(dir.Path());
    // The SQL has two lines, and the expected warning quotes only the first.
    q->SQL()->SetText(QStringLiteral("SELECT NoSuchColumn\nFROM People"));
    Use(q);
    LogCapture log;
    // Start-up tries the module's tables, and the form pass then tries the query. Each failed open
    // adds one warning.
    InitVynApplication(true);
    OpenFormDataSets(form, false);
    EXPECT_TRUE(fine->Active()); // the next item still ran
    EXPECT_FALSE(missing->Active());
    EXPECT_FALSE(q->Active());
    const QStringList warnings = log.Texts(QStringLiteral("vyn.dataset"));
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    // The dataset, what it reads and the reason.
    EXPECT_TRUE(
        warnings[0].startsWith(QStringLiteral("Missing (table \"Nowhere.DB\" in \"") + dir.Path()))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("not opened: ")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Nowhere")));
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("Query1 (query \"SELECT NoSuchColumn\" in")))
        << warnings[1].toStdString();
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("NoSuchColumn"), Qt::CaseInsensitive));

    // A pending edit that fails to post as the data module goes: shown and logged too.
    fine->BeforePost = [](TDataSet*) { throw EDatabaseError(QStringLiteral("Fine: disk full")); };
    fine->Edit();
    fine->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x"));
    app->OnException = [](TObject*, const Exception&) {};
    // The post failure is shown through the empty handler and also logged with the dataset's
    // description.
    VynApp()->CheckBrowseModeAll();
    EXPECT_TRUE(log.Texts(QStringLiteral("vyn.dataset"))
                    .last()
                    .startsWith(QStringLiteral("Fine (table \"People\"")));
    EXPECT_TRUE(log.Texts(QStringLiteral("vyn.dataset"))
                    .last()
                    .endsWith(QStringLiteral("pending edit not posted: disk full")));
    fine->BeforePost = nullptr;
    fine->Cancel();

    // Silenced by the usual logging rules.
    QLoggingCategory::setFilterRules(QStringLiteral("vyn.dataset.warning=false"));
    auto restore = Finally([] { QLoggingCategory::setFilterRules(QString()); });
    const size_t before = log.Entries().size();
    // The query still fails to open here, yet no new log entry appears.
    OpenFormDataSets(form, false);
    EXPECT_EQ(log.Entries().size(), before);
}
