/*
 * Tests SQL queries against table files and, where a test is parameterised, against the server
 * engine too (OnServer tells which runs). The tests cover parameter binding and parsing, live
 * results that post back to one table, master-detail and lookup links, bookmarks across reopening,
 * large results walked both ways, lock messages and a failed open. QueryFixture gives three
 * helpers over either DbTest or BothEngines. Query builds an unopened TQuery named Query1 on the
 * fixture's database, MakeOrders creates and fills an Orders table, and Column walks a dataset
 * from its first record to collect one field as text. Most tests first build People with
 * MakePeople and close it, then read it through queries.
 */
#include "tests/db/DbFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <sqlite3.h>

using namespace vyn;
using namespace vyn::test;

namespace {

// Templated on the base fixture so the same helpers serve single-engine tests (DbTest) and tests
// run once per engine (BothEngines). The using-declarations are needed because names from a
// dependent base class are not found by unqualified lookup inside a template.
template <class Base> class QueryFixture : public Base
{
protected:
    using Base::Db;
    using Base::dir;

    // The query comes back unopened with only its SQL set, so a test can set parameters, a data
    // source or RequestLive before Open. Its name, Query1, is the prefix that error messages
    // carry, as the missing-parameter test expects.
    std::unique_ptr<TQuery> Query(const QString& sql)
    {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetName(QStringLiteral("Query1"));
        q->SetDatabaseName(Db());
        q->SQL()->SetText(sql);
        return q;
    }

    // Orders: Id auto-increment, PersonId integer, Item string(20).
    std::unique_ptr<TTable> MakeOrders(const std::vector<std::pair<int, QString>>& rows)
    {
        // Each pair is (PersonId, Item). Id is never set and is left to the auto-increment field.
        // An empty vector gives an empty table, which the large-result tests then fill with SQL.
        auto t = std::make_unique<TTable>(nullptr);
        t->SetDatabaseName(Db());
        t->SetTableName(QStringLiteral("Orders"));
        t->FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
        t->FieldDefs().Add(QStringLiteral("PersonId"), ftInteger);
        t->FieldDefs().Add(QStringLiteral("Item"), ftString, 20);
        t->CreateTable();
        t->Open();
        for (const auto& [person, item] : rows) {
            t->Append();
            t->FieldByName(QStringLiteral("PersonId"))->SetAsInteger(person);
            t->FieldByName(QStringLiteral("Item"))->SetAsString(item);
            t->Post();
        }
        return t;
    }

    // Walks from First to Eof and leaves the dataset at Eof, so a caller that needs a position
    // afterwards must move again.
    static QStringList Column(TDataSet* d, const QString& field)
    {
        QStringList out;
        for (d->First(); !d->Eof(); d->Next())
            out << d->FieldByName(field)->AsString();
        return out;
    }
};

using QueryTest = QueryFixture<DbTest>;
using QueryOnBothTest = QueryFixture<BothEngines>;
// Every QueryOnBothTest test runs once per engine; QueryTest tests run on DbTest's engine alone.
VYN_ON_BOTH_ENGINES(QueryOnBothTest);

} // namespace

TEST_P(QueryOnBothTest, ParametersAreBoundAndTablesNamedByFile)
{
    MakePeople({"Ann", "Bob", "Cid", "Dee"})->Close();
    // Each spelling (bare name, with the .DB file extension, quoted file name, lower case) must
    // reach the same People file.
    for (const char* from : {"People", "People.DB", "\"People.DB\"", "people"}) {
        SCOPED_TRACE(from);
        auto q = Query(
            QStringLiteral("SELECT Name, Age FROM %1\nWHERE Age >= :MinAge ORDER BY Name DESC")
                .arg(QLatin1String(from)));
        // The parameter is listed once. It is then bound as minage for :MinAge, so lookup by name
        // ignores case.
        ASSERT_EQ(q->ParamCount(), 1);
        q->ParamByName(QStringLiteral("minage")).SetAsInteger(21);
        q->Open();
        // By the expected list, Ann's age is below 21 and the other three are not; they come back
        // in descending name order.
        EXPECT_EQ(Column(q.get(), QStringLiteral("Name")), (QStringList{"Dee", "Cid", "Bob"}));
        EXPECT_EQ(q->RecordCount(), 3);
        // Without RequestLive a query is read-only: CanModify is false and Edit raises.
        EXPECT_FALSE(q->CanModify());
        EXPECT_THROW(q->Edit(), EDatabaseError);
    }
    // A value that looks like SQL stays a value.
    auto q = Query(QStringLiteral("SELECT * FROM People WHERE Name = :N"));
    // The quotes and OR are bound as one string value, so no name equals it and the result is
    // empty.
    q->ParamByName(QStringLiteral("N")).SetAsString(QStringLiteral("x' OR '1'='1"));
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
}

TEST_F(QueryTest, BadStatementsAndMissingParametersRaiseClearly)
{
    MakePeople({"Ann"})->Close();
    // The newline splits the statement so the check can show that the message quotes its first
    // line but not the WHERE on the second.
    auto bad = Query(QStringLiteral("SELECT Nope FROM People\nWHERE 1"));
    try {
        bad->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no such column: Nope"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("SELECT Nope FROM People"))) << e.what();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("WHERE"))) << e.what();
    }
    // A failed open leaves the query inactive.
    EXPECT_FALSE(bad->Active());
    auto missing = Query(QStringLiteral("SELECT * FROM People WHERE Age = :Age"));
    try {
        missing->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        // An unset parameter raises before anything runs, and the message begins with the
        // component's name.
        EXPECT_EQ(e.Message(), QStringLiteral("Query1: No value for parameter 'Age'"));
    }
    auto update = Query(QStringLiteral("UPDATE People SET Age = :Age"));
    update->ParamByName(QStringLiteral("Age")).SetAsInteger(50);
    // ExecSQL returns the number of rows changed; People holds one record here, so the update
    // touches exactly that one.
    EXPECT_EQ(update->ExecSQL(), 1);
    auto check = OpenTable();
    EXPECT_EQ(check->FieldByName(QStringLiteral("Age"))->AsInteger(), 50);
}

TEST_P(QueryOnBothTest, AParameterSourceFeedsTheQueryAndReopensItWhenItMoves)
{
    auto people = MakePeople({"Ann", "Bob"});
    MakeOrders({{1, "pen"}, {1, "ink"}, {2, "cup"}})->Close();
    TDataSource source(nullptr);
    source.SetDataSet(people.get());
    auto q = Query(QStringLiteral("SELECT Item FROM Orders WHERE PersonId = :Id ORDER BY Item"));
    q->SetDataSource(&source);
    // The DataSource setting is read back through the property getter by name, so it is reachable
    // as a published property too.
    EXPECT_EQ(GetObjectProp(q.get(), QStringLiteral("DataSource")), &source);
    // :Id has no value of its own, so it takes the same-named field of the source's current
    // record, Ann's Id, giving her two orders in Item order.
    q->Open();
    EXPECT_EQ(Column(q.get(), QStringLiteral("Item")), (QStringList{"ink", "pen"}));
    // Moving the master re-runs the query, which stays active and now shows Bob's one order.
    people->Next();
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(Column(q.get(), QStringLiteral("Item")), (QStringList{"cup"}));
    // A value given explicitly wins over the source.
    q->Close();
    // An explicit value wins: with :Id set to 1 the query shows Ann's two orders, though the
    // source now stands on Bob.
    q->ParamByName(QStringLiteral("Id")).SetAsInteger(1);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
}

TEST_P(QueryOnBothTest, ALiveQueryPostsBackToItsTable)
{
    MakePeople({"Ann", "Bob", "Cid"})->Close();
    // Age * 2 AS Double is computed and p is an alias; the query can still be live because it
    // reads a single table.
    auto q = Query(QStringLiteral(
        "SELECT Id, Name, Age * 2 AS Double FROM People p WHERE Age > 20 ORDER BY Name DESC"));
    q->SetRequestLive(true);
    q->Open();
    ASSERT_TRUE(q->CanModify());
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Cid"));
    // Id is the auto-increment key and cannot be changed through the query.
    EXPECT_FALSE(q->FieldByName(QStringLiteral("Id"))->CanModify());
    q->Edit();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Cyd"));
    q->Post();
    // The posted name shows in the query without reopening, and People read afresh has Cyd as its
    // last record.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Cyd"));
    auto people = OpenTable();
    people->Last();
    EXPECT_EQ(Name(people.get()), QStringLiteral("Cyd"));

    // Another user's change makes the live post fail and keeps the edit.
    q->Edit();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Mine"));
    people->Edit();
    people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Theirs"));
    people->Post();
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();

    q->Next();
    // Deleting through the live query removes a record from People, leaving 2 of 3.
    q->Delete();
    EXPECT_EQ(people->RecordCount(), 2);

    // A join is never live.
    MakeOrders({{1, "pen"}})->Close();
    // With two tables in FROM, the request for a live result is not refused: Open succeeds, but
    // CanModify is false.
    auto join = Query(
        QStringLiteral("SELECT p.Name, o.Item FROM People p JOIN Orders o ON o.PersonId = p.Id"));
    join->SetRequestLive(true);
    join->Open();
    EXPECT_FALSE(join->CanModify());
}

TEST_P(QueryOnBothTest, ReopeningAndReturningToABookmarkFindsTheSameRecord)
{
    MakePeople({"Ann", "Bob", "Cid", "Dee"})->Close();
    // Both a plain query and a grouped one, whose rows have no single source record, are checked.
    for (const char* sql : {"SELECT * FROM People ORDER BY Name",
                            "SELECT Name, count(*) AS N FROM People GROUP BY Name ORDER BY Name"}) {
        SCOPED_TRACE(sql);
        auto q = Query(QString::fromLatin1(sql));
        q->Open();
        q->Next();
        q->Next();
        TBookmark cid = q->GetBookmark();
        q->Close();
        // Someone adds a record that sorts before it.
        auto people = OpenTable();
        people->Append();
        people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Abe"));
        people->Post();
        // Abe now sorts first and moves every position down by one, yet the bookmark still finds
        // Cid; so it does not record a position.
        q->Open();
        q->GotoBookmark(cid);
        EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Cid"));
        // Abe is deleted again so the next case starts from the same four people.
        people->Last();
        people->Delete();
    }
}

TEST_P(QueryOnBothTest, MasterDetailFollowsTheMaster)
{
    auto people = MakePeople({"Ann", "Bob", "Cid"});
    MakeOrders({{1, "pen"}, {2, "cup"}, {1, "ink"}})->Close();
    TDataSource master(nullptr);
    master.SetDataSet(people.get());
    TTable orders(nullptr);
    orders.SetDatabaseName(Db());
    orders.SetTableName(QStringLiteral("Orders"));
    // With index order PersonId and MasterFields Id, the detail shows only orders whose PersonId
    // equals the master's current Id.
    orders.SetIndexFieldNames(QStringLiteral("PersonId"));
    orders.SetMasterFields(QStringLiteral("Id"));
    orders.SetMasterSource(&master);
    EXPECT_EQ(GetObjectProp(&orders, QStringLiteral("MasterSource")), &master);
    orders.Open();
    EXPECT_EQ(Column(&orders, QStringLiteral("Item")), (QStringList{"pen", "ink"}));
    people->Next();
    EXPECT_EQ(Column(&orders, QStringLiteral("Item")), (QStringList{"cup"}));
    people->Next();
    EXPECT_TRUE(orders.IsEmpty());
    // Insert in the detail fills PersonId from the master's Id (3 for Cid), so the new order
    // belongs to the master shown.
    orders.Insert();
    EXPECT_EQ(orders.FieldByName(QStringLiteral("PersonId"))->AsInteger(), 3);
    orders.FieldByName(QStringLiteral("Item"))->SetAsString(QStringLiteral("mug"));
    orders.Post();
    // Moving the master away and back re-reads the detail, which now holds the inserted mug.
    people->First();
    people->Last();
    EXPECT_EQ(Column(&orders, QStringLiteral("Item")), (QStringList{"mug"}));
}

TEST_P(QueryOnBothTest, LookupFieldsShowAndFollowTheirDataSet)
{
    auto people = MakePeople({"Ann", "Bob"});
    MakeOrders({{2, "cup"}, {1, "pen"}, {7, "lost"}})->Close();
    TComponent form(nullptr);
    auto* orders = new TTable(&form);
    orders->SetDatabaseName(Db());
    orders->SetTableName(QStringLiteral("Orders"));
    // Fields are created for the table before Open, all owned by form like the table itself; the
    // lookup field below is added alongside them.
    for (const char* name : {"Id", "PersonId", "Item"}) {
        TField* f = static_cast<TField*>(
            DefaultFieldClass(QLatin1String(name) == QLatin1String("Item") ? ftString : ftInteger)
                .Create(&form));
        f->SetFieldName(QString::fromLatin1(name));
        f->SetDataSet(orders);
    }
    // Who looks up each order's PersonId among People's Id and shows that person's Name.
    auto* who = new TStringField(&form);
    who->SetFieldName(QStringLiteral("Who"));
    who->SetFieldKind(fkLookup);
    who->SetLookupDataSet(people.get());
    who->SetKeyFields(QStringLiteral("PersonId"));
    who->SetLookupKeyFields(QStringLiteral("Id"));
    who->SetLookupResultField(QStringLiteral("Name"));
    who->SetDataSet(orders);
    orders->Open();
    // Orders are walked in stored order: PersonId 2, 1 and then 7; 7 matches no person, so it
    // shows an empty string.
    EXPECT_EQ(Column(orders, QStringLiteral("Who")), (QStringList{"Bob", "Ann", ""}));
    // A lookup field cannot be edited.
    EXPECT_FALSE(who->CanModify());
    orders->First();
    // The lookup dataset changes: the shown text follows.
    people->First();
    people->Next();
    people->Edit();
    people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Robert"));
    people->Post();
    EXPECT_EQ(who->AsString(), QStringLiteral("Robert"));
    // Destroying the lookup dataset clears the field's reference to it, so the field keeps no
    // pointer to a dead object.
    delete people.release(); // the lookup dataset goes; the field lets go of it
    EXPECT_EQ(who->LookupDataSet(), nullptr);
}

TEST_P(QueryOnBothTest, ResyncWithoutExactSettlesOnANeighbour)
{
    auto t = MakePeople({"Ann", "Bob", "Cid"});
    struct Case
    {
        // Expected outcomes: with Bob gone the record after him (Cid) is taken, with Bob and Cid
        // gone the one before (Ann), and with all gone the buffers are empty.
        QStringList deleteNames; // deleted by another connection
        const char* expected;    // "" for empty buffers
    } cases[] = {{{"Bob"}, "Cid"}, {{"Bob", "Cid"}, "Ann"}, {{"Ann", "Bob", "Cid"}, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh table each case, because the case before deleted records from it.
        t = MakePeople({"Ann", "Bob", "Cid"});
        t->Next(); // Bob
        TBookmark bob = t->GetBookmark();
        auto other = OpenTable();
        // Another connection deletes the listed names. Delete leaves the next record current, so
        // the loop advances only when it kept the record.
        for (other->First(); !other->Eof();)
            if (c.deleteNames.contains(Name(other.get())))
                other->Delete();
            else
                other->Next();
        TDataSource source(nullptr);
        source.SetDataSet(t.get());
        CountingLink link;
        link.SetDataSource(&source);
        int scrolls = 0;
        t->AfterScroll = [&](TDataSet*) { ++scrolls; };
        // A bookmark jump is spelled out step by step. The jump lands on a record that is gone,
        // and Resync is given rmCenter without rmExact, so it settles on a neighbour instead of
        // raising. The scroll events around the jump fire exactly once.
        TDataSetAccess::DoBeforeScroll(t.get());
        TDataSetAccess::InternalGotoBookmark(t.get(), bob);
        TDataSetAccess::Resync(t.get(), {rmCenter});
        TDataSetAccess::DoAfterScroll(t.get());
        EXPECT_EQ(scrolls, 1);
        // The data link hears of the change at least once.
        EXPECT_GE(link.changed, 1);
        if (*c.expected) {
            EXPECT_EQ(Name(t.get()), QString::fromLatin1(c.expected));
        } else {
            EXPECT_TRUE(t->IsEmpty());
            EXPECT_TRUE(t->Bof() && t->Eof());
        }
        EXPECT_THROW(t->GotoBookmark(bob), EDatabaseError); // exact: "Record not found"
    }
}

// A detail whose master is a query: reading the master again reads the detail again, even when
// the master's key values are the same (what the detail shows is not left stale).
TEST_P(QueryOnBothTest, ADetailIsReadAgainWithItsMaster)
{
    MakePeople({"Ann", "Bob"})->Close();
    auto writer = MakeOrders({{1, "pen"}});
    auto people = Query(QStringLiteral("SELECT Id, Name FROM People ORDER BY Id"));
    people->Open();
    TDataSource master(nullptr);
    master.SetDataSet(people.get());
    TTable orders(nullptr);
    orders.SetDatabaseName(Db());
    orders.SetTableName(QStringLiteral("Orders"));
    orders.SetIndexFieldNames(QStringLiteral("PersonId"));
    orders.SetMasterFields(QStringLiteral("Id"));
    orders.SetMasterSource(&master);
    orders.Open();
    TField* item = orders.FieldByName(QStringLiteral("Item"));
    EXPECT_EQ(item->AsString(), QStringLiteral("pen"));
    writer->First();
    writer->Edit();
    writer->FieldByName(QStringLiteral("Item"))->SetAsString(QStringLiteral("ink"));
    writer->Post();
    // Refresh re-reads the master; although Ann's Id is still 1, the detail is read again and
    // shows ink.
    people->Refresh();
    EXPECT_EQ(item->AsString(), QStringLiteral("ink"));
    writer->Edit();
    writer->FieldByName(QStringLiteral("Item"))->SetAsString(QStringLiteral("cup"));
    writer->Post();
    // Closing and reopening the master re-reads the detail as well.
    people->Close();
    people->Open();
    EXPECT_EQ(item->AsString(), QStringLiteral("cup"));
}

// Table files named like words of the language or like the main schema leave other queries
// alone; named where a table stands, they are still reached.
TEST_F(QueryTest, TablesNamedLikeKeywordsDoNotCaptureTheQuery)
{
    MakePeople({"Bob", "Ann"})->Close();
    // Each keyword-named table gets one record, x, beside the two-person People table.
    for (const char* name : {"Order", "Where", "Main", "Select", "By", "Count"})
        MakePeople({"x"}, QString::fromLatin1(name))->Close();
    // The first five statements never name those tables and must not be diverted to them.
    // main.sqlite_master must stay the engine's main schema, whose catalog the expected result
    // needs to be empty. The last four name the tables where a table stands: quoted, bare, with
    // .DB and with an alias.
    const struct
    {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"SELECT Name FROM People ORDER BY Name", {"Ann", "Bob"}},
        {"SELECT Name FROM People WHERE Name > 'A' ORDER BY Name DESC", {"Bob", "Ann"}},
        {"SELECT p.Name FROM People p WHERE p.Name = 'Ann'", {"Ann"}},
        {"SELECT Name FROM People WHERE (SELECT count(*) FROM main.sqlite_master) = 0 "
         "ORDER BY Name",
         {"Ann", "Bob"}},
        {"SELECT count(*) AS Name FROM People", {"2"}},
        {"SELECT Name FROM \"Order\"", {"x"}},
        {"SELECT Name FROM Count", {"x"}},
        {"SELECT Name FROM Order.DB", {"x"}},
        {"SELECT o.Name FROM Where o", {"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = Query(QString::fromLatin1(c.sql));
        q->Open();
        EXPECT_EQ(Column(q.get(), QStringLiteral("Name")), c.names);
    }
}

// Tables named like keywords work on both engines in every form a statement names them.
TEST_P(QueryOnBothTest, TablesNamedLikeKeywordsWorkInEveryQueryForm)
{
    // One record each, named after its table.
    for (const char* name : {"Order", "Select", "Group", "Table", "Where", "Null", "Values"})
        MakePeople({QString::fromLatin1(name).toLower()}, QString::fromLatin1(name))->Close();
    // ":Name" takes a name, ":Age" an age.
    auto give = [](TQuery& q, const QString& name, int age) {
        // Binds every listed parameter: Name as text and any other (only Age occurs) as an
        // integer, so each statement gets all it asks for.
        for (int i = 0; i < q.ParamCount(); ++i) {
            TParam& p = q.Params(i);
            if (p.Name == QLatin1String("Name"))
                p.SetAsString(name);
            else
                p.SetAsInteger(age);
        }
    };
    const struct
    {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM Order", {"order"}},
        {"SELECT Name FROM Order.DB", {"order"}},
        {"SELECT Name FROM \"Order\"", {"order"}},
        {"SELECT COUNT(*) AS Name FROM Select", {"1"}},
        {"SELECT Group.Name FROM Group", {"group"}},
        {"SELECT Name FROM Table WHERE Name = :Name", {"table"}},
        {"SELECT Name FROM Where WHERE Age = :Age", {"where"}},
        {"SELECT Name FROM Null ORDER BY Name", {"null"}},
        {"SELECT v.Name FROM Values AS v", {"values"}},
        {"SELECT o.Name FROM Order o JOIN Select s ON s.Id = o.Id", {"order"}},
        {"SELECT s.Name FROM Order.DB o, Select.DB s WHERE s.Id = o.Id AND o.Name = 'order'",
         {"select"}},
        {"SELECT g.Name FROM Group g, Table t WHERE t.Id = g.Id ORDER BY g.Name", {"group"}},
        {"SELECT Name FROM Values WHERE Name IN (SELECT w.Name FROM Where w) OR Age = :Age",
         {"values"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = Query(QString::fromLatin1(c.sql));
        give(*q, QStringLiteral("table"), 20);
        // A raise is reported as a test failure instead of escaping, so the remaining statements
        // still run.
        try {
            q->Open();
            EXPECT_EQ(Column(q.get(), QStringLiteral("Name")), c.names);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Statements that change them.
    const char* changes[] = {
        "INSERT INTO Order (Name, Age) VALUES (:Name, :Age)",
        "UPDATE Select SET Age = :Age WHERE Name = 'select'",
        "DELETE FROM Null WHERE Age = 20",
        "INSERT INTO Values (Name) SELECT Name FROM Group",
    };
    for (const char* sql : changes) {
        SCOPED_TRACE(sql);
        auto q = Query(QString::fromLatin1(sql));
        give(*q, QStringLiteral("more"), 40);
        try {
            // Each change touches exactly one row.
            EXPECT_EQ(q->ExecSQL(), 1);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Order gained the inserted record aged 40.
    auto check = Query(QStringLiteral("SELECT Name FROM Order WHERE Age = 40"));
    check->Open();
    EXPECT_EQ(Column(check.get(), QStringLiteral("Name")), QStringList{"more"});
    // Null's one record had age 20, as the Where case shows, so the delete empties it.
    check = Query(QStringLiteral("SELECT COUNT(*) AS N FROM Null"));
    check->Open();
    EXPECT_EQ(check->FieldByName(QStringLiteral("N"))->AsInteger(), 0);
    // Values now holds the name copied from Group beside its own.
    check = Query(QStringLiteral("SELECT Name FROM Values ORDER BY Name"));
    check->Open();
    EXPECT_EQ(Column(check.get(), QStringLiteral("Name")), (QStringList{"group", "values"}));
    // A live query over one of them writes back to it.
    auto live = Query(QStringLiteral("SELECT * FROM Where"));
    live->SetRequestLive(true);
    live->Open();
    ASSERT_TRUE(live->CanModify());
    // The edit targets the first record of Where, its only one.
    live->Edit();
    live->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("here"));
    live->Post();
    EXPECT_EQ(Name(OpenTable(QStringLiteral("Where")).get()), QStringLiteral("here"));
}

TEST_P(QueryOnBothTest, CommentsAndStringsDoNotUpsetParameters)
{
    MakePeople({"Ann", "Bob", "Cid"})->Close();
    struct Case
    {
        QString sql;
        QStringList params; // as the query lists them
        QStringList names;
    };
    // The cases are: a quote inside a block comment; a parameter inside a line comment and inside
    // a string literal; a doubled quote inside a string; and a name used twice, which is listed
    // once and bound once.
    std::vector<Case> cases{
        {"SELECT Name FROM People WHERE Name = :a /* it's */ OR Name = :b ORDER BY Name",
         {"a", "b"},
         {"Ann", "Cid"}},
        {"SELECT Name FROM People -- it's :a\nWHERE Name = :b OR Name = ':a'", {"b"}, {"Cid"}},
        {"SELECT Name /* :a */ FROM People WHERE Name IN (:b, 'it''s :a') "
         "-- ? and :a",
         {"b"},
         {"Cid"}},
        {"SELECT Name FROM People WHERE Name = :a OR Name = :a -- twice", {"a"}, {"Ann"}},
    };
    // Server-only syntax that must not be taken for parameters: nested comments, dollar quotes, ::
    // casts and E'' escapes.
    if (OnServer()) {
        // The server's own: nested comments, dollar quotes, casts, escapes.
        cases.push_back({"SELECT Name FROM People WHERE /* a /* it's */ :a */ Name = :b::text "
                         "OR Name = $$it's :a$$ OR Name = E'\\':a'",
                         {"a", "b"},
                         {"Cid"}});
        // With a tagged dollar quote the expected list is empty, so the listing check is skipped
        // and only the result is compared.
        cases.push_back(
            {"SELECT Name FROM People WHERE Name = $q$:a$q$ OR Name = :b", {}, {"Cid"}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        auto q = Query(c.sql);
        QStringList listed;
        for (int i = 0; i < q->ParamCount(); ++i)
            listed << q->Params(i).Name;
        // The query lists its parameters as files read them; the server binds what it reads.
        if (!c.params.isEmpty()) {
            EXPECT_EQ(listed, c.params);
        }
        // Only parameters the query found are bound: a to Ann and b to Cid.
        if (q->FindParam(QStringLiteral("a")))
            q->ParamByName(QStringLiteral("a")).SetAsString(QStringLiteral("Ann"));
        if (q->FindParam(QStringLiteral("b")))
            q->ParamByName(QStringLiteral("b")).SetAsString(QStringLiteral("Cid"));
        try {
            q->Open();
            EXPECT_EQ(Column(q.get(), QStringLiteral("Name")), c.names);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// A statement that waits in vain for another user's lock names the tables it reaches, not itself.
TEST_P(QueryOnBothTest, ALockedTableOfAQueryIsNamedInTheMessage)
{
    MakePeople({"Ann"})->Close();
    MakeOrders({{1, "pen"}})->Close();
    // A short lock wait makes each blocked statement fail quickly instead of hanging.
    SetLockTimeoutMs(50);
    // Another user holds both tables.
    std::vector<sqlite3*> files;
    TDatabase other(nullptr);
    auto onOther = [&](const char* sql) {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Other"));
        q.SQL()->SetText(QString::fromLatin1(sql));
        q.ExecSQL();
    };
    // On the server, another session opens a transaction and locks both tables until it rolls
    // back.
    if (OnServer()) {
        other.SetDatabaseName(QStringLiteral("Other"));
        other.SetAliasName(QStringLiteral("PgTest"));
        onOther("BEGIN");
        onOther("LOCK TABLE People, Orders IN ACCESS EXCLUSIVE MODE");
    } else {
        // On files each table is its own database file; an exclusive transaction on each one holds
        // it until that handle is closed.
        for (const char* file : {"People.DB", "Orders.DB"}) {
            files.push_back(nullptr);
            ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.File(QLatin1String(file))).constData(),
                                   &files.back()),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(files.back(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
    }
    const struct
    {
        const char* sql;
        bool exec;
        const char* says;
    } cases[] = {
        {"SELECT Name FROM People\nWHERE Age > :A", false, "Table 'People' is locked"},
        {"UPDATE People SET Age = :A", true, "Table 'People' is locked"},
        // Files are found locked one by one, the server's tables together.
        {"SELECT p.Name FROM People p JOIN Orders o ON o.PersonId = p.Id WHERE o.Id > :A", false,
         OnServer() ? "One of the tables 'People', 'Orders' is locked"
                    : "Table 'People' is locked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = Query(QString::fromLatin1(c.sql));
        q->ParamByName(QStringLiteral("A")).SetAsInteger(1);
        try {
            // ExecSQL's row count is cast to void so both arms of the conditional have the same
            // type as Open.
            c.exec ? void(q->ExecSQL()) : q->Open();
            ADD_FAILURE() << "not locked";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Kind(), dekLocked) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.says))) << e.what();
            // The message must not quote the statement's own text.
            EXPECT_FALSE(e.Message().contains(QLatin1String(c.exec ? "UPDATE" : "SELECT")))
                << e.what();
        }
    }
    // Releasing the locks lets the same kind of update go through on the one person.
    if (OnServer())
        onOther("ROLLBACK");
    for (sqlite3* f : files)
        sqlite3_close(f);
    auto q = Query(QStringLiteral("UPDATE People SET Age = 1"));
    EXPECT_EQ(q->ExecSQL(), 1);
}

// A result is read from its statement as it is walked: the walk, the counts and the bookmarks of
// a result larger than one read-ahead are those of the whole result, for simple, distinct,
// grouped and joined queries alike.
TEST_F(QueryTest, LargeResultsWalkCountAndKeepBookmarks)
{
    // People gets 300 rows named P000 to P149, each name twice. Orders gets 200 rows, so PersonId
    // runs 1 to 100 twice and every order joins one person.
    MakePeople({})->Close();
    MakeOrders({})->Close();
    Query(QStringLiteral(
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
              "INSERT INTO People (Name, Age) SELECT printf('P%03d', i % 150), 20 FROM n"))
        ->ExecSQL();
    Query(QStringLiteral(
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
              "INSERT INTO Orders (PersonId, Item) SELECT i % 100 + 1, 'item' FROM n"))
        ->ExecSQL();
    struct Case
    {
        const char* sql;
        int count;
    };
    for (const Case& c :
         {Case{"SELECT * FROM People", 300}, Case{"SELECT DISTINCT Name FROM People", 150},
          Case{"SELECT Name, count(*) AS N FROM People GROUP BY Name", 150},
          Case{"SELECT p.Name, o.Item FROM People p JOIN Orders o ON o.PersonId = p.Id", 200}}) {
        SCOPED_TRACE(c.sql);
        auto q = Query(QString::fromLatin1(c.sql));
        q->Open();
        // A bookmark taken before the rest of the result was read.
        q->MoveBy(100);
        const TBookmark mark = q->GetBookmark();
        const QString atMark = q->Fields(0)->AsString();
        // Column walks forward to the end, reading the rest of the result after the bookmark was
        // taken.
        const QStringList forward = Column(q.get(), QStringLiteral("Name"));
        EXPECT_EQ(forward.size(), c.count);
        QStringList backward;
        for (q->Last(); !q->Bof(); q->Prior())
            backward.prepend(q->FieldByName(QStringLiteral("Name"))->AsString());
        EXPECT_EQ(backward, forward);
        EXPECT_EQ(q->RecordCount(), c.count);
        q->GotoBookmark(mark);
        EXPECT_EQ(q->Fields(0)->AsString(), atMark);
        EXPECT_EQ(q->RecNo(), 101);
        // Run again: the bookmark finds the same record.
        q->Close();
        // The statement runs again from scratch, and the bookmark is still expected to find the
        // same record.
        q->Open();
        q->GotoBookmark(mark);
        EXPECT_EQ(q->Fields(0)->AsString(), atMark);
    }
}

// An open result in the middle of its walk holds its tables' read lock; this program's own
// writes to those tables go through at once and the result walks on unchanged.
TEST_F(QueryTest, AnOpenResultDoesNotBlockThisProgramsWrites)
{
    MakePeople({})->Close();
    // 200 people named N0 to N199, all aged 20.
    Query(QStringLiteral(
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) "
              "INSERT INTO People (Name, Age) SELECT 'N' || i, 20 FROM n"))
        ->ExecSQL();
    auto people = OpenTable();
    // A long lock wait means a blocked write would show up as time taken instead of an error; the
    // 1500 ms bound below tells a wait from none.
    SetLockTimeoutMs(3000);
    auto q = Query(QStringLiteral("SELECT Name FROM People ORDER BY Id"));
    // q is left open in the middle of its walk, on N1.
    q->Open();
    q->Next();
    auto live = Query(QStringLiteral("SELECT * FROM People"));
    live->SetRequestLive(true);
    live->Open();
    QElapsedTimer took;
    took.start();
    people->Edit();
    people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
    people->Post();
    people->Append();
    people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("added"));
    people->Post();
    // The live query edits its second record.
    live->Next();
    live->Edit();
    live->FieldByName(QStringLiteral("Age"))->SetAsInteger(99);
    live->Post();
    EXPECT_LT(took.elapsed(), 1500);
    // The result is what the query saw when it ran.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("N1"));
    EXPECT_EQ(q->RecordCount(), 200);
    q->Last();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("N199"));
    auto check = OpenTable();
    // The append makes 201 records, and the second record carries the live query's age of 99.
    EXPECT_EQ(check->RecordCount(), 201);
    check->Next();
    EXPECT_EQ(check->FieldByName(QStringLiteral("Age"))->AsInteger(), 99);
}

// A result larger than what a walk keeps of it: forwards past that, back beyond it (while the
// statement still runs, and after it has ended), to the end and back. Records, positions, counts
// and bookmarks stay right, with and without a source record to know a row by.
TEST_P(QueryOnBothTest, AWalkThatTurnsBackPastWhatItKeptSeesTheSameRecords)
{
    MakePeople({})->Close();
    // 2000 people, P0 to P1999, each aged by its number; in Age order, record n is P(n-1) aged
    // n-1, as at() checks.
    Query(QStringLiteral("INSERT INTO People (Name, Age) WITH RECURSIVE n(i) AS (SELECT 0 UNION "
                         "ALL SELECT i + 1 FROM n WHERE i < 1999) SELECT 'P' || i, i FROM n"))
        ->ExecSQL();
    for (const char* sql : {"SELECT * FROM People ORDER BY Age",
                            "SELECT DISTINCT Age, Name FROM People ORDER BY Age"}) {
        SCOPED_TRACE(sql);
        auto q = Query(QString::fromLatin1(sql));
        auto at = [&](int recNo) {
            EXPECT_EQ(q->FieldByName(QStringLiteral("Age"))->AsInteger(), recNo - 1);
            EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(),
                      QStringLiteral("P%1").arg(recNo - 1));
            EXPECT_EQ(q->RecNo(), recNo);
        };
        q->Open();
        EXPECT_EQ(q->RecordCount(), 2000);
        // The walk goes 1499 forward to record 1500, then 1200 back to 300, then five more back to
        // 295.
        q->MoveBy(1499);
        at(1500);
        const TBookmark mark = q->GetBookmark();
        q->MoveBy(-1200);
        at(300);
        for (int i = 0; i < 5; ++i)
            q->Prior();
        at(295);
        q->GotoBookmark(mark);
        at(1500);
        q->Last();
        at(2000);
        q->Next();
        EXPECT_TRUE(q->Eof());
        q->First();
        at(1);
        // A full walk forward and then back must see every age in order, ending the count at 2000
        // and then at 0.
        int walked = 0;
        for (; !q->Eof(); q->Next())
            EXPECT_EQ(q->FieldByName(QStringLiteral("Age"))->AsInteger(), walked++);
        EXPECT_EQ(walked, 2000);
        for (q->Last(); !q->Bof(); q->Prior())
            EXPECT_EQ(q->FieldByName(QStringLiteral("Age"))->AsInteger(), --walked);
        EXPECT_EQ(walked, 0);

        // Run to its end first, then back past what was kept.
        q->Close();
        q->Open();
        q->Last();
        at(2000);
        q->MoveBy(-1500);
        at(500);
        EXPECT_EQ(q->RecordCount(), 2000);
        q->GotoBookmark(mark);
        at(1500);
    }
}

TEST_P(QueryOnBothTest, AFailedOpenLeavesTheQueryClosed)
{
    MakePeople({"Ann"})->Close();
    // The first row raises (an integer overflow) only when the engine computes it.
    auto q = Query(QStringLiteral("SELECT Name, abs(-9223372036854775807 - 1) AS X FROM People"));
    QStringList log;
    auto rec = [&](const char* what) { return [&log, what](TDataSet*) { log << what; }; };
    q->BeforeOpen = rec("BeforeOpen");
    q->AfterOpen = rec("AfterOpen");
    q->AfterScroll = rec("AfterScroll");
    q->BeforeClose = rec("BeforeClose");
    q->AfterClose = rec("AfterClose");
    std::vector<TDataSetState> states; // outlives the source, which tells of its end too
    TDataSource source(nullptr);
    source.SetDataSet(q.get());
    // Records the state at each change the source reports, including the one at the source's end.
    source.OnStateChange = [&](TObject*) { states.push_back(q->State()); };
    EXPECT_THROW(q->Open(), EDatabaseError);
    // Only BeforeOpen fired: no AfterOpen, no scroll and no close events for an open that never
    // finished.
    EXPECT_EQ(log, QStringList{"BeforeOpen"});
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->State(), dsInactive);
    EXPECT_FALSE(q->CanModify());
    // Whoever heard of the browse state heard of its end too.
    if (!states.empty()) {
        EXPECT_EQ(states.back(), dsInactive);
    }
    // Mended, the same query opens.
    q->SQL()->SetText(QStringLiteral("SELECT Name FROM People"));
    // With valid SQL the same component opens normally on Ann.
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
}
