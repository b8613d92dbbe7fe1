// The rich edit control on a real form, offscreen: positions, search, formatting, paragraph
// rules, the modified state, keys, the clipboard and printing.
#include "platform/richtext/RichEdit.h"
#include "platform/core/Exception.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Stream.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/StdCtrls.h"
#include "tests/richtext/RichFormats.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

using namespace vyn;
using vyn::test::Fmt;
using vyn::test::Para;

namespace {

// Takes twips. Each argument goes straight into the format's left, first-line and right fields.
RichParaFormat Indents(int li, int fi, int ri)
{
    return Para([&](RichParaFormat& p) {
        p.li = li;
        p.fi = fi;
        p.ri = ri;
    });
}

const RichCharFormat kHidden = Fmt([](RichCharFormat& f) { f.hidden = true; });
const RichCharFormat kBold = Fmt([](RichCharFormat& f) { f.bold = true; });

// Hidden runs before, between and after shown ones, and a paragraph of hidden text alone.
RichDocument WithHiddenRuns()
{
    // The shown text is "before  after", an empty-looking paragraph, then "last". The double space
    // comes from "before " followed by " after".
    RichDocument d;
    d.AppendParagraph();
    d.AppendText(QStringLiteral("secret "), kHidden);
    d.AppendText(QStringLiteral("before "));
    d.AppendText(QStringLiteral("in between"), kHidden);
    d.AppendText(QStringLiteral(" after"), kBold);
    d.AppendText(QStringLiteral(" tail note"), kHidden);
    d.AppendParagraph();
    d.AppendText(QStringLiteral("a paragraph of hidden text"), kHidden);
    d.AppendParagraph();
    d.AppendText(QStringLiteral("last"));
    return d;
}

// A document of one paragraph per entry, each one run of default format.
RichDocument Paragraphs(const std::vector<std::pair<RichParaFormat, QString>>& paras)
{
    // Each pair becomes one paragraph with that format and one default-formatted run. An empty
    // string gives an empty paragraph.
    RichDocument d;
    for (const auto& [format, text] : paras) {
        d.AppendParagraph(format);
        d.AppendText(text);
    }
    return d;
}

class RichEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own application object and a 400×300 form with an editor. OnChange
        // counts change notifications into changes.
        m_app = std::make_unique<TApplication>();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        edit = new TRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 0, 380, 280);
        edit->OnChange = [this](TObject*) { ++changes; };
    }
    void TearDown() override
    {
        // Clears any PDF redirect a test set. The form, and the editor it owns, is destroyed
        // before the application object.
        SetPrintToPdf(QString());
        form.reset();
        m_app.reset();
    }

    // Goes through the RTF writer and the control's loader, and Saved reads the control's RTF
    // back, so comparisons are made on documents rather than bytes.
    void Load(const RichDocument& doc) { edit->LoadRichText(WriteRtf(doc)); }
    RichDocument Saved() const { return ReadRtf(edit->RichText()); }
    // What the widget itself shows.
    QString Shown() const
    {
        // Calling Editor() builds the widget if it is not built yet. toRawText keeps non-breaking
        // spaces and U+2028 line breaks. Only paragraph separators are turned into '\n'.
        return edit->Editor()->document()->toRawText().replace(QChar::ParagraphSeparator,
                                                               QLatin1Char('\n'));
    }
    void Select(int start, int length)
    {
        // The start is set before the length, because the length counts from the current start.
        edit->SetSelStart(start);
        edit->SetSelLength(length);
    }

    std::unique_ptr<TApplication> m_app;
    std::unique_ptr<TForm> form;
    TRichEdit* edit = nullptr;
    int changes = 0;
};

// Each document goes into the editor and comes back out through the codec unchanged, and the
// plain text the control reports before the editor is built equals the one after.
TEST_F(RichEdit, DocumentsPassThroughTheEditorUnchanged)
{
    RichDocument lists;
    lists.AppendParagraph(Para([](RichParaFormat& p) {
        p.numbering = {RichNumberStyle::Bullet, 0, 1};
        p.SetIndents(0, 360, 0);
    }));
    lists.AppendText(QStringLiteral("bullet"));
    lists.AppendParagraph(Para([](RichParaFormat& p) {
        p.numbering = {RichNumberStyle::Bullet, 0, 1};
        p.SetIndents(0, 360, 0);
    }));
    lists.AppendText(QStringLiteral("bullet two"));
    lists.AppendParagraph(Para([](RichParaFormat& p) {
        p.numbering = {RichNumberStyle::LowerRoman, 1, 4};
        p.alignment = RichAlignment::Justify;
    }));
    lists.AppendText(QStringLiteral("roman from iv"));
    lists.AppendParagraph(Para([](RichParaFormat& p) {
        p.numbering = {RichNumberStyle::OrdinalText, 0, 1};
    }));
    lists.AppendText(QStringLiteral("ordinal text, which the editor shows as numbers"));

    RichDocument runs;
    runs.AppendParagraph(Para([](RichParaFormat& p) {
        p.alignment = RichAlignment::Center;
        p.li = -50;
        p.fi = 10;
        p.ri = 725;
    }));
    runs.AppendText(QStringLiteral("plain "));
    runs.AppendText(QStringLiteral("bold"), Fmt([](RichCharFormat& f) { f.bold = true; }));
    runs.AppendText(QStringLiteral(" serif"), Fmt([](RichCharFormat& f) {
                        f.fontName = QStringLiteral("Times New Roman");
                        f.sizeHalfPoints = 21;
                        f.italic = f.underline = f.strikeOut = true;
                        f.color = QColor(0x12, 0x34, 0x56);
                    }));
    // A tab and a U+2028 line break inside a run must survive as characters, not as new
    // paragraphs.
    runs.AppendText(QStringLiteral(" tab\there, line\u2028break"));

    const std::vector<std::pair<const char*, RichDocument>> cases = {
        {"empty", RichDocument()},
        {"two paragraphs", Paragraphs({{{}, "one"}, {{}, "two"}})},
        {"last paragraph empty", Paragraphs({{{}, "end"}, {{}, ""}})},
        {"blank paragraphs between", Paragraphs({{{}, "a"}, {{}, ""}, {{}, ""}, {{}, "b"}})},
        {"beyond latin", Paragraphs({{{}, QStringLiteral("café\u00a0€ \U0001F600 Ωμέγα")}})},
        {"lists", lists},
        {"runs", runs},
        {"hidden runs", WithHiddenRuns()},
        {"hidden text alone",
         [] {
             RichDocument d;
             d.AppendParagraph();
             d.AppendText(QStringLiteral("nothing shown"), kHidden);
             return d;
         }()},
    };
    for (const auto& [name, doc] : cases) {
        SCOPED_TRACE(name);
        Load(doc);
        // Until Shown() builds the widget, Text() and GetTextLen() answer from the loaded
        // document. The second Text() call checks the built widget gives the same answer.
        EXPECT_EQ(edit->Text(), doc.PlainText()); // answered before the editor is built
        EXPECT_EQ(edit->GetTextLen(), doc.PlainText().size());
        EXPECT_EQ(Shown(), doc.PlainText());
        EXPECT_EQ(edit->Text(), doc.PlainText());
        // Loading must neither change the document nor mark the control modified.
        EXPECT_EQ(Saved(), doc);
        EXPECT_FALSE(edit->Modified());
    }
}

// Hidden text is neither shown nor counted nor found, yet edits around it keep it, once, beside
// the shown text it stood by.
TEST_F(RichEdit, HiddenTextStaysOutOfSightAndSurvivesEditing)
{
    const RichDocument doc = WithHiddenRuns();
    const QString shown = QStringLiteral("before  after\n\nlast");
    // The first pass answers from the loaded document alone. The second pass first builds the
    // widget through Shown().
    for (bool built : {false, true}) {
        SCOPED_TRACE(built ? "in the editor" : "before the editor is built");
        Load(doc);
        if (built) {
            EXPECT_EQ(Shown(), shown);
        }
        EXPECT_EQ(edit->Text(), shown);
        EXPECT_EQ(edit->GetTextLen(), shown.size());
        for (const char* word : {"secret", "between", "tail", "paragraph"})
            EXPECT_EQ(edit->FindText(QString::fromLatin1(word), 0, -1, {}), -1) << word;
        // Positions skip hidden text: "before " is 0–6 and " after" is 7–12, so "after" is found
        // at 8. The break is at 13, the hidden paragraph's break at 14, and "last" starts at 15.
        EXPECT_EQ(edit->FindText(QStringLiteral("after"), 0, -1, {}), 8);
        EXPECT_EQ(edit->FindText(QStringLiteral("last"), 0, -1, {stWholeWord}), 15);
    }
    edit->SelectAll();
    EXPECT_EQ(edit->SelText(), shown);

    // Expected: the document with the shown runs of the first paragraph replaced.
    const auto firstParagraph = [&](std::vector<RichRun> runs) {
        RichDocument d = doc;
        d.Paragraphs()[0].runs = std::move(runs);
        return d;
    };
    const RichRun secret{QStringLiteral("secret "), kHidden};
    const RichRun between{QStringLiteral("in between"), kHidden};
    const RichRun tail{QStringLiteral(" tail note"), kHidden};
    const auto boldItalic = Fmt([](RichCharFormat& f) { f.bold = f.italic = true; });
    const struct
    {
        const char* name;
        std::function<void()> edit;
        RichDocument expected;
    } cases[] = {
        {"typing at the very start",
         [&] {
             edit->SetSelStart(0);
             QTest::keyClicks(edit->Editor(), "X");
         },
         firstParagraph({secret,
                         {QStringLiteral("Xbefore "), {}},
                         between,
                         {QStringLiteral(" after"), kBold},
                         tail})},
        {"typing where hidden text lies between",
         [&] {
             // Position 7 lies between "before " and the hidden "in between". The typed letter
             // joins the shown run before it, and the hidden run stays after it.
             edit->SetSelStart(7);
             QTest::keyClicks(edit->Editor(), "Y");
         },
         firstParagraph({secret,
                         {QStringLiteral("before Y"), {}},
                         between,
                         {QStringLiteral(" after"), kBold},
                         tail})},
        {"typing at the end of the paragraph",
         [&] {
             // Position 13 is the end of the shown text. "Z" joins the bold run, and the hidden
             // tail stays after it.
             edit->SetSelStart(13);
             QTest::keyClicks(edit->Editor(), "Z");
         },
         firstParagraph({secret,
                         {QStringLiteral("before "), {}},
                         between,
                         {QStringLiteral(" afterZ"), kBold},
                         tail})},
        {"formatting part of the text that carries hidden runs",
         [&] {
             // Selects "af" in " after". The bold run splits into three pieces, and the hidden
             // runs are untouched.
             Select(8, 2);
             edit->SelAttributes()->SetStyle({fsBold, fsItalic});
         },
         firstParagraph({secret,
                         {QStringLiteral("before "), {}},
                         between,
                         {QStringLiteral(" "), kBold},
                         {QStringLiteral("af"), boldItalic},
                         {QStringLiteral("ter"), kBold},
                         tail})},
        {"deleting the first character that carries them",
         [&] {
             // Deletes the leading space of " after", the run right after the hidden "in between".
             // The hidden run remains once, in place.
             Select(7, 1);
             QTest::keyClick(edit->Editor(), Qt::Key_Delete);
         },
         firstParagraph({secret,
                         {QStringLiteral("before "), {}},
                         between,
                         {QStringLiteral("after"), kBold},
                         tail})},
        {"a new paragraph after text that carries hidden runs",
         [&] {
             // The new empty paragraph goes after the first one, and the hidden tail stays in the
             // first paragraph.
             edit->SetSelStart(13);
             QTest::keyClick(edit->Editor(), Qt::Key_Return);
         },
         [&] {
             RichDocument d = doc;
             d.Paragraphs().insert(d.Paragraphs().begin() + 1, RichParagraph{});
             return d;
         }()},
        {"typing into the paragraph of hidden text",
         [&] {
             // Position 14 is the paragraph that holds only hidden text. The typed word becomes a
             // new shown run in front of it.
             edit->SetSelStart(14);
             QTest::keyClicks(edit->Editor(), "new");
         },
         [&] {
             RichDocument d = doc;
             std::vector<RichRun>& runs = d.Paragraphs()[1].runs;
             runs.insert(runs.begin(), RichRun{QStringLiteral("new"), {}});
             return d;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(doc);
        c.edit();
        EXPECT_TRUE(edit->Modified());
        EXPECT_EQ(edit->Text(), c.expected.PlainText()) << edit->Text().toStdString();
        EXPECT_EQ(Saved(), c.expected) << edit->RichText().toStdString();
    }

    // Copied with the shown text around it, hidden text goes along; without it, it does not.
    Load(doc);
    // The whole shown text of the first paragraph is copied, so its hidden runs go along. A
    // selection inside one shown run ("efo", positions 1–3) carries no hidden text.
    Select(0, 13);
    edit->CopyToClipboard();
    RichDocument whole;
    whole.Paragraphs().push_back(doc.Paragraphs()[0]);
    EXPECT_EQ(ReadRtf(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"))),
              whole);
    Select(1, 3);
    edit->CopyToClipboard();
    RichDocument part;
    part.AppendParagraph();
    part.AppendText(QStringLiteral("efo"));
    EXPECT_EQ(ReadRtf(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"))),
              part);
    // Pasted into another editor, it stays hidden there.
    Select(0, 13);
    edit->CopyToClipboard();
    auto* other = new TRichEdit(form.get());
    other->SetParent(form.get());
    other->SetText(QStringLiteral("[]"));
    other->SetSelStart(1);
    // Pasted between the brackets, the hidden runs arrive with their hidden format. They are
    // missing from Text() and FindText, but present in the RTF.
    other->PasteFromClipboard();
    EXPECT_EQ(other->Text(), QStringLiteral("[before  after]"));
    EXPECT_EQ(other->FindText(QStringLiteral("secret"), 0, -1, {}), -1);
    EXPECT_TRUE(other->RichText().contains("in between")) << other->RichText().toStdString();
}

TEST_F(RichEdit, PositionsCountOnePerCharacterAndParagraphBreak)
{
    // The positions are "first" 0–4, break 5, "sec", U+2028 and "ond" 6–12, break 13, and "third"
    // 14–18. The line separator counts as one ordinary character at position 9.
    Load(Paragraphs({{{}, "first"}, {{}, QStringLiteral("sec\u2028ond")}, {{}, "third"}}));
    Select(3, 6); // "st", the break, "sec"
    EXPECT_EQ(edit->SelText(), QStringLiteral("st\nsec"));
    EXPECT_EQ(edit->SelText(), edit->Text().mid(3, 6));
    Select(9, 8);
    EXPECT_EQ(edit->SelText(), QStringLiteral("\u2028ond\nthi"));
    // A length past the end is clamped, so the selection ends at GetTextLen().
    Select(10, 1000);
    EXPECT_EQ(edit->SelStart(), 10);
    EXPECT_EQ(edit->SelLength(), edit->GetTextLen() - 10);

    Select(6, 4);
    // Replaces "sec" and U+2028 (positions 6–9). The CRLF becomes one paragraph break, and the
    // caret ends after the inserted text: 6 + "X", break, "Y" = 9.
    edit->SetSelTextBuf(QStringLiteral("X\r\nY"));
    EXPECT_EQ(edit->Text(), QStringLiteral("first\nX\nYond\nthird"));
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->SelStart(), 9); // right after the inserted text
    EXPECT_EQ(edit->Lines()->Count(), 4);
    EXPECT_EQ(edit->Lines()->Strings(2), QStringLiteral("Yond"));

    edit->SelectAll();
    EXPECT_EQ(edit->SelLength(), edit->GetTextLen());
}

TEST_F(RichEdit, FindTextFindsTheFirstOccurrenceWhollyInsideTheRange)
{
    // 0         1         2         3
    // 0123456789012345678901234567890123456789
    // The cat scattered; CAT_dog cat¶Cat end.
    Load(Paragraphs({{{}, "The cat scattered; CAT_dog cat"}, {{}, "Cat end."}}));
    ASSERT_EQ(edit->GetTextLen(), 39);
    const TSearchTypes none, whole{stWholeWord}, match{stMatchCase};
    const TSearchTypes both{stWholeWord, stMatchCase};
    struct Case
    {
        const char* text;
        int start, length;
        TSearchTypes options;
        int expected;
    };
    const Case cases[] = {
        {"cat", 0, 39, none, 4},
        {"cat", 5, 34, none, 9}, // inside "scattered"
        {"CAT", 0, 39, match, 19},
        {"cat", 5, 34, whole, 27}, // neither "scattered" nor "CAT_dog"
        {"dog", 0, 39, whole, -1}, // an underscore joins words
        {"Cat", 0, 39, both, 31},
        {"cat", 0, 6, none, -1}, // crosses the end of the range
        {"cat", 4, 3, none, 4},  // fills the range exactly
        {"cat", 28, 11, none, 31},
        {"cat\ncat", 0, 39, none, 27}, // across a paragraph break
        {"end.", 0, 39, whole, 35},
        {"cat", 30, 1000, none, 31}, // a range past the end stops at the end
        {"cat", 31, 2, none, -1},
        {"cat", 0, -1, match, 4}, // a negative length runs to the end
        {"", 0, 39, none, -1},
    };
    // Once answered from the loaded text, once from the built editor.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass answers from the loaded text. In the second pass, calling Editor() builds
        // the widget, and the answers must stay the same.
        if (pass == 1)
            edit->Editor();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << " '" << c.text << "' from "
                                            << c.start << " for " << c.length);
            EXPECT_EQ(edit->FindText(QString::fromUtf8(c.text), c.start, c.length, c.options),
                      c.expected);
        }
    }
}

// SetText with the RTF bytes is recognised as RTF and loads the document. Plain text with CRLF
// reads back with '\n'.
TEST_F(RichEdit, TextAndStreamsTellRtfFromPlainText)
{
    const RichDocument doc = Paragraphs({{Indents(400, -370, 0), "one"}, {{}, "two"}});
    const QByteArray rtf = WriteRtf(doc);

    edit->SetText(QString::fromLatin1(rtf));
    EXPECT_EQ(Saved(), doc);
    edit->SetText(QStringLiteral("plain\r\ntext\n"));
    EXPECT_EQ(edit->Text(), QStringLiteral("plain\ntext\n"));

    TMemoryStream in(rtf);
    edit->Lines()->LoadFromStream(&in);
    EXPECT_EQ(Saved(), doc);
    TMemoryStream out;
    edit->Lines()->SaveToStream(&out);
    EXPECT_EQ(ReadRtf(out.Memory()), doc);

    // Bytes that are not UTF-8 are Windows-1252; a line list ends with its last line break.
    TMemoryStream cp1252(QByteArray("caf\xe9\r\nna\xefve\r\n"));
    // The bytes 0xE9 and 0xEF are invalid UTF-8 here, so they are read as é and ï. The final CRLF
    // ends the last line instead of adding an empty paragraph.
    edit->Lines()->LoadFromStream(&cp1252);
    EXPECT_EQ(edit->Text(), QStringLiteral("café\nnaïve"));
    edit->Lines()->SetText(QString::fromLatin1(rtf));
    EXPECT_EQ(Saved(), doc);

    // Plain text mode reads RTF as the characters it is made of and writes plain lines.
    edit->SetPlainText(true);
    edit->SetText(QString::fromLatin1(rtf));
    EXPECT_EQ(edit->Text(), QString::fromLatin1(rtf));
    edit->Lines()->SetText(QStringLiteral("a\r\nb\r\n"));
    TMemoryStream plain;
    edit->Lines()->SaveToStream(&plain);
    EXPECT_EQ(plain.Memory(), QByteArray("a\r\nb\r\n"));
    edit->SetPlainText(false);

    // Malformed RTF shows the text it holds.
    edit->SetText(QStringLiteral("{\\rtf1 {\\b broken} te\\'xt"));
    EXPECT_TRUE(edit->Text().startsWith(QStringLiteral("broken te")));
    EXPECT_EQ(Shown(), edit->Text());
}

TEST_F(RichEdit, LinesAreParagraphs)
{
    edit->Lines()->SetText(QString::fromLatin1(WriteRtf(
        Paragraphs({{Para([](RichParaFormat& p) { p.alignment = RichAlignment::Right; }), "one"},
                    {{}, "two"}}))));
    TStrings* lines = edit->Lines();
    EXPECT_EQ(lines->Count(), 2);
    // The list goes [one,two] → Add three → Insert zero at 0 → Put(2) replaces "two" → Delete(1)
    // drops "one", leaving zero, TWO, three. Text() ends each line with CRLF.
    lines->Add(QStringLiteral("three"));
    lines->Insert(0, QStringLiteral("zero"));
    lines->Put(2, QStringLiteral("TWO"));
    lines->Delete(1);
    EXPECT_EQ(lines->Text(), QStringLiteral("zero\r\nTWO\r\nthree\r\n"));
    // Index 3 is past the last of three lines, so it throws.
    EXPECT_THROW(lines->Get(3), Exception);
    lines->Delete(2);
    lines->Delete(0);
    EXPECT_EQ(edit->Text(), QStringLiteral("TWO"));
    lines->Clear();
    EXPECT_EQ(lines->Count(), 0);
    lines->Add(QStringLiteral("only"));
    EXPECT_EQ(edit->Text(), QStringLiteral("only"));
}

TEST_F(RichEdit, ParagraphAttributesReadInPointsTowardsZero)
{
    RichDocument doc = Paragraphs({
        {Indents(400, -370, 30), "a"},
        {Para([](RichParaFormat& p) {
             p.li = -50;
             p.fi = 10;
             p.ri = -30;
             p.alignment = RichAlignment::Center;
         }),
         "b"},
        {Para([](RichParaFormat& p) {
             p.SetIndents(0, 360, 0);
             p.numbering = {RichNumberStyle::Bullet, 0, 1};
             p.alignment = RichAlignment::Right;
         }),
         "c"},
        {Para([](RichParaFormat& p) {
             p.numbering = {RichNumberStyle::Arabic, 0, 1};
             p.alignment = RichAlignment::Justify;
         }),
         "d"},
        {Para([](RichParaFormat& p) {
             p.numbering = {RichNumberStyle::LowerLetter, 2, 1};
         }),
         "e"},
    });
    struct Row
    {
        int first, left, right;
        TAlignment alignment;
        TNumberingStyle numbering;
    };
    // Reading divides twips by 20 and truncates toward zero. FirstIndent is li + fi, LeftIndent is
    // −fi, RightIndent is ri. Row 1: (400 − 370) / 20 = 1.5 → 1, 370 / 20 = 18.5 → 18, 30 / 20 =
    // 1. Row 2: −40 / 20 = −2, 10 / 20 = 0.5 → 0, −30 / 20 = −1.5 → −1. Any numbering other than a
    // bullet reads as arabic numbers.
    const Row rows[] = {
        {1, 18, 1, taLeftJustify, nsNone},         {-2, 0, -1, taCenter, nsNone},
        {0, 18, 0, taRightJustify, nsBullet},      {0, 0, 0, taJustify, nsArabicNumbers},
        {0, 0, 0, taLeftJustify, nsArabicNumbers},
    };
    Load(doc);
    TParaAttributes* para = edit->Paragraph();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Position 2·i is the i-th one-letter paragraph: its letter is at 2·i and its break at 2·i
        // + 1.
        Select(2 * i, 0);
        EXPECT_EQ(para->FirstIndent(), rows[i].first);
        EXPECT_EQ(para->LeftIndent(), rows[i].left);
        EXPECT_EQ(para->RightIndent(), rows[i].right);
        EXPECT_EQ(para->Alignment(), rows[i].alignment);
        EXPECT_EQ(para->Numbering(), rows[i].numbering);
    }
    EXPECT_FALSE(rows[3].alignment == taLeftJustify || rows[3].alignment == taCenter ||
                 rows[3].alignment == taRightJustify);
}

TEST_F(RichEdit, ParagraphWritesFollowTheRules)
{
    struct Case
    {
        const char* name;
        RichParaFormat before;
        std::function<void(TParaAttributes*)> write;
        RichParaFormat after;
    };
    const RichNumbering bullet{RichNumberStyle::Bullet, 0, 1};
    const auto bulleted = [&](int li, int fi, int ri) {
        RichParaFormat p = Indents(li, fi, ri);
        p.numbering = bullet;
        return p;
    };
    // A bullet raises a left indent below 10 points to 10 and keeps the first line in place. In
    // case one, first 40 and left 100 twips become first 40 and left 200. In case two, 199 twips
    // read as 9 points and are also raised to 200.
    const Case cases[] = {
        {"bullet raises a left indent of 5 to 10", Indents(140, -100, 0),
         [](TParaAttributes* p) { p->SetNumbering(nsBullet); }, bulleted(240, -200, 0)},
        {"bullet raises 199 twips, read as 9", Indents(199, -199, 0),
         [](TParaAttributes* p) { p->SetNumbering(nsBullet); }, bulleted(200, -200, 0)},
        {"bullet raises a negative left indent", Indents(0, 40, 0),
         [](TParaAttributes* p) { p->SetNumbering(nsBullet); }, bulleted(240, -200, 0)},
        {"bullet keeps a left indent of 15", Indents(300, -300, 0),
         [](TParaAttributes* p) { p->SetNumbering(nsBullet); }, bulleted(300, -300, 0)},
        {"none sets the left indent to 0", bulleted(460, -360, 20),
         [](TParaAttributes* p) { p->SetNumbering(nsNone); }, Indents(100, 0, 20)},
        {"a first indent of 30 twips reads 1 and is written as 20", Indents(30, 0, 0),
         [](TParaAttributes* p) { p->SetFirstIndent(p->FirstIndent()); }, Indents(20, 0, 0)},
        {"left indent keeps the first line", Indents(100, 0, 0),
         [](TParaAttributes* p) { p->SetLeftIndent(-3); }, Indents(40, 60, 0)},
        {"right indent", Indents(0, 0, 0), [](TParaAttributes* p) { p->SetRightIndent(-7); },
         Indents(0, 0, -140)},
        {"the dialog's order leaves exactly its indents", bulleted(360, -360, 0),
         [](TParaAttributes* p) {
             // After SetNumbering, a left indent of 5 points is accepted as written. The raise to
             // 10 points happens only inside SetNumbering, so the order of the writes matters.
             p->SetNumbering(nsBullet);
             p->SetFirstIndent(2);
             p->SetLeftIndent(5);
             p->SetRightIndent(0);
             p->SetAlignment(taCenter);
         },
         Para([&](RichParaFormat& p) {
             p.SetIndents(40, 100, 0);
             p.numbering = bullet;
             p.alignment = RichAlignment::Center;
         })},
        {"justified becomes left",
         Para([](RichParaFormat& p) { p.alignment = RichAlignment::Justify; }),
         [](TParaAttributes* p) { p->SetAlignment(taLeftJustify); }, RichParaFormat()},
        {"numbering other than a bullet is removed", Para([](RichParaFormat& p) {
             p.numbering = {RichNumberStyle::UpperRoman, 0, 1};
         }),
         [](TParaAttributes* p) { p->SetNumbering(nsNone); }, RichParaFormat()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from one paragraph, so the saved document must still have exactly one.
        Load(Paragraphs({{c.before, "text"}}));
        c.write(edit->Paragraph());
        ASSERT_EQ(Saved().Paragraphs().size(), 1u);
        EXPECT_EQ(Saved().Paragraphs()[0].format, c.after);
        EXPECT_TRUE(edit->Modified());
    }
}

TEST_F(RichEdit, ParagraphWritesApplyToEveryParagraphTheSelectionTouches)
{
    // "one" 0-2, break 3, "two" 4-6, break 7, "three" 8-12
    Load(Paragraphs({{Indents(40, 0, 0), "one"}, {Indents(60, 0, 0), "two"}, {{}, "three"}}));
    TParaAttributes* para = edit->Paragraph();
    // Positions 1–4 reach from "one" into "two". A read reports the first touched paragraph (40
    // twips = 2 points), and writes go to both paragraphs.
    Select(1, 4);                      // from inside "one" into "two"
    EXPECT_EQ(para->FirstIndent(), 2); // the first paragraph's
    para->SetNumbering(nsBullet);
    // SetNumbering raised the left indent to 10 points on its own, before any indent write.
    EXPECT_EQ(para->LeftIndent(), 10); // at once, before any other write
    para->SetFirstIndent(1);
    std::vector<RichParagraph> p = Saved().Paragraphs();
    EXPECT_EQ(p[0].format, p[1].format);
    EXPECT_EQ(p[0].format.FirstIndent(), 20);
    EXPECT_EQ(p[2].format, RichParaFormat());

    // The range 0–7 ends just before position 8, the start of "three", so the third paragraph
    // keeps its alignment.
    Select(0, 8); // ends at the very start of "three", which it does not touch
    para->SetAlignment(taRightJustify);
    p = Saved().Paragraphs();
    EXPECT_EQ(p[1].format.alignment, RichAlignment::Right);
    EXPECT_EQ(p[2].format.alignment, RichAlignment::Left);
    // Position 7 is the break that ends "two", so the two selected characters touch both "two" and
    // "three".
    Select(7, 2); // the break before "three" and its first letter
    para->SetAlignment(taCenter);
    EXPECT_EQ(Saved().Paragraphs()[1].format.alignment, RichAlignment::Center);
    EXPECT_EQ(Saved().Paragraphs()[2].format.alignment, RichAlignment::Center);
}

TEST_F(RichEdit, IndentsOfAnySizeStayWithinTheWidestPage)
{
    // Points times 20 would overflow an int; every indent is kept within 1584 points.
    struct Case
    {
        int written;
        int read;
    } cases[] = {{INT_MAX, 1584}, {INT_MIN, -1584}, {1585, 1584},     {-1585, -1584},
                 {1584, 1584},    {-1584, -1584},   {107374183, 1584}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Load(Paragraphs({{{}, "text"}}));
        TParaAttributes* para = edit->Paragraph();
        para->SetFirstIndent(c.written);
        para->SetLeftIndent(c.written);
        para->SetRightIndent(c.written);
        EXPECT_EQ(para->FirstIndent(), c.read);
        EXPECT_EQ(para->LeftIndent(), c.read);
        EXPECT_EQ(para->RightIndent(), c.read);
        const RichParaFormat saved = Saved().Paragraphs()[0].format;
        EXPECT_EQ(saved.FirstIndent(), c.read * 20);
        EXPECT_EQ(saved.LeftIndent(), c.read * 20);
        EXPECT_EQ(saved.RightIndent(), c.read * 20);
    }
}

TEST_F(RichEdit, SelectionAttributesOnPartOfAParagraph)
{
    edit->Font()->SetName(QStringLiteral("Arial"));
    edit->Font()->SetSize(10);
    edit->SetText(QStringLiteral("Hello brave world"));
    TTextAttributes* sel = edit->SelAttributes();
    // Selects "brave" (positions 6–10). Attributes the selection does not set come from the
    // control's font, Arial 10.
    Select(6, 5);
    EXPECT_EQ(sel->Name(), QStringLiteral("Arial")); // the control's font fills in
    EXPECT_EQ(sel->Size(), 10);
    sel->SetStyle({fsBold, fsUnderline});
    sel->SetColor(clRed);
    sel->SetName(QStringLiteral("Times New Roman"));
    sel->SetSize(14);
    EXPECT_EQ(sel->Name(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(sel->Size(), 14);
    // The height in pixels for 14 points, which is 19 here (14 × 96 / 72 = 18.67, rounded up).
    EXPECT_EQ(sel->Height(), 19);
    EXPECT_EQ(sel->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(sel->Color(), clRed);

    const RichParagraph p = Saved().Paragraphs().at(0);
    // Formatting the middle word splits the paragraph into three runs. The runs on either side
    // keep the control's format, 10 points = 20 half-points.
    ASSERT_EQ(p.runs.size(), 3u);
    EXPECT_EQ(p.runs[0].text, QStringLiteral("Hello "));
    EXPECT_FALSE(p.runs[0].format.bold);
    EXPECT_EQ(p.runs[0].format.sizeHalfPoints, 20);
    EXPECT_EQ(p.runs[1].text, QStringLiteral("brave"));
    EXPECT_EQ(p.runs[1].format, Fmt([](RichCharFormat& f) {
                  f.fontName = QStringLiteral("Times New Roman");
                  f.sizeHalfPoints = 28;
                  f.bold = f.underline = true;
                  f.color = QColor(255, 0, 0);
              }));
    EXPECT_EQ(p.runs[2].format, p.runs[0].format);
    // The classic name shows in its Liberation face.
    QTextCursor c = edit->Editor()->textCursor();
    // Position 8 is inside "brave". The widget draws the font as Liberation Serif, while the saved
    // document keeps "Times New Roman".
    c.setPosition(8);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList(),
              QStringList{QStringLiteral("Liberation Serif")});

    // To and from a font, as one change.
    TFont font;
    font.Assign(sel);
    EXPECT_EQ(font.Name(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(font.Size(), 14);
    EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(font.Color(), clRed);
    font.SetName(QStringLiteral("Courier New"));
    font.SetStyle({fsItalic});
    // clWindowText counts as the automatic colour, so the run is saved without a colour.
    font.SetColor(clWindowText); // the automatic colour
    Select(0, 5);
    const int before = changes;
    // Assigning a whole font applies name, size, style and colour as one change. The size stays 14
    // points (28 half-points), taken from the font read above.
    sel->Assign(&font);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(Saved().Paragraphs()[0].runs[0].format, Fmt([](RichCharFormat& f) {
                  f.fontName = QStringLiteral("Courier New");
                  f.sizeHalfPoints = 28;
                  f.italic = true;
              }));

    // The default attributes are the control's font.
    EXPECT_EQ(edit->DefAttributes()->Name(), QStringLiteral("Arial"));
    // Changing the default attributes changes the control's font, and runs that use it save the
    // new size: 12 points = 24 half-points.
    edit->DefAttributes()->SetSize(12);
    EXPECT_EQ(edit->Font()->Size(), 12);
    EXPECT_EQ(Saved().Paragraphs()[0].runs.back().format.sizeHalfPoints, 24);
}

TEST_F(RichEdit, AChangeOfFormattingAloneMarksTheControlModified)
{
    const struct
    {
        const char* name;
        std::function<void(TRichEdit*)> change;
        bool modifies;
    } cases[] = {
        {"selecting", [](TRichEdit* e) { e->SelectAll(); }, false},
        {"the control's font", [](TRichEdit* e) { e->Font()->SetSize(20); }, false},
        {"bold at the caret, no text yet",
         [](TRichEdit* e) { e->SelAttributes()->SetStyle({fsBold}); }, false},
        {"bold on a selection",
         [](TRichEdit* e) {
             e->SelectAll();
             e->SelAttributes()->SetStyle({fsBold});
         },
         true},
        {"a colour",
         [](TRichEdit* e) {
             e->SetSelStart(2);
             e->SetSelLength(1);
             e->SelAttributes()->SetColor(clBlue);
         },
         true},
        {"alignment", [](TRichEdit* e) { e->Paragraph()->SetAlignment(taCenter); }, true},
        {"indent", [](TRichEdit* e) { e->Paragraph()->SetRightIndent(3); }, true},
        {"text", [](TRichEdit* e) { e->SetSelTextBuf(QStringLiteral("x")); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetText clears Modified, so each case starts unmodified. OnChange must fire exactly when
        // Modified becomes true.
        edit->SetText(QStringLiteral("some text"));
        EXPECT_FALSE(edit->Modified());
        const int before = changes;
        c.change(edit);
        EXPECT_EQ(edit->Modified(), c.modifies);
        EXPECT_EQ(changes, before + (c.modifies ? 1 : 0));
    }
    edit->SetModified(false);
    EXPECT_FALSE(edit->Modified());
}

// A descendant as a data-aware one would be: it drops a character, and makes itself writable
// when the user pastes.
class TGuardedRichEdit : public TRichEdit
{
public:
    using TRichEdit::TRichEdit;
    QStringList Log;

protected:
    void KeyPress(QChar& Key) override
    {
        // Every key reaches this override before the base class and the editor. Setting '#' to a
        // null QChar means the character is never inserted.
        Log << QStringLiteral("press ") + Key;
        if (Key == QLatin1Char('#'))
            Key = QChar();
        TRichEdit::KeyPress(Key);
    }
    void BeforePaste() override
    {
        Log << QStringLiteral("paste");
        // Clearing read-only here is what lets a paste go through while the control is read-only.
        SetReadOnly(false);
    }
};

TEST_F(RichEdit, KeysReachTheDescendantBeforeTheEditor)
{
    auto* guarded = new TGuardedRichEdit(form.get());
    guarded->SetParent(form.get());
    guarded->SetText(QStringLiteral("ab"));
    QTextEdit* w = guarded->Editor();
    QTest::keyClick(w, Qt::Key_End);
    // The '#' is dropped, so "c#d" adds only "cd". Return then starts a new paragraph for "e".
    QTest::keyClicks(w, "c#d");
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClicks(w, "e");
    EXPECT_EQ(guarded->Text(), QStringLiteral("abcd\ne"));
    EXPECT_TRUE(guarded->Modified());

    // Read-only: typing does nothing, moving and selecting still work, a paste asks first.
    guarded->SetReadOnly(true);
    // Ctrl+Home moves to 0, "zz" is refused, Right moves to 1, and Shift+Right selects "b".
    // Navigation still works while read-only.
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(w, "zz");
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(guarded->Text(), QStringLiteral("abcd\ne"));
    EXPECT_EQ(guarded->SelStart(), 1);
    EXPECT_EQ(guarded->SelText(), QStringLiteral("b"));
    QApplication::clipboard()->setText(QStringLiteral("B"));
    guarded->Log.clear();
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V reaches KeyPress as the control character 0x16 before BeforePaste runs. The paste
    // then replaces the selected "b".
    EXPECT_EQ(guarded->Log, (QStringList{QStringLiteral("press \x16"), QStringLiteral("paste")}));
    EXPECT_EQ(guarded->Text(), QStringLiteral("aBcd\ne"));

    guarded->SetReadOnly(true);
    guarded->Log.clear();
    guarded->SelectAll();
    // An explicit paste also calls BeforePaste, which clears read-only again, so the whole text
    // becomes "B".
    guarded->PasteFromClipboard();
    EXPECT_EQ(guarded->Log, QStringList{QStringLiteral("paste")});
    EXPECT_EQ(guarded->Text(), QStringLiteral("B"));

    // Without the hook a read-only editor takes no paste and no cut.
    edit->SetText(QStringLiteral("kept"));
    edit->SetReadOnly(true);
    edit->SelectAll();
    edit->PasteFromClipboard();
    edit->CutToClipboard();
    EXPECT_EQ(edit->Text(), QStringLiteral("kept"));
}

TEST_F(RichEdit, CopyAndPasteKeepFormattingExactly)
{
    RichDocument doc;
    doc.AppendParagraph(Indents(370, -370, 15));
    doc.AppendText(QStringLiteral("plain "));
    doc.AppendText(QStringLiteral("bold"), Fmt([](RichCharFormat& f) { f.bold = true; }));
    doc.AppendParagraph();
    doc.AppendText(QStringLiteral("second"));
    Load(doc);
    edit->SelectAll();
    edit->CopyToClipboard();
    // The clipboard content is checked both as RTF and as plain text, where paragraph breaks
    // become '\n'.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // Offered as RTF before anything is read from it (other programs ask for the list first).
    EXPECT_TRUE(mime->formats().contains(QStringLiteral("text/rtf")))
        << mime->formats().join(',').toStdString();
    EXPECT_EQ(mime->text(), QStringLiteral("plain bold\nsecond"));
    EXPECT_EQ(ReadRtf(mime->data(QStringLiteral("text/rtf"))), doc);

    auto* other = new TRichEdit(form.get());
    other->SetParent(form.get());
    other->SetText(QStringLiteral("[]"));
    other->SetSelStart(1);
    other->PasteFromClipboard();
    EXPECT_EQ(other->Text(), QStringLiteral("[plain bold\nsecond]"));
    const RichDocument pasted = ReadRtf(other->RichText());
    // Pasted after "[", the runs are "[", "plain " and "bold", so runs[2] must still be bold.
    EXPECT_EQ(pasted.Paragraphs()[0].runs[2].format.bold, true);
    EXPECT_EQ(pasted.Paragraphs()[1].format, RichParaFormat());

    // Pasted into an empty editor, the paragraphs keep their twips.
    edit->Clear();
    // With nothing else in the editor, the pasted paragraphs keep their formats exactly as copied.
    edit->PasteFromClipboard();
    EXPECT_EQ(ReadRtf(edit->RichText()).Paragraphs()[1], doc.Paragraphs()[1]);
    edit->SelectAll();
    edit->CutToClipboard();
    EXPECT_EQ(edit->GetTextLen(), 0);
}

TEST_F(RichEdit, LoadingWhileShownShowsTheLastContent)
{
    form->Show();
    // Each SetText while the form is shown raises one OnChange. processEvents lets any pending
    // work finish before the widget is read.
    for (const char* text : {"first", "second", "third"})
        edit->SetText(QString::fromLatin1(text));
    EXPECT_EQ(changes, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->Editor()->document()->toPlainText(), QStringLiteral("third"));

    // A key right after a load goes into the loaded text.
    edit->SetText(QStringLiteral("tail"));
    // The caret sits at the start after a load, so the key lands in front of the new text.
    QTest::keyClicks(edit->Editor(), "X");
    EXPECT_EQ(edit->Text(), QStringLiteral("Xtail"));
}

QString Output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits with no time limit and returns only standard output, decoded as UTF-8. A program that
    // cannot start yields an empty string.
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(RichEdit, PrintsTheWholeDocumentToAPdfWithTheCaptionAsTitle)
{
    test::TempDir dir;
    const QString pdf = dir.File(QStringLiteral("notes.pdf"));
    RichDocument doc;
    for (int i = 0; i < 120; ++i) { // several pages
        doc.AppendParagraph();
        doc.AppendText(QStringLiteral("Paragraph number %1 of the customer notes").arg(i));
    }
    Load(doc);
    // The selection is left in place to show that printing ignores it and prints every paragraph.
    Select(5, 3); // a selection does not limit printing
    SetPrintToPdf(pdf);
    edit->Print(QStringLiteral("Customer notes"));

    const QString printed = Output(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // pdftotext separates pages with form feeds. These and blank lines are dropped, so the
    // remaining lines must equal the 120 paragraphs in order.
    QStringList lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("\f"));
    for (QString& l : lines)
        l = l.remove(QLatin1Char('\f')).trimmed();
    lines.removeAll(QString());
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), doc.PlainText().toStdString());
    EXPECT_TRUE(Output(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Title: +Customer notes\n"))));

    // The directory does not exist, so writing the PDF fails and Print must throw EPrinter.
    SetPrintToPdf(dir.File(QStringLiteral("missing/folder/out.pdf")));
    EXPECT_THROW(edit->Print(QStringLiteral("x")), EPrinter);
}

TEST_F(RichEdit, WithoutAPrinterTheUserIsOfferedAPdfFile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    test::TempDir dir;
    edit->SetText(QStringLiteral("text to keep"));
    QStringList suggested;
    // Records only the file name part of what the dialog suggests in its FileNameEdit.
    auto suggest = [&](TCustomForm* f) {
        suggested << QFileInfo(static_cast<TEdit*>(f->FindComponent(QStringLiteral("FileNameEdit")))
                                   ->Text())
                         .fileName();
    };
    // Three Print calls each consume one scripted step. Pending() == 0 later proves each dialog
    // appeared once.
    TScriptedModalDriver driver;
    // Cancel prints nothing and raises nothing; the suggestion is the job title.
    driver.Then([&](TCustomForm* f) {
        suggest(f);
        return mrCancel;
    });
    edit->Print(QStringLiteral("Ada's notes"));
    // A title that is no file name is made one; a name without suffix becomes a PDF.
    driver.Then([&](TCustomForm* f) {
        suggest(f);
        static_cast<TEdit*>(f->FindComponent(QStringLiteral("FileNameEdit")))
            ->SetText(dir.File(QStringLiteral("kept")));
        ClickControl(static_cast<TControl*>(f->FindComponent(QStringLiteral("SaveButton"))));
        return mrNone;
    });
    // '/' and ':' cannot appear in a file name, so each becomes '_', giving "a_b_ c.pdf". The PDF
    // title keeps the original text.
    edit->Print(QStringLiteral("a/b: c"));
    // An empty title is "Untitled".
    driver.Then([&](TCustomForm* f) {
        suggest(f);
        return mrCancel;
    });
    edit->Print(QString());
    EXPECT_EQ(suggested, (QStringList{"Ada's notes.pdf", "a_b_ c.pdf", "Untitled.pdf"}));
    EXPECT_EQ(driver.Pending(), 0);
    // The cancelled prints wrote nothing. The only file is the one saved as "kept", with ".pdf"
    // added.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"kept.pdf"});
    EXPECT_TRUE(Output(QStringLiteral("pdfinfo"), {dir.File(QStringLiteral("kept.pdf"))})
                    .contains(QRegularExpression(QStringLiteral("Title: +a/b: c\n"))));
    EXPECT_TRUE(Output(QStringLiteral("pdftotext"),
                       {dir.File(QStringLiteral("kept.pdf")), QStringLiteral("-")})
                    .contains(QStringLiteral("text to keep")));
}

TEST_F(RichEdit, WithoutAPrinterAndNoOneToAskPrintingFailsClearly)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    edit->SetText(QStringLiteral("text"));
    // A program without an application object has no user to ask.
    TApplication* const saved = Application;
    // Finally restores the application pointer when the scope ends, even if the test fails first.
    Application = nullptr;
    auto restore = Finally([saved] { Application = saved; });
    try {
        edit->Print(QStringLiteral("job"));
        FAIL() << "printed without a printer";
    } catch (const EPrinter& e) {
        // The message must mention the printer, not just signal that something failed.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("printer")));
    }
}

} // namespace
