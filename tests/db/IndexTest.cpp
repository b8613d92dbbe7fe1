// Indexes: what a table keeps, the orders they serve and how the engine walks them, unique keys,
// old files without indexes, and the counts a dataset keeps between changes.

#include "platform/db/sqlite/Connection.h"
#include "tests/db/DbFixture.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace vyn::test {
namespace {

struct Row
{
    int id;
    int grp;
    std::optional<QString> name;
};

// Records every statement handed out, with the engine's plan for it, while it lives.
class PlanWatch
{
public:
    PlanWatch()
    {
        sqlite::Connection::SetPrepareHook([this](sqlite3* db, const QString& sql) {
            statements << sql;
            if (!sql.startsWith(QLatin1String("SELECT")))
                return;
            sqlite3_stmt* st = nullptr;
            const QByteArray q = "EXPLAIN QUERY PLAN " + sql.toUtf8();
            if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) == SQLITE_OK) {
                QString plan;
                while (sqlite3_step(st) == SQLITE_ROW)
                    plan += QString::fromUtf8(
                                reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) +
                            QLatin1Char('|');
                plans << plan;
            }
            sqlite3_finalize(st);
        });
    }
    ~PlanWatch() { sqlite::Connection::SetPrepareHook({}); }
    int Count(const QString& part) const { return int(statements.filter(part).size()); }

    QStringList statements, plans;
};

class IndexTest : public BothEngines
{
protected:
    // 150 records in 3 groups; names repeat in mixed case, some are null.
    std::unique_ptr<TTable> MakeRows(const TIndexDefs& indexes = TIndexDefs())
    {
        auto t = std::make_unique<TTable>(nullptr);
        t->SetDatabaseName(Db());
        t->SetTableName(QStringLiteral("Rows"));
        t->FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
        t->FieldDefs().Add(QStringLiteral("Grp"), ftInteger);
        t->FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        t->IndexDefs()->Assign(indexes);
        t->CreateTable();
        t->Open();
        const QStringList names{QStringLiteral("beta"),  QStringLiteral("Alpha"),
                                QStringLiteral("alpha"), QStringLiteral("Gamma"),
                                QStringLiteral("BETA"),  QStringLiteral("delta"),
                                QStringLiteral("Zulu")};
        for (int i = 1; i <= 150; ++i) {
            Row r{i, (i * 7) % 3, std::nullopt};
            if (i % 11 != 0)
                r.name = names[(i * 5) % names.size()] + QString::number(i % 4);
            t->Append();
            t->FieldByName(QStringLiteral("Grp"))->SetAsInteger(r.grp);
            if (r.name)
                t->FieldByName(QStringLiteral("Name"))->SetAsString(*r.name);
            t->Post();
            rows.push_back(r);
        }
        t->First();
        return t;
    }

    // The ids in the order the fields give (nulls first, ASCII case folded for :N), then by id.
    std::vector<int> Expected(const TOrder& order, int onlyGrp = -1) const
    {
        std::vector<Row> v;
        for (const Row& r : rows)
            if (onlyGrp < 0 || r.grp == onlyGrp)
                v.push_back(r);
        auto cmp = [&](const Row& a, const Row& b) {
            for (const TOrderField& f : order) {
                int c = 0;
                if (f.Name == QLatin1String("Grp")) {
                    c = a.grp < b.grp ? -1 : (a.grp > b.grp ? 1 : 0);
                } else if (a.name.has_value() != b.name.has_value()) {
                    c = a.name ? 1 : -1;
                } else if (a.name) {
                    QByteArray x = a.name->toUtf8(), y = b.name->toUtf8();
                    if (f.CaseInsensitive) {
                        x = x.toLower();
                        y = y.toLower();
                    }
                    c = x < y ? -1 : (y < x ? 1 : 0);
                }
                if (c)
                    return f.Descending ? c > 0 : c < 0;
            }
            return a.id < b.id;
        };
        std::sort(v.begin(), v.end(), cmp);
        std::vector<int> ids;
        for (const Row& r : v)
            ids.push_back(r.id);
        return ids;
    }

    static std::vector<int> Walk(TDataSet* t, bool forward)
    {
        std::vector<int> ids;
        TField* id = t->FieldByName(QStringLiteral("Id"));
        if (forward)
            for (t->First(); !t->Eof(); t->Next())
                ids.push_back(id->AsInteger());
        else
            for (t->Last(); !t->Bof(); t->Prior())
                ids.insert(ids.begin(), id->AsInteger());
        return ids;
    }

    std::vector<Row> rows;
};

VYN_ON_EVERY_ENGINE(IndexTest);

// The engine's plans, old files and the statements a count costs are those of table files.
class IndexFileTest : public IndexTest
{
};
INSTANTIATE_TEST_SUITE_P(, IndexFileTest, ::testing::Values(Engine::Files), EngineName);

TEST_P(IndexTest, CreateTableMakesKeysAndIndexesThatReadBack)
{
    TIndexDefs defs;
    defs.Add(QString(), QStringLiteral("Grp;Code"), {ixPrimary});
    defs.Add(QStringLiteral("ByName"), QStringLiteral("Name;Code"), {ixUnique},
             QStringLiteral("Code"), QStringLiteral("Name"));
    defs.Add(QStringLiteral("ByNameDown"), QStringLiteral("Name"),
             {ixDescending, ixCaseInsensitive});
    TTable t(nullptr);
    t.SetDatabaseName(Db());
    t.SetTableName(QStringLiteral("Keyed"));
    t.FieldDefs().Add(QStringLiteral("Grp"), ftInteger);
    t.FieldDefs().Add(QStringLiteral("Code"), ftString, 10);
    t.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
    t.IndexDefs()->Assign(defs);
    t.CreateTable();
    t.IndexDefs()->Clear();
    t.Open();

    const TIndexDefs& read = *t.IndexDefs();
    ASSERT_EQ(read.Count(), 3);
    const TIndexDef* pk = read.Primary();
    ASSERT_TRUE(pk);
    EXPECT_EQ(pk->Fields, QStringLiteral("Grp;Code"));
    const TIndexDef* byName = read.Find(QStringLiteral("byname"));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(byName->Options.Contains(ixUnique));
    EXPECT_TRUE(byName->IsDescending(QStringLiteral("Code")));
    EXPECT_FALSE(byName->IsDescending(QStringLiteral("Name")));
    EXPECT_TRUE(byName->IsCaseInsensitive(QStringLiteral("Name")));
    const TIndexDef* down = read.Find(QStringLiteral("ByNameDown"));
    ASSERT_TRUE(down);
    EXPECT_TRUE(down->Options.Contains(ixDescending));
    EXPECT_TRUE(down->Options.Contains(ixCaseInsensitive));
    EXPECT_FALSE(down->Options.Contains(ixUnique));

    // The composite primary key holds: a second record with the same key is refused, naming it.
    t.Append();
    t.FieldByName(QStringLiteral("Grp"))->SetAsInteger(1);
    t.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("a"));
    t.Post();
    t.Append();
    t.FieldByName(QStringLiteral("Grp"))->SetAsInteger(1);
    t.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("a"));
    try {
        t.Post();
        FAIL() << "duplicate primary key posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), dekKeyViolation);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("primary key (Grp, Code)")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 1);

    // The auto-increment field is the key of a table that names none.
    auto people = MakePeople({QStringLiteral("Ann")});
    ASSERT_TRUE(people->IndexDefs()->Primary());
    EXPECT_EQ(people->IndexDefs()->Primary()->Fields, QStringLiteral("Id"));
}

TEST_P(IndexFileTest, BadIndexDefinitionsAreRefused)
{
    TIndexDefs defs;
    EXPECT_THROW(defs.Add(QStringLiteral("X"), QString()), EDatabaseError);
    EXPECT_THROW(defs.Add(QString(), QStringLiteral("A")), EDatabaseError); // no name
    defs.Add(QStringLiteral("X"), QStringLiteral("A"));
    EXPECT_THROW(defs.Add(QStringLiteral("x"), QStringLiteral("B")), EDatabaseError);
    defs.Add(QString(), QStringLiteral("A"), {ixPrimary});
    EXPECT_THROW(defs.Add(QStringLiteral("P2"), QStringLiteral("B"), {ixPrimary}), EDatabaseError);

    auto t = MakeRows();
    EXPECT_THROW(t->AddIndex(QStringLiteral("Bad"), QStringLiteral("Nope")), EDatabaseError);
    t->AddIndex(QStringLiteral("ByName"), QStringLiteral("Name"));
    EXPECT_THROW(t->AddIndex(QStringLiteral("BYNAME"), QStringLiteral("Grp")), EDatabaseError);
    EXPECT_THROW(t->AddIndex(QStringLiteral("Pk"), QStringLiteral("Grp"), {ixPrimary}),
                 EDatabaseError);
    EXPECT_THROW(t->DeleteIndex(QStringLiteral("Nope")), EDatabaseError);
    EXPECT_THROW(t->SetIndexName(QStringLiteral("Nope")), EDatabaseError);
    EXPECT_THROW(t->SetIndexFieldNames(QStringLiteral("Name:X")), EDatabaseError);
    EXPECT_THROW(t->SetIndexFieldNames(QStringLiteral("Nope")), EDatabaseError);
    // A refused order leaves the one before it.
    EXPECT_EQ(t->IndexFieldNames(), QString());
    EXPECT_EQ(Walk(t.get(), true), Expected({}));
    t->SetIndexName(QStringLiteral("ByName"));
    EXPECT_THROW(t->DeleteIndex(QStringLiteral("ByName")), EDatabaseError); // in use
    t->SetIndexName(QString());
    t->DeleteIndex(QStringLiteral("ByName"));
    EXPECT_EQ(t->IndexDefs()->Find(QStringLiteral("ByName")), nullptr);

    // An auto-increment field is the primary key; no other can be asked for.
    TTable u(nullptr);
    u.SetDatabaseName(dir.Path());
    u.SetTableName(QStringLiteral("Clash"));
    u.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    u.FieldDefs().Add(QStringLiteral("Code"), ftString, 5);
    u.IndexDefs()->Add(QString(), QStringLiteral("Code"), {ixPrimary});
    EXPECT_THROW(u.CreateTable(), EDatabaseError);
    EXPECT_FALSE(u.Exists());
}

// Every order walks like a sorted copy of the records, forwards and backwards across many
// read-ahead batches, with and without an index to serve it; positions are right after moves and
// after jumps.
TEST_P(IndexTest, OrdersWalkLikeASortedCopy)
{
    TIndexDefs indexes;
    indexes.Add(QStringLiteral("ByName"), QStringLiteral("Name"));
    indexes.Add(QStringLiteral("ByNameDownNoCase"), QStringLiteral("Name"),
                {ixDescending, ixCaseInsensitive});
    indexes.Add(QStringLiteral("ByGrpName"), QStringLiteral("Grp;Name"), {},
                QStringLiteral("Name"));
    auto t = MakeRows(indexes);
    struct Case
    {
        QString indexName, fieldNames;
        TOrder order;
    };
    const std::vector<Case> cases{
        {{}, QStringLiteral("Name"), {{QStringLiteral("Name")}}},
        {{}, QStringLiteral("Name:D"), {{QStringLiteral("Name"), true}}},
        {{}, QStringLiteral("Name:N"), {{QStringLiteral("Name"), false, true}}},
        {{},
         QStringLiteral("Grp:D;Name:DN"),
         {{QStringLiteral("Grp"), true}, {QStringLiteral("Name"), true, true}}},
        {QStringLiteral("ByNameDownNoCase"), {}, {{QStringLiteral("Name"), true, true}}},
        {QStringLiteral("ByGrpName"),
         {},
         {{QStringLiteral("Grp")}, {QStringLiteral("Name"), true}}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.indexName + QLatin1Char('/') + c.fieldNames).toStdString());
        t->SetIndexName(c.indexName);
        t->SetIndexFieldNames(c.fieldNames);
        const std::vector<int> expected = Expected(c.order);
        EXPECT_EQ(Walk(t.get(), true), expected);
        EXPECT_EQ(Walk(t.get(), false), expected);
        // Positions: counted along the walk, and again after jumps into the middle.
        t->First();
        t->MoveBy(70);
        EXPECT_EQ(t->RecNo(), 71);
        const TBookmark mark = t->GetBookmark();
        t->Last();
        EXPECT_EQ(t->RecNo(), 150);
        t->GotoBookmark(mark);
        EXPECT_EQ(t->RecNo(), 71);
        EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->AsInteger(), expected[70]);
        t->MoveBy(-40);
        EXPECT_EQ(t->RecNo(), 31);
        EXPECT_EQ(t->FieldByName(QStringLiteral("Id"))->AsInteger(), expected[30]);
        // Jumps back and forth, each counted from where the last one stood.
        std::vector<TBookmark> marks;
        for (t->First(); !t->Eof(); t->Next())
            marks.push_back(t->GetBookmark());
        for (const int at : {5, 120, 3, 149, 60, 61, 0, 148, 99, 98, 12}) {
            t->GotoBookmark(marks[size_t(at)]);
            EXPECT_EQ(t->RecNo(), at + 1) << at;
            t->MoveBy(1);
            EXPECT_EQ(t->RecNo(), std::min(at + 2, 150)) << at;
        }
        for (TBookmark& b : marks)
            t->FreeBookmark(b);
    }
}

// An order that no index serves is sorted once and walked by place: both ways, positions and
// bookmarks, Locate and FindKey in it; a record posted (changed or inserted) shows where the
// order puts it, a deleted one leaves the walk with the next one current, and a refresh shows
// what another user added.
TEST_P(IndexTest, AnOrderNoIndexServesFollowsPostsDeletesAndRefresh)
{
    auto t = MakeRows();
    TField* id = t->FieldByName(QStringLiteral("Id"));
    auto rowOf = [&](int key) -> Row& {
        return *std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == key; });
    };
    struct Case
    {
        QString fields;
        TOrder order;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Name:N"), {{QStringLiteral("Name"), false, true}}},
        {QStringLiteral("Grp:D;Name"), {{QStringLiteral("Grp"), true}, {QStringLiteral("Name")}}},
        {QStringLiteral("Name:D"), {{QStringLiteral("Name"), true}}},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.toStdString());
        t->SetIndexFieldNames(c.fields);
        std::vector<int> expected;
        auto walks = [&] {
            expected = Expected(c.order);
            EXPECT_EQ(Walk(t.get(), true), expected);
            EXPECT_EQ(Walk(t.get(), false), expected);
            EXPECT_EQ(t->RecordCount(), int(expected.size()));
        };
        auto at = [&](int key, int line = __builtin_LINE()) {
            SCOPED_TRACE(line);
            const int place =
                int(std::find(expected.begin(), expected.end(), key) - expected.begin()) + 1;
            EXPECT_EQ(id->AsInteger(), key);
            EXPECT_EQ(t->RecNo(), place);
        };
        walks();
        t->First();
        t->MoveBy(90);
        at(expected[90]);
        const TBookmark mark = t->GetBookmark();
        t->Last();
        at(expected.back());
        t->GotoBookmark(mark);
        at(expected[90]);

        // The first record in the order with a name, and with the order's first field's value.
        size_t pick = 100;
        while (!rowOf(expected[pick]).name)
            --pick;
        const Row sample = rowOf(expected[pick]);
        auto first = [&](const std::function<bool(const Row&)>& match) {
            for (int key : expected)
                if (match(rowOf(key)))
                    return key;
            return 0;
        };
        ASSERT_TRUE(t->Locate(QStringLiteral("Name"), {Variant(*sample.name)}));
        at(first([&](const Row& r) { return r.name == sample.name; }));
        const bool byGrp = c.order.front().Name == QLatin1String("Grp");
        ASSERT_TRUE(t->FindKey({byGrp ? Variant(sample.grp) : Variant(*sample.name)}));
        at(first(
            [&](const Row& r) { return byGrp ? r.grp == sample.grp : r.name == sample.name; }));

        // A renamed record moves to its new place and stays current; its neighbours are the
        // order's.
        const int moved = expected[10];
        ASSERT_TRUE(t->Locate(QStringLiteral("Id"), {Variant(moved)}));
        t->Edit();
        const QString renamed = QStringLiteral("Mid%1").arg(++serial);
        t->FieldByName(QStringLiteral("Name"))->SetAsString(renamed);
        t->Post();
        rowOf(moved).name = renamed;
        expected = Expected(c.order);
        at(moved);
        const size_t place = size_t(t->RecNo() - 1);
        t->Prior();
        at(expected[place - 1]);
        t->MoveBy(2);
        at(expected[place + 1]);

        // A new record shows at its place.
        t->Append();
        t->FieldByName(QStringLiteral("Grp"))->SetAsInteger(1);
        t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("New%1").arg(serial));
        t->Post();
        rows.push_back({id->AsInteger(), 1, QStringLiteral("New%1").arg(serial)});
        expected = Expected(c.order);
        at(rows.back().id);
        walks();

        // A deleted record leaves the walk; the one after it is current, at the same position.
        const int gone = expected[20], next = expected[21];
        ASSERT_TRUE(t->Locate(QStringLiteral("Id"), {Variant(gone)}));
        t->Delete();
        rows.erase(
            std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == gone; }));
        expected = Expected(c.order);
        at(next);
        EXPECT_EQ(t->RecNo(), 21);
        walks();

        // Another user's record shows after a refresh.
        auto other = OpenTable(QStringLiteral("Rows"));
        other->Append();
        other->FieldByName(QStringLiteral("Grp"))->SetAsInteger(0);
        other->FieldByName(QStringLiteral("Name"))
            ->SetAsString(QStringLiteral("Other%1").arg(serial));
        other->Post();
        rows.push_back({other->FieldByName(QStringLiteral("Id"))->AsInteger(), 0,
                        QStringLiteral("Other%1").arg(serial)});
        t->Refresh();
        walks();
    }
}

// An index serves the order: each read of the next records is a search of the index, never a
// sort of the table; without one the engine sorts, as the table's header says.
TEST_P(IndexFileTest, AnIndexServesTheOrderAndTheRange)
{
    TIndexDefs indexes;
    indexes.Add(QStringLiteral("ByGrpName"), QStringLiteral("Grp;Name"));
    auto t = MakeRows(indexes);
    auto walkPlans = [&](const std::function<void()>& walk) {
        PlanWatch w;
        walk();
        return w.plans;
    };
    t->SetIndexFieldNames(QStringLiteral("Grp;Name"));
    const QStringList indexed = walkPlans([&] {
        Walk(t.get(), true);
        Walk(t.get(), false);
        t->Locate(QStringLiteral("Grp;Name"), {Variant(2), Variant(QStringLiteral("Zulu1"))});
    });
    ASSERT_FALSE(indexed.isEmpty());
    for (const QString& plan : indexed) {
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
        EXPECT_FALSE(plan.startsWith(QLatin1String("SCAN Rows|"))) << plan.toStdString();
    }
    EXPECT_GT(indexed.filter(QStringLiteral("INDEX ByGrpName")).size(), 0);

    // Without an index the same walk sorts, once: into the sorted copy, which the reads of the
    // records then walk by place, both ways, without sorting again.
    PlanWatch w;
    t->SetIndexFieldNames(QStringLiteral("Name;Grp"));
    Walk(t.get(), true);
    Walk(t.get(), false);
    EXPECT_EQ(t->RecordCount(), 150);
    const QStringList sorts = w.statements.filter(QStringLiteral("ORDER BY \"Name\""));
    ASSERT_EQ(sorts.size(), 1) << sorts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sorts.first().startsWith(QLatin1String("INSERT INTO temp.")))
        << sorts.first().toStdString();
    ASSERT_FALSE(w.plans.isEmpty());
    for (const QString& plan : w.plans)
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();

    // A detail's range (its master's group) is a search of the index too.
    TTable groups(nullptr);
    groups.SetDatabaseName(dir.Path());
    groups.SetTableName(QStringLiteral("Groups"));
    groups.FieldDefs().Add(QStringLiteral("G"), ftInteger);
    groups.CreateTable();
    groups.Open();
    for (int g : {0, 1, 2}) {
        groups.Append();
        groups.FieldByName(QStringLiteral("G"))->SetAsInteger(g);
        groups.Post();
    }
    groups.First();
    groups.Next();
    TDataSource source(nullptr);
    source.SetDataSet(&groups);
    t->SetIndexName(QStringLiteral("ByGrpName"));
    const QStringList ranged = walkPlans([&] {
        t->SetMasterFields(QStringLiteral("G"));
        t->SetMasterSource(&source);
        EXPECT_EQ(Walk(t.get(), true),
                  Expected({{QStringLiteral("Grp")}, {QStringLiteral("Name")}}, 1));
        EXPECT_EQ(t->RecordCount(), 50);
    });
    EXPECT_GT(ranged.filter(QStringLiteral("INDEX ByGrpName (Grp=?")).size(), 0);
    for (const QString& plan : ranged)
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
    t->SetMasterSource(nullptr);
}

TEST_P(IndexTest, UniqueIndexesRefuseDuplicateKeysAndStoreNothing)
{
    auto t = MakeRows();
    // Records already share names: the unique index is not made.
    try {
        t->AddIndex(QStringLiteral("UniqueName"), QStringLiteral("Name"), {ixUnique});
        FAIL() << "unique index made over duplicates";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), dekKeyViolation);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("UniqueName")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(t->IndexDefs()->Find(QStringLiteral("UniqueName")), nullptr);

    t->AddIndex(QStringLiteral("UniqueId"), QStringLiteral("Grp;Id"), {ixUnique});
    auto people = MakePeople({QStringLiteral("Ann"), QStringLiteral("Bob")});
    people->AddIndex(QStringLiteral("OneName"), QStringLiteral("Name"),
                     {ixUnique, ixCaseInsensitive});
    // An insert and an edit that would repeat a key (without regard to case) are refused with
    // the index named, the record kept as typed and nothing stored.
    people->Append();
    people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("ANN"));
    try {
        people->Post();
        FAIL() << "duplicate key posted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), dekKeyViolation);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("index 'OneName'")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(people->State(), dsInsert);
    EXPECT_EQ(Name(people.get()), QStringLiteral("ANN"));
    people->Cancel();
    people->Locate(QStringLiteral("Name"), {Variant(QStringLiteral("Bob"))});
    people->Edit();
    people->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("ann"));
    EXPECT_THROW(people->Post(), EDatabaseError);
    EXPECT_EQ(people->State(), dsEdit);
    people->Cancel();
    auto check = OpenTable();
    EXPECT_EQ(check->RecordCount(), 2);
    EXPECT_TRUE(check->Locate(QStringLiteral("Name"), {Variant(QStringLiteral("Bob"))}));
}

TEST_P(IndexFileTest, AFileWithoutIndexesOpensSortsAndTakesOne)
{
    // As written before tables kept indexes: no key, no index.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open(QFile::encodeName(dir.File(QStringLiteral("Old.DB"))).constData(), &db),
            SQLITE_OK);
        sqlite3_exec(db,
                     "CREATE TABLE \"Old\" (\"Name\" VARCHAR(10), \"N\" INTEGER);"
                     "INSERT INTO \"Old\" VALUES ('c',3),('a',1),('b',2),(NULL,0);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto t = OpenTable(QStringLiteral("Old"));
    EXPECT_EQ(t->IndexDefs()->Count(), 0);
    EXPECT_TRUE(t->CanModify());
    auto names = [&] {
        QStringList out;
        for (t->First(); !t->Eof(); t->Next())
            out << t->FieldByName(QStringLiteral("N"))->AsString();
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(names(), QStringLiteral("3,1,2,0"));
    t->SetIndexFieldNames(QStringLiteral("Name"));
    EXPECT_EQ(names(), QStringLiteral("0,1,2,3"));
    t->AddIndex(QStringLiteral("ByName"), QStringLiteral("Name"), {ixDescending});
    t->SetIndexName(QStringLiteral("ByName"));
    EXPECT_EQ(names(), QStringLiteral("3,2,1,0"));
    EXPECT_TRUE(t->FindKey({Variant(QStringLiteral("b"))}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("N"))->AsInteger(), 2);
    EXPECT_FALSE(t->FindKey({Variant(QStringLiteral("zz"))}));
    EXPECT_EQ(t->FieldByName(QStringLiteral("N"))->AsInteger(), 2);
    t->Close();
    // The index is in the file: another program sees it.
    auto again = OpenTable(QStringLiteral("Old"));
    ASSERT_TRUE(again->IndexDefs()->Find(QStringLiteral("ByName")));
}

// Counts are kept: one count of the records per change, not one per question.
TEST_P(IndexFileTest, CountsAreKeptUntilTheRecordsChange)
{
    auto t = MakeRows();
    PlanWatch w;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t->RecordCount(), 150);
    EXPECT_EQ(w.Count(QStringLiteral("count(*)")), 1);
    t->First();
    for (int i = 1; i <= 100; ++i) {
        EXPECT_EQ(t->RecNo(), i);
        t->Next();
    }
    t->Last();
    EXPECT_EQ(t->RecNo(), 150);
    t->Prior();
    EXPECT_EQ(t->RecNo(), 149);
    EXPECT_EQ(w.Count(QStringLiteral("count(*)")), 1);

    t->Append();
    t->FieldByName(QStringLiteral("Grp"))->SetAsInteger(1);
    t->Post();
    EXPECT_EQ(t->RecordCount(), 151);
    EXPECT_EQ(t->RecNo(), 151);
    t->First();
    t->Delete();
    EXPECT_EQ(t->RecordCount(), 150);
    EXPECT_EQ(t->RecNo(), 1);
    // Another program's insert shows after a refresh.
    auto other = OpenTable(QStringLiteral("Rows"));
    other->Append();
    other->Post();
    EXPECT_EQ(t->RecordCount(), 150);
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 151);
}

} // namespace
} // namespace vyn::test
