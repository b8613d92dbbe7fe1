/*
 * Runs searches over thirty records with a clock that moves 100 ms on each reading, so the timing
 * of the busy display can be checked reading by reading. At each reading the clock notes the
 * hourglass, the override cursor, the progress window's total and done count, and the highest
 * record reached; onRead lets a test post input at a chosen reading. The tests then check when the
 * busy display starts, how often progress is painted, what input the walk lets through, and that
 * cursor and progress window are gone after a walk ends by not-found, Escape, replace-all or an
 * exception.
 */
#include "tests/richedit/SearchFixture.h"

#include "platform/ui/Busy.h"
#include "platform/ui/Messages.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextEdit>

using namespace vyn;
using namespace vyn::test;

namespace {

// Thirty records; a clock that moves 100 ms each time the walk reads it, and a look at the
// screen at every reading.
class LongWalk : public SearchTest
{
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        QStringList texts;
        for (int i = 1; i <= 30; ++i)
            texts << QStringLiteral("record %1 has a cat").arg(i);
        SetTexts(texts);
        // Counts form activations, so a progress window that took activation would show up.
        Screen->OnActiveFormChange = [this](TObject*) { ++activations; };
        SetSearchClock([this] {
            now += 100;
            ++reads;
            // The reading is checked before the time is returned, so a change made after reading k
            // shows at reading k + 1.
            if (Screen->Cursor() == crHourGlass)
                busyAt.push_back(reads);
            if (const QCursor* c = QGuiApplication::overrideCursor())
                overrideShape = c->shape();
            if (TProgressIndicator* p = SearchProgress(); p && p->Visible()) {
                total = p->Total();
                // Only changes in Done are logged with their time, so the gaps between paints can
                // be measured.
                if (shown.empty() || shown.back().second != p->Done())
                    shown.emplace_back(now, p->Done());
            }
            maxRecord = std::max(maxRecord, RecNo());
            if (onRead)
                onRead(reads);
            return now;
        });
    }
    // Posted events are only queued; they reach their target when the walk, or the test
    // afterwards, processes events.
    static void Post(QWidget* to, QEvent* event) { QCoreApplication::postEvent(to, event); }
    static QKeyEvent* Key(Qt::Key key, const QString& text = {})
    {
        return new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text);
    }

    std::int64_t now = 0;
    int reads = 0;
    int activations = 0;
    int total = 0;
    int maxRecord = 0;
    Qt::CursorShape overrideShape = Qt::ArrowCursor;
    std::vector<int> busyAt;
    std::vector<std::pair<std::int64_t, int>> shown; // (time, records searched) as painted
    std::function<void(int)> onRead;
};

} // namespace

TEST_F(LongWalk, AfterHalfASecondTheWalkShowsItsProgressAndTheBusyCursor)
{
    GoTo(4);
    bool liftedInBox = false;
    driver->Then([&](TCustomForm* f) {
        liftedInBox = QGuiApplication::overrideCursor() == nullptr;
        return Message()(f);
    });
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("lion"), {}, ssGlobal, false, false, true), -1);
    EXPECT_EQ(RecNo(), 4);
    EXPECT_EQ(messages, QStringList{"Text 'lion' not found"});

    // Busy from the sixth reading (500 ms) on, not before.
    ASSERT_FALSE(busyAt.empty());
    // Reading k returns 100k ms, so reading 1 gives the start time of 100 and reading 6 gives 600,
    // which is 500 ms in; the hourglass set after that reading is first seen at reading 7.
    EXPECT_EQ(busyAt.front(), 7);
    EXPECT_EQ(overrideShape, Qt::WaitCursor);
    EXPECT_TRUE(liftedInBox); // the box shows its normal cursor
    EXPECT_EQ(total, 30);     // counted once, at the start of the busy display
    ASSERT_GE(shown.size(), 2u);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i].first - shown[i - 1].first, 250);
    EXPECT_GE(shown.back().second, 20);
    // All gone afterwards; no form was activated by the progress window.
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(SearchProgress(), nullptr);
    EXPECT_EQ(activations, 2); // the message box came and went
    EXPECT_EQ(Screen->ActiveForm(), form);
}

TEST_F(LongWalk, EscapeEndsTheWalkAsNotFoundWithoutAMessage)
{
    GoTo(4);
    int keysSeen = 0;
    bool walking = false;
    std::vector<bool> postedRanWhileWalking;
    edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        ++keysSeen;
        if (Key == VK_F2)
            postedRanWhileWalking.push_back(walking);
    };
    // Posted before the walk starts; it must still wait until the walk is over.
    PostMessage(edit->Handle(), WM_KEYDOWN, VK_F2, 0);
    onRead = [&](int read) {
        // Reading 8 posts a typed x and a close of the form; reading 12 posts Escape.
        if (read == 8) {
            Post(edit->Editor(), Key(Qt::Key_X, QStringLiteral("x")));
            Post(form->Widget(), new QCloseEvent());
        }
        if (read == 12)
            Post(edit->Editor(), Key(Qt::Key_Escape));
    };
    walking = true;
    EXPECT_EQ(FindInRecords(edit, QStringLiteral("lion"), {}, ssGlobal, false, false, true), -1);
    walking = false;
    EXPECT_EQ(RecNo(), 4);
    // Escape stopped the walk before it reached the last record.
    EXPECT_LT(maxRecord, 30);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(driver->Unexpected().isEmpty());
    // The other input was refused; the posted message waited for the end of the walk.
    EXPECT_EQ(keysSeen, 0);
    EXPECT_EQ(table->State(), dsBrowse);
    // The close event was refused as well: the form is still shown.
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // Now the F2 that was held back runs, with walking already false.
    QCoreApplication::processEvents();
    EXPECT_EQ(postedRanWhileWalking, std::vector<bool>{false});
}

TEST_F(LongWalk, EscapeStopsAReplaceAllLoop)
{
    TRichEditSearch* d = RichEditSearchDialog();
    onRead = [&](int read) {
        // Escape at reading 20 stops replace-all partway.
        if (read == 20)
            Post(edit->Editor(), Key(Qt::Key_Escape));
    };
    driver->Then([](TCustomForm* f) {
        auto* s = static_cast<TRichEditSearch*>(f);
        s->ComboBoxFind->SetText(QStringLiteral("cat"));
        s->ComboBoxReplace->SetText(QStringLiteral("dog"));
        s->RadioButtonGlobal->SetChecked(true);
        s->CheckBoxPrompt->SetChecked(false);
        ClickControl(s->BtnReplaceAll);
        return mrNone;
    });
    d->Execute(true, edit);
    // Posts the pending replacement, so Stored reads what was written.
    table->CheckBrowseMode();
    const QStringList stored = Stored();
    const int replaced = int(stored.filter(QStringLiteral("dog")).size());
    EXPECT_GT(replaced, 0);
    EXPECT_LT(replaced, 30);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(driver->Unexpected().isEmpty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// A failure mid-walk ends it where it happened, and the busy display goes with it.
TEST_F(LongWalk, AFailureMidWalkTakesTheBusyDisplayAlong)
{
    int moves = 0;
    table->BeforeScroll = [&](TDataSet*) {
        // The twentieth move throws, after the busy display has started.
        if (++moves == 20)
            throw EDatabaseError(QStringLiteral("Record is locked by another user"));
    };
    EXPECT_THROW(FindInRecords(edit, QStringLiteral("lion"), {}, ssGlobal, false, false, true),
                 EDatabaseError);
    EXPECT_FALSE(busyAt.empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(SearchProgress(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
    // Nothing is held back any more: a message posted now is handled at the next turn.
    int handled = 0;
    edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++handled; };
    PostMessage(edit->Handle(), WM_KEYDOWN, VK_F2, 0);
    QCoreApplication::processEvents();
    // A message posted after the failure is handled at the next turn of the event loop.
    EXPECT_EQ(handled, 1);
    // Without an editor the search dialog refuses to run.
    EXPECT_THROW(RichEditSearchDialog()->Execute(false, nullptr), EInvalidOperation);
}
