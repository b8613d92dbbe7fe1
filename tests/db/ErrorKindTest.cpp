/*
 * Checks that errors raised by the data layer carry a specific kind rather than the catch-all,
 * along with the expected message text. A small Catch helper runs an action and copies the kind,
 * message and component of any EDatabaseError into a Raised record, so cases can be listed in a
 * table and checked in one loop. The first test walks a list of refusals against one People table,
 * a query and the session. The second checks that DatabaseError re-raises an engine's error with
 * the component's name put in front and the kind, native code and native text unchanged, both
 * directly and through a post that collides with another dataset's change.
 */
#include "tests/db/DbFixture.h"

#include "platform/core/ScopeGuard.h"

#include <functional>

using namespace vyn;
using namespace vyn::test;

namespace {

using ErrorKindTest = DbTest;

// Snapshot of what an action raised; when nothing was thrown, raised stays false and the other
// fields keep these defaults, so callers assert raised before reading the rest.
struct Raised
{
    bool raised = false;
    TDatabaseErrorKind kind = dekGeneral;
    QString message;
    const TComponent* component = nullptr;
};

// Catches EDatabaseError only; any other exception passes through to the test, and a normal return
// yields a default Raised.
Raised Catch(const std::function<void()>& action)
{
    Raised r;
    try {
        action();
    } catch (const EDatabaseError& e) {
        r = {true, e.Kind(), e.Message(), e.Component()};
    }
    return r;
}

} // namespace

// What code branches on is the kind, so each error the data layer raises of its own says which
// sort of fault it is, and none is left as the catch-all.
TEST_F(ErrorKindTest, EachRefusalOfTheDataLayerNamesItsKind)
{
    // The table needs a name because the master-source refusal below puts People1 in front of its
    // message.
    auto t = MakePeople({"Ann", "Bob"});
    t->SetName(QStringLiteral("People1"));
    // source wraps t itself, so making it t's master source is the self-reference refused below;
    // querySource does the same for q.
    TDataSource source(nullptr);
    source.SetDataSet(t.get());
    TQuery q(nullptr);
    TDataSource querySource(nullptr);
    querySource.SetDataSet(&q);
    TBlobField blob(nullptr);
    // A parameter whose value holds a line break, which AddAlias refuses for alias 'Two'.
    TStringList badParams;
    badParams.Add(QStringLiteral("PATH=a\nb"));
    struct Case
    {
        const char* what;
        std::function<void()> action;
        TDatabaseErrorKind kind;
        // Matched as a substring of the raised message, so it may be only the distinguishing part
        // of the full text.
        const char* message;
    } cases[] = {
        {"field def without a name",
         [&] {
             TFieldDefs d;
             d.Add(QString(), ftInteger);
         },
         dekInvalidValue, "A field needs a name"},
        {"field def twice",
         [&] {
             TFieldDefs d;
             d.Add(QStringLiteral("A"), ftInteger);
             // The two names differ only in case and still count as duplicates; the message quotes
             // the second spelling, 'a'.
             d.Add(QStringLiteral("a"), ftInteger);
         },
         dekInvalidValue, "Duplicate field name 'a'"},
        {"string def without a size",
         [&] {
             TFieldDefs d;
             d.Add(QStringLiteral("S"), ftString);
         },
         dekInvalidValue, "String field 'S' needs a size"},
        {"integer out of range",
         [&] {
             // Edit leaves t in edit state after the refusal; the loop's Cancel returns it to
             // browse before the next case.
             t->Edit();
             t->FieldByName(QStringLiteral("Age"))->SetAsInteger(40000);
         },
         dekInvalidValue, "40000 is not a valid value for field 'Age'"},
        {"a field looking itself up",
         [&] { t->FieldByName(QStringLiteral("Name"))->SetLookupDataSet(t.get()); },
         dekInvalidValue, "cannot look itself up in its own dataset"},
        {"a blob of a plain type", [&] { blob.SetBlobType(ftString); }, dekInvalidValue,
         "is not a blob type"},
        {"a field class for no type", [&] { DefaultFieldClass(ftUnknown); }, dekInvalidValue,
         "is not supported"},
        {"a table its own master", [&] { t->SetMasterSource(&source); }, dekInvalidValue,
         "People1: A table cannot be its own master"},
        {"a query its own parameter source", [&] { q.SetDataSource(&querySource); },
         dekInvalidValue, "A query cannot take its parameters from itself"},
        {"an alias without a name", [&] { Session->AddAlias(QString(), QString(), nullptr); },
         dekInvalidValue, "Invalid alias name ''"},
        {"an alias name with brackets",
         [&] { Session->AddAlias(QStringLiteral("A[1]"), QString(), nullptr); }, dekInvalidValue,
         "Invalid alias name 'A[1]'"},
        {"an alias parameter over two lines",
         [&] { Session->AddAlias(QStringLiteral("Two"), QString(), &badParams); }, dekInvalidValue,
         "Invalid parameter for alias 'Two'"},
        {"an alias with no store to go to",
         [&] {
             // With every configuration mode cleared, AddAlias has no store for the alias, which
             // is reported as a state fault rather than a bad value.
             Session->SetConfigMode({});
             // The guard puts the three modes back when the lambda ends, whether AddAlias throws
             // or not, so later cases and tests see the session unchanged.
             auto restore = Finally([] {
                 Session->SetConfigMode({cfmVirtual, cfmPersistent, cfmSession});
             });
             Session->AddAlias(QStringLiteral("Nowhere"), QString(), nullptr);
         },
         dekState, "No configuration mode to add alias 'Nowhere' to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Raised r = Catch(c.action);
        // An assert rather than an expect: the cases share t and the session, so the test stops at
        // the first action that raised nothing.
        ASSERT_TRUE(r.raised);
        EXPECT_EQ(r.kind, c.kind) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << r.message.toStdString();
        // Any case that left t editing, such as the Age one, is cancelled so every case starts
        // from browse state.
        if (t->State() != dsBrowse)
            t->Cancel();
    }
    // The refused AddAlias must not have registered 'Nowhere', even though the modes were restored
    // afterwards.
    EXPECT_FALSE(Session->IsAlias(QStringLiteral("Nowhere")));
}

// A dataset passes on an engine's error as its own: the message names it, and the kind and the
// engine's own code and text stay as the engine gave them.
TEST_F(ErrorKindTest, AnErrorPassedOnKeepsKindAndEngineCode)
{
    // Orders is the name DatabaseError puts in front of the message when this component is passed.
    TTable named(nullptr);
    named.SetName(QStringLiteral("Orders"));
    const EDatabaseError cause(QStringLiteral("the disk is full"), dekReadOnly, nullptr,
                               QStringLiteral("13"), QStringLiteral("database or disk is full"));
    // Once with a named component and once with none; with none, the message stays the cause's
    // text without a prefix and Component is null.
    for (const TComponent* component :
         {static_cast<const TComponent*>(&named), static_cast<const TComponent*>(nullptr)}) {
        try {
            DatabaseError(cause, component);
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), component ? QStringLiteral("Orders: the disk is full")
                                             : QStringLiteral("the disk is full"));
            EXPECT_EQ(e.Kind(), dekReadOnly);
            EXPECT_EQ(e.Component(), component);
            EXPECT_EQ(e.NativeCode(), QStringLiteral("13"));
            EXPECT_EQ(e.NativeText(), QStringLiteral("database or disk is full"));
        }
    }

    // Through a post: another user changed the record meanwhile.
    auto t = MakePeople({"Ann"});
    t->SetName(QStringLiteral("People1"));
    // other is a second dataset over the same People table; it posts its change first, so t's
    // later post finds the record changed under it.
    auto other = OpenTable();
    t->Edit();
    other->Edit();
    other->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Anne"));
    other->Post();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Annie"));
    const Raised r = Catch([&] { t->Post(); });
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.kind, dekConflict);
    // The conflict is reported against t, the dataset whose post failed, and its name prefixes the
    // message.
    EXPECT_EQ(r.component, t.get());
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("People1: "))) << r.message.toStdString();
    // A failed post keeps t in edit state with its change pending; Cancel then discards it.
    EXPECT_EQ(t->State(), dsEdit);
    t->Cancel();
}
