/*
 * Checks the Rich field through TDBRichEdit: the fixture stores two RTF documents and one
 * plain-text value in the three records, then binds a probe control that makes BeginEditing,
 * DataSave and MemoLoaded callable. The tests cover typing, Escape, read-only links, AutoDisplay
 * turned off, clipboard paste, formatting-only changes and hidden text. They compare the editor's
 * plain text with the RTF stored after Post, parsed back by RtfPlainText and ReadRtf. The last
 * test, on the single-engine fixture, checks that Tab reaches data-bound editors while the table
 * is browsing.
 */
#include "platform/dbctrls/DBRichEdit.h"
#include "platform/db/Fields.h"
#include "platform/richtext/Rtf.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QTest>
#include <QTextEdit>

using namespace vyn;
using namespace vyn::test;

namespace {

// Opens the protected state for the checks.
class TProbeRichEdit : public TDBRichEdit
{
public:
    using TDBRichEdit::BeginEditing;
    using TDBRichEdit::DataSave;
    using TDBRichEdit::MemoLoaded;
    using TDBRichEdit::TDBRichEdit;
};

// Fixture that gives each record a Rich value and binds a probe rich edit to it.
class DBRichEditTest : public DBCtrlsOnBothTest
{
protected:
    void SetUp() override
    {
        DBCtrlsOnBothTest::SetUp();
        // When the base skipped this engine, no table is set up, so nothing further may run.
        if (IsSkipped())
            return;
        // Rich text in the first two records; the third holds plain text.
        table->Edit();
        table->FieldByName(QStringLiteral("Rich"))
            ->SetAsVariant(Variant(QByteArray("{\\rtf1\\ansi Hello \\b world\\b0\\par}")));
        table->Post();
        table->Next();
        table->Edit();
        table->FieldByName(QStringLiteral("Rich"))
            ->SetAsVariant(Variant(QByteArray("{\\rtf1\\ansi Second\\par}")));
        table->Post();
        table->Next();
        table->Edit();
        table->FieldByName(QStringLiteral("Rich"))->SetAsString(QStringLiteral("just text"));
        table->Post();
        table->First();
        // The probe is created and bound only after the data is in place, so it loads the first
        // record's RTF.
        edit = new TProbeRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 300, 120);
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("Rich"));
    }
    TProbeRichEdit* edit = nullptr;
};

} // namespace

// Instantiates the rich-edit tests once for each engine parameter.
VYN_ON_EVERY_ENGINE(DBRichEditTest);

TEST_P(DBRichEditTest, TypingEditsAndPostingStoresRtfWithTheFormatting)
{
    Show();
    // Only the text appears, without the RTF formatting.
    EXPECT_EQ(edit->Text(), QStringLiteral("Hello world"));
    EXPECT_EQ(GetObjectProp(edit, QStringLiteral("DataSource")), source);
    edit->SetFocus();
    // The caret at position 0 makes the typed "Oh " come before the existing text.
    edit->SetSelStart(0);
    QTest::keyClicks(edit->Editor(), "Oh ");
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->Text(), QStringLiteral("Oh Hello world"));
    table->Post();
    const QByteArray stored = table->FieldByName(QStringLiteral("Rich"))->AsBytes();
    EXPECT_TRUE(stored.startsWith("{\\rtf"));
    // Parsing the stored RTF back gives the edited text.
    EXPECT_EQ(RtfPlainText(stored), QStringLiteral("Oh Hello world"));
    EXPECT_TRUE(stored.contains("\\b")); // the bold word kept its formatting

    table->Next();
    EXPECT_EQ(edit->Text(), QStringLiteral("Second")); // moving reloads at once
    table->Next();
    EXPECT_EQ(edit->Text(), QStringLiteral("just text")); // not RTF: shown as text
    EXPECT_EQ(table->FieldByName(QStringLiteral("Rich"))->AsString(), QStringLiteral("just text"));
}

// Escape puts back the field's content but leaves the table in dsEdit, hence the Cancel.
TEST_P(DBRichEditTest, EscapeRestoresAndRefusedStatesDropKeys)
{
    Show();
    edit->SetFocus();
    QTest::keyClicks(edit->Editor(), "xyz");
    EXPECT_NE(edit->Text(), QStringLiteral("Hello world"));
    QTest::keyClick(edit->Editor(), Qt::Key_Escape);
    EXPECT_EQ(edit->Text(), QStringLiteral("Hello world"));
    table->Cancel();

    // A read-only link never starts an edit; the editor stays as it is.
    edit->SetReadOnly(true);
    // After SetReadOnly, typed keys neither start an edit nor change the editor.
    QTest::keyClicks(edit->Editor(), "abc");
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(edit->Text(), QStringLiteral("Hello world"));
}

TEST_P(DBRichEditTest, AnUnchangedFieldKeepsCaretSelectionAndFormattingWhenTheEditStarts)
{
    Show();
    edit->SetSelStart(6);
    edit->SetSelLength(5);
    // The red colour exists only in the editor, not in the stored field.
    edit->SelAttributes()->SetColor(clRed); // not yet in the field
    edit->BeginEditing();
    EXPECT_EQ(table->State(), dsEdit);
    // When the field is unchanged, starting the edit does not reload the editor, so caret,
    // selection and colour survive, and DataSave returns an empty result.
    EXPECT_TRUE(edit->DataSave().isEmpty());
    EXPECT_EQ(edit->SelStart(), 6);
    EXPECT_EQ(edit->SelLength(), 5);
    EXPECT_EQ(edit->SelAttributes()->Color(), clRed);
    table->Cancel();

    // A field that changed meanwhile is loaded again.
    auto other = OpenTable();
    other->Edit();
    other->FieldByName(QStringLiteral("Rich"))
        ->SetAsVariant(Variant(QByteArray("{\\rtf1 Changed\\par}")));
    other->Post();
    // This time the field differs from what the editor shows, so starting the edit reloads it.
    edit->BeginEditing();
    EXPECT_EQ(edit->Text(), QStringLiteral("Changed"));
    table->Cancel();
}

TEST_P(DBRichEditTest, WithoutAutoDisplayTheLabelShowsUntilEnterLoadsTheMemo)
{
    // With AutoDisplay off, moving away and back leaves the memo unloaded and shows the label in
    // its place.
    edit->SetAutoDisplay(false);
    table->Next();
    table->Prior();
    Show();
    EXPECT_FALSE(edit->MemoLoaded());
    EXPECT_EQ(edit->Text(), QStringLiteral("(Rich)"));
    edit->SetFocus();
    QTest::keyClicks(edit->Editor(), "abc");
    // Typing into the label neither changes it nor starts an edit.
    EXPECT_EQ(edit->Text(), QStringLiteral("(Rich)"));
    EXPECT_EQ(table->State(), dsBrowse);
    // Return loads the memo without starting an edit.
    QTest::keyClick(edit->Editor(), Qt::Key_Return);
    EXPECT_TRUE(edit->MemoLoaded());
    EXPECT_EQ(edit->Text(), QStringLiteral("Hello world"));
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_P(DBRichEditTest, PasteStartsTheEditAndFormattingAloneMarksTheRecord)
{
    Show();
    edit->SetSelStart(0);
    // Selects "Hello" (positions 0 to 5) and copies it. The caret then goes to 11, the end of
    // "Hello world", so the paste appends it.
    edit->SetSelLength(5);
    edit->CopyToClipboard();
    edit->SetSelStart(11);
    edit->SetSelLength(0);
    edit->PasteFromClipboard();
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->Text(), QStringLiteral("Hello worldHello"));
    table->Cancel();

    // Formatting alone: the editor is marked modified and the post stores the change.
    edit->BeginEditing();
    // Only the italic style changes, no text, and Post still stores it.
    edit->SelectAll();
    edit->SelAttributes()->SetStyle(TFontStyles{fsItalic});
    table->Post();
    EXPECT_TRUE(table->FieldByName(QStringLiteral("Rich"))->AsBytes().contains("\\i"));
}

TEST_P(DBRichEditTest, HiddenTextIsNeitherShownNorLostWhenTheRecordIsPosted)
{
    // Hidden runs, marked \v, sit inside the first paragraph and make up all of the second one.
    const QByteArray rtf = "{\\rtf1\\ansi Hello {\\v hidden words }world\\par"
                           "{\\v a hidden paragraph}\\par}";
    TField* rich = table->FieldByName(QStringLiteral("Rich"));
    table->Edit();
    rich->SetAsVariant(Variant(rtf));
    table->Post();
    auto* name = Add<TDBEdit>(QStringLiteral("Name"), 140);
    Show();
    // The hidden words are not shown; the hidden second paragraph leaves only its line break.
    EXPECT_EQ(edit->Text(), QStringLiteral("Hello world\n"));
    EXPECT_EQ(edit->FindText(QStringLiteral("hidden"), 0, -1, {}), -1);

    // Another control edits the record and the record is posted.
    name->SetFocus();
    QTest::keyClicks(name->Widget(), "x");
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();
    // Posting after another control's edit keeps the stored document equal to what was written,
    // hidden runs included.
    EXPECT_EQ(ReadRtf(rich->AsBytes()), ReadRtf(rtf));

    // Edited in the rich edit itself, the hidden runs are written back around the new text.
    edit->SetFocus();
    // Position 11 is after "world", so the "!" joins the first paragraph's last run, which is what
    // the expected document gets below.
    edit->SetSelStart(11);
    QTest::keyClicks(edit->Editor(), "!");
    table->Post();
    const RichDocument stored = ReadRtf(rich->AsBytes());
    EXPECT_EQ(stored.PlainText(), QStringLiteral("Hello world!\n"));
    RichDocument expected = ReadRtf(rtf);
    expected.Paragraphs()[0].runs.back().text += QLatin1Char('!');
    EXPECT_EQ(stored, expected) << rich->AsBytes().toStdString();
}

// Runs on a single engine: Tab goes from the edit to the memo and then to the rich edit, even
// though they are read-only while browsing, and no edit starts.
TEST_F(DBCtrlsTest, TabStopsAtEditorsThatAreReadOnlyWhileBrowsing)
{
    auto* name = Add<TDBEdit>(QStringLiteral("Name"), 8);
    auto* memo = Add<TDBMemo>(QStringLiteral("Rich"), 40);
    auto* rich = new TDBRichEdit(form);
    rich->SetParent(form);
    rich->SetBounds(8, 80, 200, 60);
    rich->SetDataSource(source);
    rich->SetDataField(QStringLiteral("Rich"));
    Show();
    name->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(memo->Focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(rich->Focused());
    EXPECT_EQ(table->State(), dsBrowse);
}
