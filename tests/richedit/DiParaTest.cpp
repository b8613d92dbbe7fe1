/*
 * Drives the paragraph dialog as a user would, through a scripted modal driver that fills it in
 * and closes it, and checks both what the dialog shows and what lands in the Rich field of the
 * fixture's table. Most tests store a document as RTF in the current record, select part of the
 * data-aware rich edit, run the dialog, post, and read the paragraph formats back from the stored
 * RTF. Indents are kept in twips in the document and shown in points in the spin edits, twenty to
 * one, so 100 twips show as 5. Other tests cover closing without OK, controls that may not enter
 * edit mode, the tag 9 form, the stored layout and a screenshot.
 */
#include "richedit/DiPara.h"
#include "common/VynConst.h"
#include "dataset/VynDB.h"
#include "platform/core/Unit.h"
#include "platform/richtext/Rtf.h"
#include "platform/ui/Modal.h"
#include "richedit/VynRich.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <functional>

using namespace vyn;
using namespace vyn::test;

namespace {

// Alignment, first line, left and right indent in twips, and the numbering style.
RichParaFormat P(RichAlignment a, int first, int left, int right,
                 RichNumberStyle n = RichNumberStyle::None)
{
    // SetIndents takes all three indents at once in the order first, left, right; every expected
    // format in the cases is built here, so expected and read-back formats are set up the same
    // way.
    RichParaFormat p;
    p.alignment = a;
    p.SetIndents(first, left, right);
    p.numbering.style = n;
    return p;
}

// Each format opens a paragraph with the text "paragraph 1", "paragraph 2" and so on, eleven
// characters each; the selection offsets in the tests rely on that length.
RichDocument Doc(const std::vector<RichParaFormat>& formats)
{
    RichDocument d;
    int i = 0;
    for (const RichParaFormat& f : formats) {
        d.AppendParagraph(f);
        d.AppendText(QStringLiteral("paragraph %1").arg(++i));
    }
    return d;
}

// Parses the stored RTF and keeps only the paragraph formats, which is all the tests compare; the
// text is dropped.
std::vector<RichParaFormat> Formats(const QByteArray& rtf)
{
    std::vector<RichParaFormat> out;
    const RichDocument doc = ReadRtf(rtf);
    for (const RichParagraph& p : doc.Paragraphs())
        out.push_back(p.format);
    return out;
}

// What the dialog showed: the three indents, the pressed alignment button, the bullets.
struct Shown
{
    // The indents are in points, as the spin edits show them; align is one of "left", "center" or
    // "right".
    int first = 0, left = 0, right = 0;
    const char* align = "";
    bool bullets = false;
    // The defaulted comparison lets EXPECT_EQ compare a whole Shown at once.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this PrintTo by argument lookup and uses it to print a Shown when a comparison
// fails.
void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{" << s.first << ", " << s.left << ", " << s.right << ", " << s.align << ", "
        << s.bullets << "}";
}

Shown Read(TDialParagraph* d)
{
    // Counting the pressed buttons as integers catches both no button and two buttons pressed;
    // without it, the chained test below would report "right" when none is pressed.
    const int down = int(d->SpeedButtonLeft->Down()) + d->SpeedButtonCenter->Down() +
                     d->SpeedButtonRight->Down();
    EXPECT_EQ(down, 1); // exactly one alignment is pressed
    return {d->SpinEditFirst->Value(), d->SpinEditLeft->Value(), d->SpinEditRight->Value(),
            d->SpeedButtonLeft->Down()     ? "left"
            : d->SpeedButtonCenter->Down() ? "center"
                                           : "right",
            d->SpeedButtonBullets->Down()};
}

// The user's hands: Ctrl+A and typing into a spin edit, clicks on speed buttons.
void Type(TSpinEdit* s, const char* text)
{
    // Ctrl+A selects the line edit's whole text first, so the typed text replaces the value
    // instead of being added to it.
    QTest::keyClick(s->LineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s->LineEdit(), QString::fromLatin1(text));
}

void Click(TSpeedButton* b)
{
    QTest::mouseClick(b->Widget(), Qt::LeftButton);
}

// Before each test, binds a data-aware rich edit to the Rich field of the fixture's data source
// and shows the form.
class DiParaTest : public DBCtrlsTest
{
protected:
    void SetUp() override
    {
        DBCtrlsTest::SetUp();
        InitializeUnits();
        edit = new TVynDBRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(8, 8, 300, 120);
        edit->SetDataSource(source);
        edit->SetDataField(QStringLiteral("Rich"));
        Show();
    }
    void Store(const RichDocument& doc)
    {
        // Goes through Edit and Post on the table directly, so storing works whatever AutoEdit or
        // ReadOnly say; the RTF goes in as a Latin-1 string, and Stored reads it back the same
        // way.
        table->Edit();
        table->FieldByName(QStringLiteral("Rich"))->SetAsString(QString::fromLatin1(WriteRtf(doc)));
        table->Post();
    }
    QByteArray Stored() const
    {
        return table->FieldByName(QStringLiteral("Rich"))->AsString().toLatin1();
    }
    // Runs the dialog on the editor: Act fills it in and closes it (or leaves it to OK).
    bool Run(TCustomRichEdit* editor, const std::function<void(TDialParagraph*)>& act,
             Shown* shown = nullptr)
    {
        // No owner: the unique_ptr frees the dialog when Run returns, so each run gets a fresh
        // one.
        auto dialog = std::make_unique<TDialParagraph>(nullptr);
        TScriptedModalDriver driver;
        // The callback runs while the dialog is shown. Reading first captures the values the
        // dialog loaded before act changes anything. Returning mrNone gives the driver no result
        // of its own, so the dialog ends only through what act pressed.
        driver.Then([&](TCustomForm* form) {
            auto* d = dynamic_cast<TDialParagraph*>(form);
            EXPECT_TRUE(d);
            if (shown)
                *shown = Read(d);
            act(d);
            return mrNone;
        });
        const bool result = dialog->Execute(editor);
        // An empty Unexpected list means the driver met nothing it had no script for.
        EXPECT_TRUE(driver.Unexpected().isEmpty());
        return result;
    }
    static void PressOk(TDialParagraph* d) { ClickControl(d->OKBtn); }
    // Return in a spin edit has to reach the default OK button; the negative-indents case presses
    // it straight after typing, so the typed text must still be taken.
    static void PressEnter(TDialParagraph* d)
    {
        QTest::keyClick(d->SpinEditRight->LineEdit(), Qt::Key_Return);
    }

    // Owned by the form it is parented to.
    TVynDBRichEdit* edit = nullptr;
};

} // namespace

TEST_F(DiParaTest, ShowsTheFirstSelectedParagraphAndOkWritesTheDialogsValuesToAllOfThem)
{
    using A = RichAlignment;
    const RichNumberStyle bullet = RichNumberStyle::Bullet, arabic = RichNumberStyle::Arabic;
    struct Case
    {
        const char* name;
        std::vector<RichParaFormat> before;
        int selStart, selLength;
        Shown shown;
        std::function<void(TDialParagraph*)> act;
        std::vector<RichParaFormat> after;
    };
    // Traced: -60, -40 and -100 twips show as -3, -2 and -5; typing -7 and -1 writes -140 and -20,
    // and the untouched left indent keeps -40. With several paragraphs, offsets 2 to 16 cover
    // paragraph 1 and the start of paragraph 2. Both become right-aligned, with first 40 taken
    // from the first paragraph, left 4 points written as 80, right 0 and no bullet. Paragraph 3
    // keeps its own format.
    const Case cases[] = {
        {"justified opens as left and becomes left",
         {P(A::Justify, 100, 0, 0)},
         0,
         0,
         {5, 0, 0, "left", false},
         PressOk,
         {P(A::Left, 100, 0, 0)}},
        {"a numbering that is no bullet opens released and goes",
         {P(A::Center, 0, 360, 0, arabic)},
         3,
         0,
         {0, 18, 0, "center", false},
         PressOk,
         {P(A::Center, 0, 360, 0)}},
        {"negative indents are shown and written as they are",
         {P(A::Right, -60, -40, -100)},
         0,
         0,
         {-3, -2, -5, "right", false},
         [](TDialParagraph* d) {
             Type(d->SpinEditFirst, "-7");
             Type(d->SpinEditRight, "-1");
             PressEnter(d); // before the edit has made anything of the text
         },
         {P(A::Right, -140, -40, -20)}},
        {"several paragraphs show the first and all selected take the values",
         {P(A::Center, 40, 0, 0), P(A::Left, 200, 100, 60, bullet), P(A::Right, 20, 0, 0)},
         2,
         14,
         {2, 0, 0, "center", false},
         [](TDialParagraph* d) {
             Click(d->SpeedButtonRight);
             // Four points are written back as 80 twips.
             Type(d->SpinEditLeft, "4");
             PressOk(d);
         },
         {P(A::Right, 40, 80, 0), P(A::Right, 40, 80, 0), P(A::Right, 20, 0, 0)}},
        {"bullets with a small left indent keep the indent entered",
         {P(A::Left, 0, 0, 0)},
         0,
         0,
         {0, 0, 0, "left", false},
         [](TDialParagraph* d) {
             Click(d->SpeedButtonBullets);
             // Three points become 60 twips, even with bullets switched on.
             Type(d->SpinEditLeft, "3");
             PressOk(d);
         },
         {P(A::Left, 0, 60, 0, bullet)}},
        {"bullets released keep the indents entered",
         {P(A::Left, 0, 360, 0, bullet)},
         0,
         0,
         {0, 18, 0, "left", true},
         [](TDialParagraph* d) {
             Click(d->SpeedButtonBullets);
             Click(d->SpeedButtonCenter);
             Click(d->SpeedButtonCenter); // pressed again, it stays pressed
             PressOk(d);
         },
         {P(A::Center, 0, 360, 0)}},
        {"30 twips show as 1 point and are written back as 20",
         {P(A::Left, 30, 0, 0)},
         0,
         0,
         {1, 0, 0, "left", false},
         PressEnter,
         {P(A::Left, 20, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Store replaces the whole RTF of the record, so each case starts from its own document.
        Store(Doc(c.before));
        edit->SetSelStart(c.selStart);
        edit->SetSelLength(c.selLength);
        // Kept to show that the dialog changes only formats, never the text.
        const QString text = edit->Text();
        Shown shown;
        EXPECT_TRUE(Run(edit, c.act, &shown));
        EXPECT_EQ(shown, c.shown);
        // The change belongs to the record being edited.
        EXPECT_EQ(table->State(), dsEdit);
        EXPECT_EQ(edit->Text(), text);
        // Posting writes the editor's content into the field, so Stored sees what OK changed.
        table->Post();
        // The numbering of a bullet that the editor writes starts at 1 on level 0.
        std::vector<RichParaFormat> after = c.after;
        for (RichParaFormat& p : after)
            if (p.numbering.style == bullet)
                p.numbering = {bullet, 0, 1};
        EXPECT_EQ(Formats(Stored()), after);
    }
}

TEST_F(DiParaTest, CancelEscapeAndTheCloseBoxLeaveEditorAndRecordAlone)
{
    Store(Doc({RichParaFormat(), P(RichAlignment::Center, 40, 20, 0)}));
    const QByteArray before = Stored();
    const std::pair<const char*, std::function<void(TDialParagraph*)>> closings[] = {
        {"Cancel", [](TDialParagraph* d) { ClickControl(d->CancelBtn); }},
        {"Escape",
         [](TDialParagraph* d) { QTest::keyClick(d->SpinEditLeft->LineEdit(), Qt::Key_Escape); }},
        {"close box", [](TDialParagraph* d) { d->Widget()->close(); }},
    };
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.first);
        const auto& close = closing.second;
        // Every paragraph is selected, so any change that got through would show in the formats
        // compared below.
        edit->SelectAll();
        EXPECT_FALSE(Run(edit, [&](TDialParagraph* d) {
            Click(d->SpeedButtonRight);
            Click(d->SpeedButtonBullets);
            Type(d->SpinEditFirst, "9");
            close(d);
        }));
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_FALSE(edit->Modified());
        // Both the editor's own RTF and the stored field still match what was stored, and the
        // record never left browse mode.
        EXPECT_EQ(Formats(edit->RichText()), Formats(before));
        EXPECT_EQ(Stored(), before);
    }
}

TEST_F(DiParaTest, APlainRichEditIsWrittenWithoutEditMode)
{
    Store(Doc({RichParaFormat()}));
    // Unlike the editor in the fixture, this plain data-aware edit takes the change below while
    // the table stays in browse mode.
    auto* plain = new TDBRichEdit(form);
    plain->SetParent(form);
    plain->SetBounds(8, 140, 300, 100);
    plain->SetDataSource(source);
    plain->SetDataField(QStringLiteral("Rich"));
    EXPECT_TRUE(Run(plain, [](TDialParagraph* d) {
        Click(d->SpeedButtonCenter);
        Type(d->SpinEditRight, "12");
        PressOk(d);
    }));
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(plain->Paragraph()->Alignment(), taCenter);
    // Paragraph reports the right indent as the 12 typed into the spin edit.
    EXPECT_EQ(plain->Paragraph()->RightIndent(), 12);
}

TEST_F(DiParaTest, WithoutEditModeNothingIsWrittenAndFalseComesBack)
{
    // Each case prepares the control or the source, then right-aligns and presses OK; written says
    // whether Execute returns true and whether the change reaches both the editor and the field.
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool written;
        TDataSetState state;
    } cases[] = {
        {"read-only control", [&] { edit->SetReadOnly(true); }, false, dsBrowse},
        {"AutoEdit off", [&] { source->SetAutoEdit(false); }, false, dsBrowse},
        {"AutoEdit off, record already editing",
         [&] {
             source->SetAutoEdit(false);
             table->Edit();
         },
         true, dsEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(Doc({RichParaFormat()}));
        c.prepare();
        EXPECT_EQ(Run(edit,
                      [](TDialParagraph* d) {
                          Click(d->SpeedButtonRight);
                          PressOk(d);
                      }),
                  c.written);
        EXPECT_EQ(table->State(), c.state);
        EXPECT_EQ(edit->Paragraph()->Alignment(), c.written ? taRightJustify : taLeftJustify);
        EXPECT_EQ(edit->Modified(), c.written);
        // Only the third case leaves the record in edit mode; posting it puts the editor's content
        // into the field before the stored alignment is read.
        if (table->State() == dsEdit)
            table->Post();
        EXPECT_EQ(Formats(Stored())[0].alignment,
                  c.written ? RichAlignment::Right : RichAlignment::Left);
        // The cases share the fixture, so read-only and AutoEdit go back to writable and on before
        // the next case prepares.
        edit->SetReadOnly(false);
        source->SetAutoEdit(true);
    }

    // A failure entering edit mode leaves before anything is written.
    Store(Doc({RichParaFormat()}));
    table->BeforeEdit = [](TDataSet*) { throw EDatabaseError(QStringLiteral("Record locked")); };
    auto dialog = std::make_unique<TDialParagraph>(nullptr);
    TScriptedModalDriver driver;
    // The callback only clicks Center; the second scripted step presses the control named OKBtn,
    // and that is where the attempt to edit happens.
    driver.Then([](TCustomForm* f) {
        Click(static_cast<TDialParagraph*>(f)->SpeedButtonCenter);
        return mrNone;
    });
    driver.Press(QStringLiteral("OKBtn"));
    // The exception from BeforeEdit passes straight out of Execute.
    EXPECT_THROW(dialog->Execute(edit), EDatabaseError);
    // The centring clicked in the dialog never reached the editor.
    EXPECT_EQ(edit->Paragraph()->Alignment(), taLeftJustify);
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(DiParaTest, OnATag9FormTheAttributesLandOnTheSelectedParagraphOfTheSameRecord)
{
    form->SetTag(9);
    table->SetTag(95); // re-read whenever the form becomes active
    InitVynApplication(false);
    Store(Doc({RichParaFormat(), RichParaFormat()}));
    // The second record gets its own two paragraphs, and the dialog works on it, not on the first.
    table->Next();
    Store(Doc({RichParaFormat(), RichParaFormat()}));
    const QString name = table->FieldByName(QStringLiteral("Name"))->AsString();
    edit->SetSelStart(13); // in the second paragraph

    EXPECT_TRUE(Run(edit, [](TDialParagraph* d) {
        Click(d->SpeedButtonCenter);
        PressOk(d);
    }));
    // The application showed no message during the run.
    EXPECT_EQ(VynApp()->MessageCount(), 0);
    table->Post();
    // The Name is still the second record's, so the write stayed on the record being edited.
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), name);
    EXPECT_EQ(Formats(Stored()),
              (std::vector<RichParaFormat>{RichParaFormat(), P(RichAlignment::Center, 0, 0, 0)}));
    // The counter is down again: the next activation re-reads as before.
    {
        // Another table changes the second record's Name and goes out of scope before the form is
        // activated.
        auto other = OpenTable();
        other->Next();
        other->Edit();
        other->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
        other->Post();
    }
    // Activating the form re-reads the record, so the other table's change shows up here.
    VynApp()->ActiveFormChange(nullptr);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Changed"));
}

TEST_F(DiParaTest, TheStoredLayoutAndTheCataloguesTexts)
{
    // The text is set before construction and reset right after, so the label keeps the catalogue
    // text that was current when the dialog was built.
    SetVynText(TVynText::FirstLine, QStringLiteral("Erste Zeile"));
    auto d = std::make_unique<TDialParagraph>(nullptr);
    ResetVynTexts();
    EXPECT_EQ(d->ClientWidth(), 254);
    EXPECT_EQ(d->ClientHeight(), 170);
    EXPECT_EQ(d->BorderStyle(), bsDialog);
    EXPECT_EQ(d->Position(), poScreenCenter);
    EXPECT_TRUE(d->ShowHint());
    EXPECT_EQ(d->Font()->Name(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(d->Font()->Height(), -11);
    EXPECT_EQ(d->Caption(), QStringLiteral("Paragraph"));
    EXPECT_EQ(d->LabelFirst->Caption(), QStringLiteral("Erste Zeile"));
    EXPECT_EQ(d->LabelLeft->Caption(), QStringLiteral("Left indent"));
    EXPECT_EQ(d->LabelRight->Caption(), QStringLiteral("Right indent"));
    // Execute needs an editor; null is refused with an exception.
    EXPECT_THROW(d->Execute(nullptr), EInvalidOperation);

    struct Place
    {
        TControl* control;
        int left, top, width, height;
        QString hint;
    } places[] = {
        {d->OKBtn, 175, 4, 75, 25, ""},
        {d->CancelBtn, 175, 33, 75, 25, ""},
        {d->SpinEditFirst, 25, 23, 39, 22, ""},
        {d->SpinEditLeft, 25, 48, 39, 22, "LeftIndent"},
        {d->SpinEditRight, 25, 72, 39, 22, "RightIndent"},
        {d->SpeedButtonLeft, 30, 111, 24, 24, "Left"},
        {d->SpeedButtonCenter, 54, 111, 24, 24, "Center"},
        {d->SpeedButtonRight, 78, 111, 24, 24, "Right"},
        {d->SpeedButtonBullets, 109, 111, 24, 24, "Bullet"},
        {d->Bevel1, 8, 0, 161, 161, ""},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->Name().toStdString());
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
        EXPECT_EQ(p.control->Hint(), p.hint);
        // Each tooltip equals the hint, including the empty ones.
        EXPECT_EQ(p.control->Widget()->toolTip(), p.hint); // the form shows hints
    }
    for (TLabel* l : {d->LabelFirst, d->LabelLeft, d->LabelRight})
        EXPECT_EQ(l->Left(), 69);
    EXPECT_EQ(d->LabelFirst->Top(), 28);
    EXPECT_EQ(d->LabelLeft->Top(), 52);
    EXPECT_EQ(d->LabelRight->Top(), 76);

    // OK, Cancel and the three spin edits take tab positions 0 to 4, in that order.
    const TWinControl* order[] = {d->OKBtn, d->CancelBtn, d->SpinEditFirst, d->SpinEditLeft,
                                  d->SpinEditRight};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(order[i]->TabOrder(), i);
    EXPECT_EQ(d->OKBtn->Caption(), QStringLiteral("OK"));
    EXPECT_TRUE(d->OKBtn->Default());
    EXPECT_EQ(d->OKBtn->ModalResult(), mrOk);
    EXPECT_EQ(d->CancelBtn->Caption(), QStringLiteral("Cancel"));
    EXPECT_TRUE(d->CancelBtn->Cancel());
    EXPECT_EQ(d->CancelBtn->ModalResult(), mrCancel);
    // Both bounds are 0, yet the negative-indents case takes -7, so these bounds do not clamp the
    // values typed.
    for (TSpinEdit* s : {d->SpinEditFirst, d->SpinEditLeft, d->SpinEditRight}) {
        EXPECT_EQ(s->Value(), 0);
        EXPECT_EQ(s->MinValue(), 0);
        EXPECT_EQ(s->MaxValue(), 0);
        EXPECT_EQ(s->Increment(), 1);
    }
    // The three alignment buttons share group 5 without all-up, so one stays pressed; this is why
    // clicking Center a second time in the cases above leaves it pressed.
    for (TSpeedButton* b : {d->SpeedButtonLeft, d->SpeedButtonCenter, d->SpeedButtonRight}) {
        EXPECT_EQ(b->GroupIndex(), 5);
        EXPECT_FALSE(b->AllowAllUp());
    }
    EXPECT_TRUE(d->SpeedButtonLeft->Down());
    EXPECT_FALSE(d->SpeedButtonCenter->Down() || d->SpeedButtonRight->Down());
    // Bullets sit alone in group 6 with all-up allowed, so a click toggles them.
    EXPECT_EQ(d->SpeedButtonBullets->GroupIndex(), 6);
    EXPECT_TRUE(d->SpeedButtonBullets->AllowAllUp());
    EXPECT_FALSE(d->SpeedButtonBullets->Down());
    for (TSpeedButton* b :
         {d->SpeedButtonLeft, d->SpeedButtonCenter, d->SpeedButtonRight, d->SpeedButtonBullets}) {
        EXPECT_TRUE(b->Flat());
        const QImage& glyph = b->Glyph()->Image();
        EXPECT_EQ(glyph.size(), QSize(24, 24));
        // Counts the distinct pixel colours in the 24 by 24 glyph; there must be at most 16.
        QSet<QRgb> colours;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                colours.insert(glyph.pixel(x, y));
        EXPECT_LE(colours.size(), 16);
        // The glyph data carries the "BM" bitmap signature after four leading bytes.
        EXPECT_EQ(b->Glyph()->Data().mid(4, 2), QByteArray("BM"));
    }
}

TEST_F(DiParaTest, OkHasTheFocusWhenShownAndTheScreenshotShowsThePictures)
{
    Store(Doc({P(RichAlignment::Center, 20, 40, 60, RichNumberStyle::Bullet)}));
    QImage shot;
    EXPECT_TRUE(Run(edit, [&](TDialParagraph* d) {
        EXPECT_EQ(d->ActiveControl(), d->OKBtn);
        // Lets the focus the dialog asked for take effect before Focused is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d->OKBtn->Focused());
        shot = d->Widget()->grab().toImage();
        PressOk(d);
    }));
    // Cancel drops the edit that OK made, so nothing is posted.
    table->Cancel();
    const QString path =
        QDir(QStringLiteral(VYN_RICHEDIT_TEST_OUTPUT_DIR)).filePath("ParagraphDialog.png");
    ASSERT_TRUE(shot.save(path));
    // The grab is in device pixels; dividing by the ratio gives the logical 254 by 170.
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.size() / ratio, QSize(254, 170));
    // The centre button shows its picture's middle line, pressed and checkered around it.
    auto at = [&](int x, int y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
    // Points are a button's layout place from the layout test plus an offset into its glyph,
    // scaled by the ratio in at.
    EXPECT_EQ(at(54 + 12 + 1, 111 + 4 + 1), QColor(Qt::black));
    EXPECT_EQ(at(109 + 4 + 1, 111 + 5 + 1), QColor(0, 0, 128)); // a bullet, pressed too
}
