#include "tests/db/DbFixture.h"

#include <functional>

using namespace vyn;
using namespace vyn::test;

namespace {

// A table whose driver hooks break the window's rules on request.
class TBrokenTable : public TTable
{
public:
    using TTable::TTable;
    bool dropKeys = false;      // records come without their keys
    bool keyNewRecords = false; // a new record comes with a key

protected:
    TGetResult GetRecord(TRecordBuffer& Buffer, TGetMode GetMode) override
    {
        const TGetResult r = TTable::GetRecord(Buffer, GetMode);
        if (dropKeys && r == grOK)
            Buffer.Key.clear();
        return r;
    }
    void InternalInitRecord(TRecordBuffer& Buffer) override
    {
        TTable::InternalInitRecord(Buffer);
        if (keyNewRecords)
            Buffer.Key = "new";
    }
};

class InvariantTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!TDataSet::InvariantsChecked())
            GTEST_SKIP() << "Built without VYN_CHECK_INVARIANTS";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        MakePeople({"Ann", "Bob", "Cid"})->Close();
        t = std::make_unique<TBrokenTable>(nullptr);
        t->SetName(QStringLiteral("Broken"));
        t->SetDatabaseName(dir.Path());
        t->SetTableName(QStringLiteral("People"));
    }
    std::unique_ptr<TBrokenTable> t;
};

} // namespace

// A broken rule stops the program at once, naming the rule and the dataset, instead of showing
// the wrong record later.
TEST_F(InvariantTest, ABrokenRuleAbortsNamingIt)
{
    struct Case
    {
        const char* what;
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {"records without keys",
         [this] {
             t->dropKeys = true;
             t->Open();
         },
         "dataset invariant broken: bookmark <-> cursor \\(Broken, state dsBrowse\\): stored "
         "record 0 of the window has no key"},
        {"a new record with a key",
         [this] {
             t->keyNewRecords = true;
             t->Open();
             t->Insert();
         },
         "dataset invariant broken: insert position <-> insert state \\(Broken, state "
         "dsInsert\\): the new record is flagged bfInserted and has a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.action(), c.message);
    }
    // Kept, the rules hold through a walk with edits, inserts and deletes.
    t->Open();
    t->Last();
    t->Insert();
    t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Dan"));
    t->Post();
    t->First();
    t->Edit();
    t->Cancel();
    t->Delete();
    EXPECT_EQ(Name(t.get()), QStringLiteral("Bob"));
}
