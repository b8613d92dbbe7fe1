// Replace All stores its records in one transaction, committed at the end, every half second,
// before every question and when an error leaves: no write lock waits on the user.

#include "tests/richedit/SearchFixture.h"

#include "platform/db/Fields.h"
#include "platform/db/sqlite/Connection.h"

using namespace vyn;
using namespace vyn::test;

namespace {

// Fixture over thirty records, "a cat 0" to "a cat 29". It counts each BEGIN IMMEDIATE and COMMIT
// the connection prepares, so each test can check how many transactions Replace All opened and
// closed.
class ReplaceAll : public SearchTest
{
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        QStringList texts;
        for (int i = 0; i < 30; ++i)
            texts << QStringLiteral("a cat %1").arg(i);
        SetTexts(texts);
        // Only exact statement texts are counted; any other SQL passes through the hook unnoticed.
        sqlite::Connection::SetPrepareHook([this](sqlite3*, const QString& sql) {
            if (sql == QLatin1String("BEGIN IMMEDIATE"))
                ++begun;
            else if (sql == QLatin1String("COMMIT"))
                ++committed;
        });
    }
    void TearDown() override
    {
        // The hook captures this, so it is removed before the fixture goes away.
        sqlite::Connection::SetPrepareHook(nullptr);
        SearchTest::TearDown();
    }
    TScriptedModalDriver::TStep Dialog(bool prompt)
    {
        // Fills in "cat" and "dog", the global scope and the given prompt setting, then clicks
        // Replace All.
        return [prompt](TCustomForm* f) {
            auto* s = static_cast<TRichEditSearch*>(f);
            s->ComboBoxFind->SetText(QStringLiteral("cat"));
            s->ComboBoxReplace->SetText(QStringLiteral("dog"));
            s->RadioButtonGlobal->SetChecked(true);
            s->CheckBoxPrompt->SetChecked(prompt);
            ClickControl(s->BtnReplaceAll);
            return mrNone;
        };
    }
    // Counts the stored texts that hold "dog"; a full run over the thirty records gives 30.
    int Replaced() { return int(Stored().filter(QStringLiteral("dog")).size()); }
    // Another user writes the last record: it waits for no lock of ours.
    void OtherUserWrites(int n)
    {
        auto other = OpenTable();
        other->Last();
        other->Edit();
        other->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Other %1").arg(n));
        // A Post that waited on a lock or failed would show up here as an exception.
        EXPECT_NO_THROW(other->Post());
    }

    int begun = 0;
    int committed = 0;
};

} // namespace

TEST_F(ReplaceAll, StoresItsRecordsInOneTransaction)
{
    SetSearchClock([] { return std::int64_t(0); });
    driver->Then(Dialog(false));
    RichEditSearchDialog()->Execute(true, edit);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(Replaced(), 30);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

TEST_F(ReplaceAll, CommitsAtLeastEveryHalfSecond)
{
    std::int64_t now = 0;
    // Each reading of the clock advances it by 40, so time passes as records are replaced and the
    // periodic commit comes due several times in one run.
    SetSearchClock([&now] { return now += 40; });
    int seenMidway = -1;
    // Takes one snapshot, at the post of record 25, of how many texts already hold "dog".
    table->AfterPost = [&](TDataSet*) {
        if (seenMidway < 0 && table->RecNo() == 25)
            seenMidway = Replaced();
    };
    driver->Then(Dialog(false));
    RichEditSearchDialog()->Execute(true, edit);
    EXPECT_GT(begun, 2);
    // Each transaction that was begun was also committed.
    EXPECT_EQ(committed, begun);
    // Another connection saw most of what was stored before the end.
    EXPECT_GT(seenMidway, 10);
    EXPECT_EQ(Replaced(), 30);
}

TEST_F(ReplaceAll, HoldsNoWriteLockWhileTheUserDecides)
{
    SetSearchClock([] { return std::int64_t(0); });
    driver->Then(Dialog(true));
    int asked = 0;
    // The answers are Yes, No, Yes and All. Before each question another user writes the last
    // record, and the single No leaves one record out, hence 29.
    for (const char* answer : {"BtnYes", "BtnNo", "BtnYes", "BtnAll"})
        driver->Then([this, answer, &asked](TCustomForm* f) {
            OtherUserWrites(++asked);
            return Answer(QString::fromLatin1(answer))(f);
        });
    RichEditSearchDialog()->Execute(true, edit);
    // Settles any record still being edited before counting.
    table->CheckBrowseMode();
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(Replaced(), 29);
    // The other user's four writes edit an existing record, so the count stays 30.
    EXPECT_EQ(OpenTable()->RecordCount(), 30);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

TEST_F(ReplaceAll, AnErrorKeepsWhatWasStoredAndReleasesTheTable)
{
    SetSearchClock([] { return std::int64_t(0); });
    int posts = 0;
    // The tenth post is refused; the nine texts stored before it must remain.
    table->BeforePost = [&](TDataSet*) {
        if (++posts == 10)
            throw EDatabaseError(QStringLiteral("Refused"));
    };
    driver->Then(Dialog(false));
    EXPECT_THROW(RichEditSearchDialog()->Execute(true, edit), EDatabaseError);
    EXPECT_EQ(Replaced(), 9);
    // The other user's write must still succeed after the error.
    OtherUserWrites(1);
    // Leaves the edit that the failing post left open.
    table->Cancel();
}
