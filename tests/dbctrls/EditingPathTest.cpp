/*
 * Tests the shared editing path of data-aware controls: what CanEditRecord and IsEditingRecord
 * answer for each dataset and control state, focus moving to the control of a field when Post
 * fails, and pastes starting an edit. EditingPathTest adds a field lookup and ExpectPostFails,
 * which requires Post to throw an EDatabaseError whose message contains a given text. EditorOf and
 * PlainTextOf let one table of cases drive edits, memos and rich edits alike, by reaching the
 * widget that takes keys and the text it shows.
 */
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBEditing.h"
#include "platform/dbctrls/DBRichEdit.h"
#include "platform/ui/Clipboard.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

using namespace vyn;
using namespace vyn::test;

namespace {

class EditingPathTest : public DBCtrlsOnBothTest
{
protected:
    TField* FieldNamed(const char* name) { return table->FieldByName(QString::fromLatin1(name)); }
    // Posting must fail; the message names the field.
    void ExpectPostFails(const QString& needle)
    {
        // ADD_FAILURE is reached only when Post returns normally; an exception of another type
        // leaves the test through the catch.
        try {
            table->Post();
            ADD_FAILURE() << "Post did not fail";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(needle)) << e.Message().toStdString();
        }
    }
};

// Memos and rich edits take keys in an inner editor widget; any other control takes them in its
// own widget.
QWidget* EditorOf(TWinControl* c)
{
    if (auto* m = dynamic_cast<TMemo*>(c))
        return m->Editor();
    if (auto* r = dynamic_cast<TCustomRichEdit*>(c))
        return r->Editor();
    return c->Widget();
}

// A rich edit's text is read from its editor; any other control passed here is treated as a
// TCustomEdit.
QString PlainTextOf(TWinControl* c)
{
    if (auto* r = dynamic_cast<TCustomRichEdit*>(c))
        return r->Editor()->toPlainText();
    return static_cast<TCustomEdit*>(c)->Text();
}

} // namespace

VYN_ON_EVERY_ENGINE(EditingPathTest);

TEST_P(EditingPathTest, CanEditRecordAnswersForEveryState)
{
    auto* edit = Add<TDBEdit>(QStringLiteral("Name"), 8);
    auto* rich = Add<TDBRichEdit>(QStringLiteral("Rich"), 40);
    // The unbound plain edit gives false from both queries.
    auto* plain = new TEdit(form);
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        bool expected;
    };
    // Each case prepares one state, and the expected answer is the same for both controls.
    const std::vector<Case> cases = {
        {"browsing with AutoEdit", [] {}, true},
        {"editing", [&] { table->Edit(); }, true},
        {"inserting", [&] { table->Insert(); }, true},
        {"read-only control", [&] { edit->SetReadOnly(true), rich->SetReadOnly(true); }, false},
        {"read-only control while editing",
         [&] { edit->SetReadOnly(true), rich->SetReadOnly(true), table->Edit(); }, false},
        {"read-only field",
         [&] { FieldNamed("Name")->SetReadOnly(true), FieldNamed("Rich")->SetReadOnly(true); },
         false},
        {"AutoEdit off", [&] { source->SetAutoEdit(false); }, false},
        {"AutoEdit off while editing", [&] { source->SetAutoEdit(false), table->Edit(); }, true},
        {"closed dataset", [&] { table->Close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_EQ(CanEditRecord(edit), c.expected);
        EXPECT_EQ(CanEditRecord(rich), c.expected);
        // The record counts as being edited only in dsEdit or dsInsert and through a control that
        // is not read-only.
        const bool editing =
            (table->State() == dsEdit || table->State() == dsInsert) && !edit->ReadOnly();
        EXPECT_EQ(IsEditingRecord(edit), editing);
        EXPECT_EQ(IsEditingRecord(rich), editing);
        // Restore.
        if (!table->Active())
            table->Open();
        table->Cancel();
        edit->SetReadOnly(false), rich->SetReadOnly(false);
        FieldNamed("Name")->SetReadOnly(false), FieldNamed("Rich")->SetReadOnly(false);
        source->SetAutoEdit(true);
    }
    EXPECT_FALSE(CanEditRecord(plain));
    EXPECT_FALSE(CanEditRecord(nullptr));
    EXPECT_FALSE(IsEditingRecord(plain));
}

TEST_P(EditingPathTest, ARequiredFieldLeftEmptyTakesTheFocusIntoItsControl)
{
    auto* name = Add<TDBEdit>(QStringLiteral("Name"), 8);
    auto* age = Add<TDBEdit>(QStringLiteral("Age"), 40);
    auto* rich = Add<TDBRichEdit>(QStringLiteral("Rich"), 72);
    Show();
    FieldNamed("Name")->SetRequired(true);
    age->SetFocus();
    table->Insert();
    QTest::keyClicks(age->Widget(), "33");
    // Name is required and empty on the inserted record. Post fails naming it, the focus moves
    // into Name's edit, and the insert and the typed age survive.
    ExpectPostFails(QStringLiteral("Name"));
    EXPECT_TRUE(name->Focused());
    EXPECT_EQ(table->State(), dsInsert); // nothing lost
    EXPECT_EQ(age->Text(), QStringLiteral("33"));

    // The same for a rich edit.
    FieldNamed("Name")->SetRequired(false);
    // Only Rich is required now, so the failure names Rich and its rich edit takes the focus.
    FieldNamed("Rich")->SetRequired(true);
    age->SetFocus();
    ExpectPostFails(QStringLiteral("Rich"));
    EXPECT_TRUE(rich->Focused());
}

TEST_P(EditingPathTest, AValueRefusedOnPostTakesTheFocusIntoItsControl)
{
    auto* name = Add<TDBEdit>(QStringLiteral("Name"), 8);
    auto* age = Add<TDBEdit>(QStringLiteral("Age"), 40);
    Show();
    name->SetFocus();
    table->Edit();
    // SetText puts in the value without any typing.
    age->SetText(QStringLiteral("99999")); // out of the small integer's range
    ExpectPostFails(QStringLiteral("Age"));
    EXPECT_TRUE(age->Focused());
    EXPECT_EQ(age->Text(), QStringLiteral("99999"));
    EXPECT_EQ(table->State(), dsEdit);
}

// On a form that is not shown, a failing Post leaves the focus where it was.
TEST_P(EditingPathTest, AFieldErrorMovesNoFocusOnAFormThatIsNotShown)
{
    auto* name = Add<TDBEdit>(QStringLiteral("Name"), 8);
    FieldNamed("Name")->SetRequired(true);
    table->Insert();
    ExpectPostFails(QStringLiteral("Name"));
    EXPECT_FALSE(name->Focused());

    // Hidden or disabled controls on a shown form are skipped as well.
    Show();
    auto* other = Add<TDBEdit>(QStringLiteral("Age"), 40);
    other->SetFocus();
    // The failing field's control is hidden and later disabled, so the focus stays on the other
    // edit both times.
    name->SetVisible(false);
    ExpectPostFails(QStringLiteral("Name"));
    EXPECT_TRUE(other->Focused());
    name->SetVisible(true);
    name->SetEnabled(false);
    ExpectPostFails(QStringLiteral("Name"));
    EXPECT_TRUE(other->Focused());
}

TEST_P(EditingPathTest, PasteStartsTheEditWhereTheRecordCanBeEdited)
{
    enum Kind { Edit, Memo, Rich };
    enum How { Method, CtrlV, ShiftInsert };
    struct Case
    {
        const char* what;
        Kind kind;
        How how;
        std::function<void(TWinControl*)> arrange;
        bool pastes;
    };
    // Sets ReadOnly through the published property, which works for every kind of control in the
    // table.
    auto readOnly = [](TWinControl* c) { SetOrdProp(c, QStringLiteral("ReadOnly"), 1); };
    auto autoEditOff = [this](TWinControl*) { source->SetAutoEdit(false); };
    auto nothing = [](TWinControl*) {};
    const std::vector<Case> cases = {
        {"edit, PasteFromClipboard", Edit, Method, nothing, true},
        {"edit, Ctrl+V", Edit, CtrlV, nothing, true},
        {"edit, Shift+Insert", Edit, ShiftInsert, nothing, true},
        {"memo, PasteFromClipboard", Memo, Method, nothing, true},
        {"memo, Ctrl+V", Memo, CtrlV, nothing, true},
        {"memo, Shift+Insert", Memo, ShiftInsert, nothing, true},
        {"rich edit, PasteFromClipboard", Rich, Method, nothing, true},
        {"rich edit, Ctrl+V", Rich, CtrlV, nothing, true},
        {"read-only edit", Edit, Method, readOnly, false},
        {"read-only memo, Ctrl+V", Memo, CtrlV, readOnly, false},
        {"read-only rich edit", Rich, Method, readOnly, false},
        {"edit, AutoEdit off", Edit, Method, autoEditOff, false},
        {"memo, AutoEdit off, Shift+Insert", Memo, ShiftInsert, autoEditOff, false},
        {"rich edit, AutoEdit off, Ctrl+V", Rich, CtrlV, autoEditOff, false},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWinControl* control = nullptr;
        // Each case builds a new control at top 8 and deletes it at the end, so the cases never
        // share a control.
        if (c.kind == Edit)
            control = Add<TDBEdit>(QStringLiteral("Name"), 8);
        else if (c.kind == Memo)
            control = Add<TDBMemo>(QStringLiteral("Name"), 8);
        else
            control = Add<TDBRichEdit>(QStringLiteral("Rich"), 8);
        c.arrange(control);
        control->SetFocus();
        const QString before = PlainTextOf(control);
        // The clipboard is filled anew for each case.
        Clipboard()->SetAsText(QStringLiteral("Pasted"));
        if (c.how == Method)
            static_cast<TCustomEdit*>(control)->PasteFromClipboard();
        else if (c.how == CtrlV)
            QTest::keyClick(EditorOf(control), Qt::Key_V, Qt::ControlModifier);
        else
            QTest::keyClick(EditorOf(control), Qt::Key_Insert, Qt::ShiftModifier);
        // A paste that may happen opens the edit; a refused one leaves the table browsing and the
        // text as before.
        EXPECT_EQ(table->State(), c.pastes ? dsEdit : dsBrowse);
        EXPECT_EQ(PlainTextOf(control).contains(QStringLiteral("Pasted")), c.pastes)
            << PlainTextOf(control).toStdString();
        if (!c.pastes) {
            EXPECT_EQ(PlainTextOf(control), before);
        }
        // Cancel and AutoEdit on restore the table for the next case.
        table->Cancel();
        source->SetAutoEdit(true);
        delete control;
    }
}

TEST_P(EditingPathTest, TheKeyThatStartsARichEditsEditIsNotLostUnderTheReloadedRecord)
{
    // The first record's memo is empty: starting the edit loads the editor again.
    auto* rich = Add<TDBRichEdit>(QStringLiteral("Rich"), 8);
    Show();
    rich->SetFocus();
    // The key that starts the edit reloads the editor; both typed letters still end up in it.
    QTest::keyClicks(rich->Editor(), "xy");
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(rich->Editor()->toPlainText(), QStringLiteral("xy"));
}
