/*
 * Tests a rich edit bound to a dataset field: which key presses put the table into edit state and
 * when, what text the control saves at that moment, and how that saved text decides whether the
 * editor is reloaded. The fixture records the table state at every OnKeyPress and the control's
 * saved text whenever BeforeEdit fires. Each test reads those logs after driving keys through the
 * real editor widget.
 */
#include "richedit/VynRich.h"
#include "common/VynUtils.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QKeyEvent>
#include <QTest>
#include <QTextEdit>

using namespace vyn;
using namespace vyn::test;

namespace {

// Lets the tests read the saved text that the edit start compares with.
class TProbeRichEdit : public TVynDBRichEdit
{
public:
    using TVynDBRichEdit::DataSave;
    using TVynDBRichEdit::TVynDBRichEdit;
};

// The Rich field is filled through SetRich before the edit is bound, so the control opens on
// "Hello world" with a bold word.
class VynRichTest : public DBCtrlsTest
{
protected:
    void SetUp() override
    {
        DBCtrlsTest::SetUp();
        SetRich(QByteArray("{\\rtf1\\ansi Hello \\b world\\b0\\par}"));
        edit = new TProbeRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 300, 120);
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("Rich"));
        // Logs the table state each time the control raises OnKeyPress, which shows whether the
        // edit started before or after the key was delivered.
        edit->OnKeyPress = [this](TObject*, QChar&) { statesAtKeyPress.push_back(table->State()); };
        // BeforeEdit fires when the table is about to enter edit state, so this captures DataSave
        // at exactly that moment.
        table->BeforeEdit = [this](TDataSet*) { savedAtEdit << edit->DataSave(); };
    }
    void SetRich(const QByteArray& rtf)
    {
        // Needs the table in browse state: it edits, sets the field and posts straight away.
        table->Edit();
        table->FieldByName(QStringLiteral("Rich"))->SetAsVariant(Variant(rtf));
        table->Post();
    }

    TProbeRichEdit* edit = nullptr;
    std::vector<TDataSetState> statesAtKeyPress;
    QStringList savedAtEdit;
};

} // namespace

TEST_F(VynRichTest, PublishesSearchGlobalAndRecordName)
{
    // Both published properties start cleared: SearchGlobal is false and RecordName is empty.
    EXPECT_FALSE(edit->SearchGlobal());
    EXPECT_EQ(GetStringProperty(edit, QStringLiteral("RecordName")), QString());
    SetOrdProp(edit, QStringLiteral("SearchGlobal"), 1);
    SetStrProp(edit, QStringLiteral("RecordName"), QStringLiteral("person"));
    EXPECT_TRUE(edit->SearchGlobal());
    EXPECT_EQ(GetStringProperty(edit, QStringLiteral("RecordName")), QStringLiteral("person"));
}

TEST_F(VynRichTest, WhichKeysStartTheEditAndWhen)
{
    Show();
    edit->SetFocus();
    struct Case
    {
        const char* what;
        std::function<void()> press;
        TDataSetState atKeyPress; // the state the control's OnKeyPress sees
        TDataSetState after;
    } cases[] = {
        {"a letter", [&] { QTest::keyClicks(edit->Editor(), "a"); }, dsEdit, dsEdit},
        {"Backspace", [&] { QTest::keyClick(edit->Editor(), Qt::Key_Backspace); }, dsBrowse,
         dsEdit},
        {"Enter", [&] { QTest::keyClick(edit->Editor(), Qt::Key_Return); }, dsBrowse, dsEdit},
        {"Ctrl+X", [&] { QTest::keyClick(edit->Editor(), Qt::Key_X, Qt::ControlModifier); },
         dsBrowse, dsEdit},
        {"a letter beyond Latin-1",
         [&] {
             // A letter outside Latin-1 (U+0416) is sent as a raw event with Key_unknown, so only
             // the event text carries it.
             QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x0416)));
             QCoreApplication::sendEvent(edit->Editor(), &e);
         },
         dsEdit, dsEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        statesAtKeyPress.clear();
        savedAtEdit.clear();
        c.press();
        // Each case must produce exactly one OnKeyPress. The first field records whether the edit
        // started before the key reached it: a letter does, while Backspace, Enter and Ctrl+X are
        // still in browse state at that point.
        ASSERT_EQ(statesAtKeyPress.size(), 1u);
        EXPECT_EQ(statesAtKeyPress[0], c.atKeyPress);
        EXPECT_EQ(table->State(), c.after);
        // While editing already, nothing more happens for the next key.
        savedAtEdit.clear();
        QTest::keyClicks(edit->Editor(), "b");
        EXPECT_TRUE(savedAtEdit.isEmpty());
        EXPECT_TRUE(edit->DataSave().isEmpty());
        // Cancel puts the table back into browse state so the next case starts the same way.
        table->Cancel();
    }
}

TEST_F(VynRichTest, AFieldThatRefusesTheCharacterGetsNoEdit)
{
    edit->SetDataField(QStringLiteral("Age"));
    Show();
    edit->SetFocus();
    const QString before = edit->Text();
    // The Age field refuses "x", so no edit starts and the text stays as it was. The digit "7" is
    // accepted and starts the edit.
    QTest::keyClicks(edit->Editor(), "x");
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(edit->Text(), before);
    QTest::keyClicks(edit->Editor(), "7");
    EXPECT_EQ(table->State(), dsEdit);
    ASSERT_EQ(savedAtEdit.size(), 1);
    EXPECT_EQ(savedAtEdit[0], QStringLiteral("{}")); // not a blob
}

TEST_F(VynRichTest, TheSavedTextDecidesWhetherTheEditorIsReloaded)
{
    Show();
    // The field holds exactly "{}": entering edit mode leaves the editor as it is.
    SetRich(QByteArray("{}"));
    edit->SetText(QStringLiteral("typed but not stored"));
    BeginEditing(edit);
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->Text(), QStringLiteral("typed but not stored"));
    EXPECT_TRUE(edit->DataSave().isEmpty());
    table->Cancel();

    // An empty field never equals "{}": the editor is loaded again from it.
    SetRich(QByteArray());
    edit->SetText(QStringLiteral("stale"));
    savedAtEdit.clear();
    BeginEditing(edit);
    ASSERT_EQ(savedAtEdit.size(), 1);
    EXPECT_EQ(savedAtEdit[0], QStringLiteral("{}"));
    EXPECT_EQ(edit->Text(), QString());
    table->Cancel();
}

TEST_F(VynRichTest, AMemoNotLoadedTakesNoEditUntilEnterLoadsIt)
{
    // With AutoDisplay off, the refresh leaves the memo unloaded. Typing does not start an edit,
    // and Enter only loads the text without editing. After that, a letter edits as usual.
    edit->SetAutoDisplay(false);
    table->Refresh();
    Show();
    edit->SetFocus();
    QTest::keyClicks(edit->Editor(), "a");
    EXPECT_EQ(table->State(), dsBrowse);
    QTest::keyClick(edit->Editor(), Qt::Key_Return);
    EXPECT_EQ(edit->Text(), QStringLiteral("Hello world"));
    EXPECT_EQ(table->State(), dsBrowse);
    QTest::keyClicks(edit->Editor(), "a");
    EXPECT_EQ(table->State(), dsEdit);
}
