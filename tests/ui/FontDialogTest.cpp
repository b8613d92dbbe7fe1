/*
 * Tests of TFontDialog driven by TScriptedModalDriver. Each scripted step runs against the modal
 * form then on top, so a test scripts both what the user does and what it checks, and Execute
 * returns once the script closes the dialog. The fixture gives the dialog Arial 10 in navy over a
 * shown main form. Choose fills in every field with other values, so each test can tell whether
 * the choice came back or the font was left alone.
 */
#include "tests/ui/UiTest.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Modal.h"

#include <QDir>
#include <QWidget>

using namespace vyn;
using namespace vyn::test;

namespace {

class FontDialog : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The shown main form is the dialog's owner and the active form to return to.
        main = ShowMainForm();
        dialog = new TFontDialog(main);
        dialog->Font()->SetName(QStringLiteral("Arial"));
        dialog->Font()->SetSize(10);
        dialog->Font()->SetColor(clNavy);
    }
    // Fills the dialog in as the user would.
    static TScriptedModalDriver::TStep Choose(QString name, QString size)
    {
        // The values are captured by copy because the step runs later, inside Execute, after
        // Choose has returned.
        return [name, size](TCustomForm* form) {
            auto* d = dynamic_cast<TFontDialogForm*>(form);
            EXPECT_TRUE(d);
            d->FontName->SetText(name);
            d->FontSize->SetText(size);
            ClickControl(d->Bold);
            ClickControl(d->Underline);
            d->FontColor->SetItemIndex(d->FontColor->Items()->IndexOf(QStringLiteral("Red")));
            d->Charset->SetItemIndex(d->Charset->Items()->IndexOf(QStringLiteral("Greek")));
            // mrNone leaves the dialog open for the next step.
            return mrNone;
        };
    }

    TSampleForm* main = nullptr;
    TFontDialog* dialog = nullptr;
};

} // namespace

TEST_F(FontDialog, ShowsTheFontAndOkHandsTheChoiceBack)
{
    TScriptedModalDriver driver;
    QString shownName, shownSize, shownColor;
    driver
        .Then([&](TCustomForm* form) {
            auto* d = static_cast<TFontDialogForm*>(form);
            shownName = d->FontName->Text();
            shownSize = d->FontSize->Text();
            shownColor = d->FontColor->Text();
            EXPECT_EQ(Screen->ActiveForm(), form);
            // Saves a picture of the shown dialog in the test output folder.
            const QString path =
                QDir(QStringLiteral(VYN_UI_TEST_OUTPUT_DIR)).filePath("FontDialog.png");
            EXPECT_TRUE(form->Widget()->grab().save(path));
            return mrNone;
        })
        .Then(Choose(QStringLiteral("Liberation Serif"), QStringLiteral("14")))
        .Press(QStringLiteral("OK"));
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(shownName, QStringLiteral("Arial"));
    EXPECT_EQ(shownSize, QStringLiteral("10"));
    EXPECT_EQ(shownColor, QStringLiteral("Navy"));
    TFont* f = dialog->Font();
    EXPECT_EQ(f->Name(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(f->Size(), 14);
    // Choose clicks Bold and Underline once each, turning both on from none.
    EXPECT_EQ(f->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(f->Color(), clRed);
    // 161 is the charset the dialog gives for the "Greek" entry that Choose picks.
    EXPECT_EQ(f->Charset(), 161);
    // Exactly one modal form was shown, named by its class and caption.
    EXPECT_EQ(driver.Shown(), QStringList{QStringLiteral("TFontDialogForm: Font")});
    EXPECT_EQ(Screen->ActiveForm(), main);
}

TEST_F(FontDialog, CancelEscapeAndCloseBoxLeaveTheFontAlone)
{
    const std::function<void(TScriptedModalDriver&)> closings[] = {
        [](TScriptedModalDriver& d) { d.Press(QStringLiteral("Cancel")); },
        [](TScriptedModalDriver& d) { d.CloseBox(); },
        [](TScriptedModalDriver& d) {
            // If DialogKey handles Escape, the step returns mrNone and the key closes the dialog;
            // otherwise it returns mrOk, so Execute returns true and the check below fails.
            d.Then([](TCustomForm* form) { return form->DialogKey(VK_ESCAPE) ? mrNone : mrOk; });
        },
    };
    for (const auto& close : closings) {
        TScriptedModalDriver driver;
        driver.Then(Choose(QStringLiteral("Liberation Mono"), QStringLiteral("20")));
        close(driver);
        EXPECT_FALSE(dialog->Execute());
        EXPECT_EQ(dialog->Font()->Name(), QStringLiteral("Arial"));
        EXPECT_EQ(dialog->Font()->Size(), 10);
        EXPECT_EQ(dialog->Font()->Style(), TFontStyles());
        // Pending 0 means the driver used every step, so the dialog closed where the script
        // expected.
        EXPECT_EQ(driver.Pending(), 0);
    }
}

TEST_F(FontDialog, ASizeThatIsNoWholeNumberInRangeIsRefusedAndTheDialogStaysOpen)
{
    // Letters, zero, 1639, a fraction and an empty text must each be refused; 1638 is the top size
    // accepted.
    for (const char* size : {"abc", "0", "1639", "12.5", ""}) {
        SCOPED_TRACE(size);
        TScriptedModalDriver driver;
        QString message;
        driver.Then(Choose(QStringLiteral("Liberation Sans"), QString::fromLatin1(size)))
            .Press(QStringLiteral("OK"))
            .Then([&](TCustomForm* box) {
                message = static_cast<TMessageForm*>(box)->Message->Caption();
                return mrOk;
            })
            .Then([](TCustomForm* form) {
                auto* d = static_cast<TFontDialogForm*>(form);
                // Back in the dialog, which is still open with no result after the refusal, the
                // size is set to the top value.
                EXPECT_EQ(d->ModalResult(), mrNone);
                d->FontSize->SetText(QStringLiteral("1638"));
                return mrNone;
            })
            .Press(QStringLiteral("OK"));
        EXPECT_TRUE(dialog->Execute());
        EXPECT_EQ(message, QStringLiteral("Size must be between 1 and 1638."));
        EXPECT_EQ(dialog->Font()->Size(), 1638);
        EXPECT_EQ(driver.Pending(), 0);
        // Restores 10 so that the next case starts from the fixture's font.
        dialog->Font()->SetSize(10);
    }
}
