#include "tests/db/DbFixture.h"
#include "tests/support/FaultDriver.h"

#include <functional>

using namespace vyn;
using namespace vyn::test;

namespace {

const QStringList kPeople = {"Ann", "Bob", "Cid", "Dan"};

// People through a driver that fails the n-th call of any operation.
class FaultTest : public BothEngines
{
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        if (IsSkipped())
            return;
        plan = std::make_shared<TFaultPlan>();
        const QString inner = OnServer()   ? QStringLiteral("POSTGRESQL")
                              : InMemory() ? QStringLiteral("MEMORY")
                                           : QStringLiteral("PARADOX");
        RegisterDriver(
            std::make_unique<TFaultDriver>(QStringLiteral("FAULTY"), FindDriver(inner), plan));
        db = std::make_unique<TDatabase>(nullptr);
        db->SetDatabaseName(QStringLiteral("Faulty"));
        db->SetDriverName(QStringLiteral("FAULTY"));
        if (OnServer())
            db->SetParams(ServerParams(schema).get());
        else if (InMemory())
            db->SetParams(MemoryParams(memoryName).get()); // the test's memory database
        else
            db->Params()->Add(QStringLiteral("PATH=") + dir.Path());
    }
    void TearDown() override
    {
        db.reset();
        BothEngines::TearDown();
    }

    // The names of the table as a dataset of the real driver reads them.
    QStringList Stored()
    {
        auto t = OpenTable();
        QStringList names;
        for (; !t->Eof(); t->Next())
            names << Name(t.get());
        return names;
    }
    static QStringList Walk(TDataSet* t)
    {
        QStringList names;
        for (t->First(); !t->Eof(); t->Next())
            names << Name(t);
        return names;
    }

    std::shared_ptr<TFaultPlan> plan;
    std::unique_ptr<TDatabase> db;
};
VYN_ON_EVERY_ENGINE(FaultTest);

} // namespace

// A short session (open, walk, edit and post, delete, refresh, cancel) with the n-th driver call
// failing, for every n. What fails raises the planned error with its kind and the engine's code
// kept; a post or delete either raises and writes nothing or writes and raises nothing; a failed
// open leaves the dataset closed; a failed post keeps the edit so that posting again stores it;
// and whatever failed, the dataset then shows the table as stored.
TEST_P(FaultTest, EveryFailingCallLeavesAConsistentDataSet)
{
    const TDatabaseErrorKind kinds[] = {dekLocked, dekConnection, dekConflict, dekGeneral};
    std::unique_ptr<TTable> t;
    QString step;
    auto script = [&] {
        step = QStringLiteral("open");
        t->Open();
        step = QStringLiteral("walk");
        t->Next();
        t->Next();
        t->Last();
        t->Prior();
        t->First();
        step = QStringLiteral("edit");
        t->Edit();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Annie"));
        step = QStringLiteral("post");
        t->Post();
        step = QStringLiteral("walk");
        t->Next();
        step = QStringLiteral("delete");
        t->Delete();
        step = QStringLiteral("refresh");
        t->Refresh();
        step = QStringLiteral("edit");
        t->Edit();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Cyd"));
        step = QStringLiteral("cancel");
        t->Cancel();
        step = QStringLiteral("insert");
        t->Insert();
        t->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Eve"));
        step = QStringLiteral("cancel");
        t->Cancel();
        step = QString();
    };
    auto fresh = [&] {
        t.reset();
        db->Close();
        MakePeople(kPeople)->Close();
        t = std::make_unique<TTable>(nullptr);
        t->SetName(QStringLiteral("People1"));
        t->SetDatabaseName(QStringLiteral("Faulty"));
        t->SetTableName(QStringLiteral("People"));
    };

    fresh();
    plan->Reset(0);
    script();
    const int calls = plan->Calls;
    const QStringList cleanEnd = Stored();
    ASSERT_EQ(cleanEnd, (QStringList{"Annie", "Cid", "Dan"}));
    ASSERT_GT(calls, 10);

    for (int n = 1; n <= calls; ++n) {
        fresh();
        const TDatabaseErrorKind kind = kinds[n % 4];
        plan->Reset(n, kind);
        bool raised = false;
        try {
            script();
        } catch (const EDatabaseError& e) {
            raised = true;
            SCOPED_TRACE(QStringLiteral("call %1 (%2) failing in %3: %4")
                             .arg(n)
                             .arg(plan->Log.join(QLatin1Char(' ')), step, e.Message())
                             .toStdString());
            EXPECT_EQ(e.Kind(), kind);
            EXPECT_EQ(e.NativeCode(), QStringLiteral("FAULT"));
            plan->FailAt = 0;
            if (step == QLatin1String("open")) {
                EXPECT_FALSE(t->Active());
                EXPECT_EQ(t->State(), dsInactive);
                t->Open();
            } else if (step == QLatin1String("post")) {
                EXPECT_FALSE(plan->Done(QStringLiteral("Update")));
                EXPECT_EQ(Stored(), kPeople); // nothing written
                EXPECT_EQ(t->State(), dsEdit);
                EXPECT_EQ(Name(t.get()), QStringLiteral("Annie"));
                t->Post(); // the edit was kept: posting again stores it
                EXPECT_EQ(Stored().value(0), QStringLiteral("Annie"));
            } else if (step == QLatin1String("delete")) {
                EXPECT_FALSE(plan->Done(QStringLiteral("Delete")));
                EXPECT_TRUE(Stored().contains(QStringLiteral("Bob")));
                EXPECT_EQ(t->State(), dsBrowse);
            } else if (step == QLatin1String("edit")) {
                EXPECT_EQ(t->State(), dsBrowse);
            } else {
                EXPECT_TRUE(t->Active());
                EXPECT_EQ(t->State(), dsBrowse) << step.toStdString();
            }
            // Whatever failed, the dataset now reads the table as it is stored.
            t->Cancel();
            EXPECT_EQ(Walk(t.get()), Stored());
        }
        if (!raised) {
            // A failure the dataset got over (a window it re-reads later): the session ends
            // as without one.
            SCOPED_TRACE(QStringLiteral("call %1 (%2), passed over")
                             .arg(n)
                             .arg(plan->Log.join(QLatin1Char(' ')))
                             .toStdString());
            EXPECT_TRUE(plan->Failed());
            EXPECT_EQ(Stored(), cleanEnd);
            plan->FailAt = 0;
            EXPECT_EQ(Walk(t.get()), cleanEnd);
        }
    }
}
