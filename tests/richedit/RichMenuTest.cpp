/*
 * Tests the popup menu shared by the library's rich edits: its items, which of them each control
 * and dataset state enables, and what Font, Ctrl+A, Ctrl+F, Ctrl+L and Print do. The fixture fills
 * every record's Rich field with RTF built from the record's Name, adds a TVynDBRichEdit that
 * carries the shared menu, shows the form and focuses the control. The menu is opened with the
 * menu key on the focused widget, and a scripted popup driver either records the enabled captions
 * or picks one by caption. Exceptions that reach the application go into errors rather than onto
 * the screen. TearDown finalises the units so the shared menu and dialogs are freed between tests.
 */
#include "richedit/VynRich.h"

#include "dataset/VynDB.h"
#include "platform/core/Layout.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Unit.h"
#include "platform/db/Fields.h"
#include "platform/richtext/RichEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Modal.h"
#include "tests/dbctrls/DbFormFixture.h"
#include "tests/support/EventCounter.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

using namespace vyn;
using namespace vyn::test;

namespace {

// A hidden item is left out even when it is enabled, so the list matches what the user can
// actually pick.
QStringList EnabledCaptions(TPopupMenu* Menu)
{
    QStringList result;
    for (int i = 0; i < Menu->Items()->Count(); ++i)
        if (Menu->Items()->Items(i)->Enabled() && Menu->Items()->Items(i)->Visible())
            result << Menu->Items()->Items(i)->Caption();
    return result;
}

// The people table on a shown form with a library rich edit carrying the shared menu; every
// record holds rich text, the first "Hello world".
class RichMenuTest : public DBCtrlsTest
{
protected:
    void SetUp() override
    {
        DBCtrlsTest::SetUp();
        app->Initialize();
        // With this handler an exception becomes an entry in errors instead of a message box, and
        // several tests end by asserting that errors is empty.
        app->OnException = [this](TObject*, const Exception& E) { errors << E.Message(); };
        // Each record gets RTF wrapped around its own name; for Ann the field becomes "{\rtf1\ansi
        // Ann says hello world\par}". The name is converted to Latin-1 because it is spliced into
        // raw RTF bytes.
        for (table->First(); !table->Eof(); table->Next()) {
            table->Edit();
            table->FieldByName(QStringLiteral("Rich"))
                ->SetAsVariant(
                    Variant(QByteArray("{\\rtf1\\ansi ") +
                            table->FieldByName(QStringLiteral("Name"))->AsString().toLatin1() +
                            " says hello world\\par}"));
            table->Post();
        }
        // The control must show the first record, whose text begins with "Ann", because the
        // selection and search tests count positions from there.
        table->First();
        rich = Add<TVynDBRichEdit>(QStringLiteral("Rich"), 8);
        rich->SetHeight(100);
        rich->SetPopupMenu(RichEditPopupMenu());
        Show();
        // The menu key and the Ctrl shortcuts go to the focused widget, so the rich edit must hold
        // the focus.
        rich->SetFocus();
    }
    void TearDown() override
    {
        FinalizeUnits();
        DBCtrlsTest::TearDown();
    }
    // What the menu enables as it opens on the menu key in the focused control.
    QStringList EnabledOnMenuKey()
    {
        QStringList seen;
        TScriptedPopupDriver driver;
        // Returning nullptr closes the popup without choosing anything, so only the enabled
        // captions are captured.
        driver.Then([&](TPopupMenu* m) -> TMenuItem* {
            seen = EnabledCaptions(m);
            return nullptr;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        // A count of zero shows that the popup did open and the scripted step was used.
        EXPECT_EQ(driver.Pending(), 0);
        return seen;
    }
    void Choose(const QString& Caption)
    {
        TScriptedPopupDriver driver;
        // The driver picks the item with this caption when the popup opens on the menu key below.
        driver.Choose(Caption);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        EXPECT_EQ(driver.Pending(), 0);
    }

    TVynDBRichEdit* rich = nullptr;
    QStringList errors;
};

// These three items are enabled or disabled together, and the cases below test them as one group.
const QStringList kFormatting = {"Font", "Basic font", "Paragraph"};

bool HasAll(const QStringList& Seen, const QStringList& Wanted)
{
    // Returns true when Wanted is empty; HasNone below does the same.
    return std::all_of(Wanted.begin(), Wanted.end(),
                       [&](const QString& w) { return Seen.contains(w); });
}
bool HasNone(const QStringList& Seen, const QStringList& Wanted)
{
    return std::none_of(Wanted.begin(), Wanted.end(),
                        [&](const QString& w) { return Seen.contains(w); });
}

} // namespace

TEST_F(RichMenuTest, TheItemsAndWhatEachStateEnables)
{
    TPopupMenu* menu = RichEditPopupMenu();
    // A second call returns the same pointer, so every rich edit shares a single menu.
    EXPECT_EQ(menu, RichEditPopupMenu());
    QStringList captions;
    // The first nine items include the "-" separators. Item 9 is Copy, and no navigation item such
    // as "First record" is added.
    for (int i = 0; i < 9; ++i)
        captions << menu->Items()->Items(i)->Caption();
    EXPECT_EQ(captions, (QStringList{"Font", "Basic font", "Paragraph", "-", "Search / replace",
                                     "Search/replace next", "-", "Print", "-"}));
    EXPECT_EQ(menu->Items()->Items(9)->Caption(), QStringLiteral("Copy"));
    EXPECT_EQ(menu->Items()->Find(QStringLiteral("First record")), nullptr);

    // A plain TDBRichEdit on the same field serves as the contrast: it enables formatting only
    // while its record is being edited.
    auto* plainRich = Add<TDBRichEdit>(QStringLiteral("Rich"), 120);
    plainRich->SetPopupMenu(RichEditPopupMenu());
    struct Case
    {
        const char* what;
        std::function<TWinControl*()> arrange;
        bool formatting;
    };
    // Each arrange lambda sets one state and returns the control to focus; the comma operator
    // makes the change first and then yields the control.
    const std::vector<Case> cases = {
        {"library rich edit, browsing", [&] { return rich; }, true},
        {"library rich edit, editing", [&] { return table->Edit(), rich; }, true},
        {"library rich edit, inserting", [&] { return table->Insert(), rich; }, true},
        {"plain rich edit, browsing", [&] { return plainRich; }, false},
        {"plain rich edit, editing", [&] { return table->Edit(), plainRich; }, true},
        {"read-only control", [&] { return rich->SetReadOnly(true), rich; }, false},
        {"AutoEdit off", [&] { return source->SetAutoEdit(false), rich; }, false},
        {"read-only field",
         [&] { return table->FieldByName(QStringLiteral("Rich"))->SetReadOnly(true), rich; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWinControl* control = c.arrange();
        control->SetFocus();
        const QStringList seen = EnabledOnMenuKey();
        // Together with the check below, this requires the formatting items to be all on or all
        // off, never only some of them.
        EXPECT_EQ(HasAll(seen, kFormatting), c.formatting) << seen.join(u',').toStdString();
        if (!c.formatting) {
            EXPECT_TRUE(HasNone(seen, kFormatting)) << seen.join(u',').toStdString();
        }
        EXPECT_TRUE(seen.contains(QStringLiteral("Search / replace")));
        EXPECT_TRUE(seen.contains(QStringLiteral("Print")));
        EXPECT_FALSE(seen.contains(QStringLiteral("Search/replace next"))); // no search yet
        // Each case undoes its own changes so that the next case starts browsing, with the control
        // and the field writable and AutoEdit on.
        table->Cancel();
        rich->SetReadOnly(false);
        source->SetAutoEdit(true);
        table->FieldByName(QStringLiteral("Rich"))->SetReadOnly(false);
    }
    // Without a field, none of the rich edit's own items.
    rich->SetDataField(QStringLiteral("NoSuchField"));
    rich->SetFocus();
    EXPECT_TRUE(HasNone(EnabledOnMenuKey(),
                        {"Font", "Basic font", "Paragraph", "Search / replace", "Print"}));
}

TEST_F(RichMenuTest, TheFontDialogChangesOnlyTheSelectionAndEditsOnlyOnOk)
{
    // Selects the first three characters of the first record.
    rich->SetSelStart(0);
    rich->SetSelLength(3); // "Ann"
    TScriptedModalDriver driver;
    // The first run cancels the dialog; the dataset must stay in browse mode.
    driver.Then([](TCustomForm* f) {
        EXPECT_NE(dynamic_cast<TFontDialogForm*>(f), nullptr);
        return mrCancel;
    });
    Choose(QStringLiteral("Font"));
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(VynApp()->MessageCount(), 0);

    int countWhileShown = -1;
    driver.Then([&](TCustomForm* f) {
        countWhileShown = VynApp()->MessageCount();
        static_cast<TFontDialogForm*>(f)->Bold->SetChecked(true);
        return mrOk;
    });
    Choose(QStringLiteral("Font"));
    EXPECT_EQ(countWhileShown, 1); // no re-reading of datasets while the dialog is up
    // Pressing OK puts the record into edit mode, keeps the selection, and makes only the selected
    // text bold.
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(rich->SelStart(), 0);
    EXPECT_EQ(rich->SelLength(), 3);
    EXPECT_TRUE(rich->SelAttributes()->Style().Contains(fsBold));
    // Position 5 lies inside "says", outside the selection that was bolded, so it must stay plain.
    rich->SetSelStart(5);
    rich->SetSelLength(0);
    EXPECT_FALSE(rich->SelAttributes()->Style().Contains(fsBold));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RichMenuTest, CtrlAAppliesTheBasicFontAndSelectsNothing)
{
    // The first word bold in the stored text.
    table->Edit();
    // The stored text has its first word, "Bold", in bold, followed by plain text.
    table->FieldByName(QStringLiteral("Rich"))
        ->SetAsVariant(Variant(QByteArray("{\\rtf1\\ansi \\b Bold\\b0  plain\\par}")));
    table->Post();
    rich->SetSelStart(0);
    rich->SetSelLength(4);
    ASSERT_TRUE(rich->SelAttributes()->Style().Contains(fsBold));
    // Ctrl+A applies the basic font here instead of selecting all, which is why the selection
    // length is checked afterwards.
    QTest::keyClick(rich->Editor(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_FALSE(rich->SelAttributes()->Style().Contains(fsBold));
    EXPECT_EQ(rich->SelLength(), 4); // not everything selected
    table->Post();
    // After the post, the stored RTF no longer contains the bold control word.
    EXPECT_FALSE(table->FieldByName(QStringLiteral("Rich"))->AsString().contains(u"\\b "));

    // Where the record cannot be edited the item is disabled and Ctrl+A changes nothing.
    rich->SetReadOnly(true);
    table->Edit();
    table->FieldByName(QStringLiteral("Rich"))
        ->SetAsVariant(Variant(QByteArray("{\\rtf1\\ansi \\b Bold\\b0  plain\\par}")));
    table->Post();
    rich->SetSelStart(0);
    rich->SetSelLength(4);
    QTest::keyClick(rich->Editor(), Qt::Key_A, Qt::ControlModifier);
    // A read-only control may not start an edit, so the record stays in browse mode and the bold
    // text is unchanged.
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_TRUE(rich->SelAttributes()->Style().Contains(fsBold));
    EXPECT_EQ(rich->SelLength(), 4);
}

TEST_F(RichMenuTest, CtrlFOpensTheSearchAndCtrlLRepeatsIt)
{
    // A global search may move on to later records.
    rich->SetSearchGlobal(true);
    // Ctrl+L before any search does nothing.
    QTest::keyClick(rich->Editor(), Qt::Key_L, Qt::ControlModifier);
    // No shared search dialog exists until the first search, so this Ctrl+L creates nothing.
    EXPECT_EQ(RichEditSearch, nullptr);

    TScriptedModalDriver driver;
    bool replaceOffered = false;
    // The step records whether Replace is offered, then searches globally for "hello" and presses
    // Find.
    driver.Then([&](TCustomForm* f) {
        auto* search = dynamic_cast<TRichEditSearch*>(f);
        EXPECT_NE(search, nullptr);
        replaceOffered = search->BtnReplace->Visible();
        search->ComboBoxFind->SetText(QStringLiteral("hello"));
        search->RadioButtonGlobal->SetChecked(true);
        ClickControl(search->BtnFind);
        return mrNone;
    });
    QTest::keyClick(rich->Editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(replaceOffered);
    // The first record, "Ann says hello world", holds the first match, and that match is selected.
    EXPECT_EQ(table->RecNo(), 1);
    EXPECT_EQ(rich->SelText(), QStringLiteral("hello"));
    EXPECT_TRUE(EnabledOnMenuKey().contains(QStringLiteral("Search/replace next")));

    // Ctrl+L goes on to the next record's occurrence.
    QTest::keyClick(rich->Editor(), Qt::Key_L, Qt::ControlModifier);
    // The second record, Bob's, holds the next "hello".
    EXPECT_EQ(table->RecNo(), 2);
    EXPECT_EQ(rich->SelText(), QStringLiteral("hello"));

    // A dataset that cannot be modified gets a find-only dialog.
    table->Close();
    table->SetReadOnly(true);
    table->Open();
    rich->SetFocus();
    driver.Then([&](TCustomForm* f) {
        replaceOffered = static_cast<TRichEditSearch*>(f)->BtnReplace->Visible();
        return mrCancel;
    });
    QTest::keyClick(rich->Editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(replaceOffered);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RichMenuTest, PrintUsesTheRecordsNameAsTitle)
{
    // The PDF goes to a temporary folder, and Finally clears the PDF redirection when the test
    // leaves, including when an ASSERT returns early.
    TempDir out;
    const QString pdf = out.File(QStringLiteral("record.pdf"));
    SetPrintToPdf(pdf);
    auto reset = Finally([] { SetPrintToPdf(QString()); });
    // Moves to the second record, whose Name gives the expected title.
    table->Next(); // Bob
    Choose(QStringLiteral("Print"));
    QProcess info;
    // The external pdfinfo tool reads the title from the PDF; the test allows it 30000 ms to
    // finish.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Title: +Bob\\n"))));
}

// Print without a printer: the save dialog holds every control wholly, each at least as large
// as its content needs; a file in a folder that is not there fails with the platform's error
// message naming the file and the reason.
TEST_F(RichMenuTest, PrintWithoutAPrinterSavesThroughADialogThatFitsAndNamesAFailure)
{
    // The save dialog is reached only when no printer exists, so a machine with a printer skips
    // the test.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    TempDir out;
    // The "missing" subfolder is never created, so saving must fail.
    const QString target = out.File(QStringLiteral("missing/notes.pdf"));
    app->OnException = nullptr; // the platform's own error message
    QString message;
    TScriptedModalDriver driver;
    driver.Then([&](TCustomForm* f) {
        // Each control must lie wholly inside the client rectangle, be at least as wide as its
        // size hint, and be at least as tall as its minimum size hint.
        const QRect client = f->Widget()->rect();
        EXPECT_EQ(client.size(), QSize(f->ClientWidth(), f->ClientHeight()));
        for (int i = 0; i < f->ControlCount(); ++i) {
            QWidget* w = f->Controls(i)->Widget();
            SCOPED_TRACE(f->Controls(i)->Name().toStdString());
            EXPECT_TRUE(client.contains(w->geometry()))
                << w->geometry().x() << "," << w->geometry().y() << " " << w->width() << "x"
                << w->height() << " in " << client.width() << "x" << client.height();
            EXPECT_GE(w->width(), w->sizeHint().width());
            EXPECT_GE(w->height(), w->minimumSizeHint().height());
        }
        // The title fits beside the title bar's buttons.
        EXPECT_LT(f->Widget()->fontMetrics().horizontalAdvance(f->Caption()), client.width());
        // A screenshot of the dialog is kept in the test output directory.
        EXPECT_TRUE(f->Widget()->grab().save(
            QStringLiteral(VYN_RICHEDIT_TEST_OUTPUT_DIR "/PdfSaveDialog.png")));
        static_cast<TEdit*>(f->FindComponent(QStringLiteral("FileNameEdit")))->SetText(target);
        ClickControl(static_cast<TControl*>(f->FindComponent(QStringLiteral("SaveButton"))));
        return mrNone;
    });
    // The second step reads the text of the error box that follows the failed save.
    driver.Then([&](TCustomForm* box) {
        message = static_cast<TMessageForm*>(box)->Message->Caption();
        return mrOk;
    });
    Choose(QStringLiteral("Print"));
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(target))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No such file or directory")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Ann"))) << message.toStdString(); // the job
    EXPECT_FALSE(QFile::exists(target));
}

// Typing in the library's rich edit puts its record into edit mode; destroying the control
// then (letting go of the data reloads it) fires none of its events and leaves the edit be.
TEST_F(RichMenuTest, NoEventOfTheRichEditFiresOnceItsDestructionBegins)
{
    // Typing one character puts the record into edit mode.
    QTest::keyClicks(rich->Editor(), "x");
    ASSERT_EQ(table->State(), dsEdit);
    QStringList fired;
    // Any published event of these types that fires on rich is written into fired.
    CountPublishedEvents<TNotifyEvent, TKeyEvent, TKeyPressEvent, TMouseEvent, TEndDragEvent>(
        rich, fired);
    delete rich;
    // Clearing the pointer keeps later code from reaching the deleted control through rich.
    rich = nullptr;
    // Queued events run here, so an event posted during destruction would still be caught.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired.isEmpty()) << fired.join(u' ').toStdString();
    // The destruction must not cancel or post the edit that typing started.
    EXPECT_EQ(table->State(), dsEdit);
}

TEST_F(RichMenuTest, StoredRichEditsGetTheSharedMenuUnlessTheyHaveTheirOwn)
{
    // Two rich edits are read from a stored layout; only WithOwn names its own menu, Own.
    const QByteArray layout = "object F: TForm\n"
                              "  object Own: TPopupMenu\n"
                              "  end\n"
                              "  object WithOwn: TVynDBRichEdit\n"
                              "    PopupMenu = Own\n"
                              "  end\n"
                              "  object Plain: TVynDBRichEdit\n"
                              "  end\n"
                              "end\n";
    auto* stored = new TForm(app.get());
    // The shared menu is handed out while the stored layout is read, which is why the control made
    // in code below has none.
    ReadComponentLayout(stored, layout, QStringLiteral("test.lay"));
    auto* withOwn = static_cast<TControl*>(stored->FindComponent(QStringLiteral("WithOwn")));
    auto* plain = static_cast<TControl*>(stored->FindComponent(QStringLiteral("Plain")));
    EXPECT_EQ(withOwn->PopupMenu(), stored->FindComponent(QStringLiteral("Own")));
    EXPECT_EQ(plain->PopupMenu(), RichEditPopupMenu());

    // A rich edit made in code gets no menu of its own accord.
    EXPECT_EQ(Add<TVynDBRichEdit>(QStringLiteral("Rich"), 200)->PopupMenu(), nullptr);

    // The unit's end frees the menu and the dialogs; nothing is left pointing at them.
    RichEditSearchDialog();
    FinalizeUnits();
    EXPECT_EQ(RichEditSearch, nullptr);
    // After finalisation, the controls that carried the shared menu hold no menu at all.
    EXPECT_EQ(plain->PopupMenu(), nullptr);
    EXPECT_EQ(rich->PopupMenu(), nullptr);
}
