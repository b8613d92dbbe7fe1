/*
 * Tests modal forms by queuing scripted steps on a TScriptedModalDriver (callbacks, button
 * presses, close-box clicks) and then calling ShowModal or ShowMessage. The driver works through
 * those steps against the modal form that is up at each point. The tests check the order of
 * activation events, the modal result each key or button gives, close queries that refuse a close,
 * and handler errors shown in a message box while the form stays usable. They also cover a real Qt
 * modal loop driven by queued calls, and the screen's override cursor. After each run, the
 * driver's Pending, Unexpected and Shown confirm that all steps were used and which forms came up.
 */
#include "tests/ui/UiTest.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QtTest/QTest>
#include <functional>

using namespace vyn;
using namespace vyn::test;

class Modal : public UiTest
{
protected:
    // The name "Dialog" is what the activation log and the close-query list expect, so it must
    // differ from the main form's "SampleForm".
    static std::unique_ptr<TSampleForm> NewDialog()
    {
        auto dialog = std::make_unique<TSampleForm>(nullptr);
        dialog->SetName(QStringLiteral("Dialog"));
        return dialog;
    }
};

TEST_F(Modal, DriverActsOnTheActiveDialogAndTheFormBehindIsActiveAgainBeforeItReturns)
{
    TSampleForm* main = ShowMainForm();
    auto dialog = NewDialog();
    QStringList log;
    // Each handler appends to one log, so the final comparison proves the order of screen changes,
    // activations, the driver step and the return.
    Screen->OnActiveFormChange = [&](TObject*) {
        log << QStringLiteral("change ") + Screen->ActiveForm()->Name();
    };
    main->OnActivate = [&](TObject*) { log << QStringLiteral("activate main"); };
    dialog->OnActivate = [&](TObject*) { log << QStringLiteral("activate dialog"); };

    TScriptedModalDriver driver;
    // The callback returns mrNone so the dialog stays open, and the later Press on BtnFind ends it
    // with mrOk.
    driver
        .Then([&](TCustomForm* form) {
            log << QStringLiteral("driver");
            EXPECT_EQ(form, dialog.get());
            EXPECT_EQ(Screen->ActiveForm(), dialog.get());
            EXPECT_TRUE(dialog->Modal());
            // The control behind keeps its place while the dialog is open.
            EXPECT_EQ(Screen->ActiveControl(), main->Edit1);
            dialog->CheckBoxCase->SetChecked(true);
            dialog->ComboBoxFind->SetText(QStringLiteral("needle"));
            return mrNone;
        })
        .Press(QStringLiteral("BtnFind"));
    const TModalResult result = dialog->ShowModal();
    log << QStringLiteral("returned");

    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    // The screen's change event comes before the form's OnActivate, both when the dialog opens and
    // when the main form is restored, and all of it happens before ShowModal returns.
    EXPECT_EQ(log, (QStringList{"change Dialog", "activate dialog", "driver", "change SampleForm",
                                "activate main", "returned"}));
    EXPECT_TRUE(dialog->Log.contains(QStringLiteral("find")));
    EXPECT_TRUE(dialog->CheckBoxCase->Checked());
    EXPECT_EQ(dialog->ComboBoxFind->Text(), QStringLiteral("needle"));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(dialog->Modal());
    EXPECT_EQ(Screen->ActiveForm(), main);
    EXPECT_EQ(Screen->ActiveControl(), main->Edit1);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Unexpected().isEmpty());
    // Only one entry, since no other form came up; it holds the class name and the caption.
    EXPECT_EQ(driver.Shown(), QStringList{QStringLiteral("TSampleForm: Search and replace")});
}

TEST_F(Modal, DefaultCancelAndCloseBoxGiveTheirResults)
{
    ShowMainForm();
    struct Case
    {
        const char* name;
        std::function<void(TSampleForm*)> act;
        TModalResult expected;
        bool findRan;
    };
    // Sends one key press and release to the control's underlying widget.
    auto key = [](TControl* c, Qt::Key k) { QTest::keyClick(c->Widget(), k); };
    // Each case gives an action, the result ShowModal must return, and whether BtnFind's handler
    // ran, which is seen as "find" in the dialog's log.
    const Case cases[] = {
        {"the default button clicked", [](TSampleForm* f) { ClickControl(f->BtnFind); }, mrOk,
         true},
        {"Enter in an edit", [&](TSampleForm* f) { key(f->Edit1, Qt::Key_Return); }, mrOk, true},
        {"Enter in an editable combo box",
         [&](TSampleForm* f) {
             f->ComboBoxFind->SetText(QStringLiteral("typed"));
             key(f->ComboBoxFind, Qt::Key_Return);
             // Qt's editable combo box would add the text as an item on Enter; here Enter goes to
             // the default button and the list stays empty.
             EXPECT_EQ(f->ComboBoxFind->Items()->Count(), 0);
             EXPECT_EQ(f->ComboBoxFind->Text(), QStringLiteral("typed"));
         },
         mrOk, true},
        {"Enter on the focused cancel button",
         [&](TSampleForm* f) {
             // With the cancel button focused, Enter presses it instead of the default button, so
             // the result is mrCancel and Find does not run.
             f->BtnCancel->SetFocus();
             key(f->BtnCancel, Qt::Key_Return);
         },
         mrCancel, false},
        {"Escape in an edit", [&](TSampleForm* f) { key(f->Edit1, Qt::Key_Escape); }, mrCancel,
         false},
        {"the close box", [](TSampleForm* f) { f->Widget()->close(); }, mrCancel, false},
        {"Enter in a memo, which takes it, then Escape",
         [&](TSampleForm* f) {
             key(f->Memo1, Qt::Key_Return);
             // The memo takes Enter for itself, so no result is set until Escape cancels.
             EXPECT_EQ(f->ModalResult(), mrNone);
             key(f->Memo1, Qt::Key_Escape);
         },
         mrCancel, false},
    };
    // A fresh dialog and driver per case keeps one case's modal result and log out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = NewDialog();
        TScriptedModalDriver driver;
        // The single step only performs the action; the returned mrNone leaves the result to
        // whatever that action sets.
        driver.Then([&](TCustomForm*) {
            c.act(dialog.get());
            return mrNone;
        });
        EXPECT_EQ(dialog->ShowModal(), c.expected);
        EXPECT_EQ(dialog->Log.contains(QStringLiteral("find")), c.findRan);
        EXPECT_TRUE(driver.Unexpected().isEmpty());
    }
}

TEST_F(Modal, CloseQueryDecidesWhetherTheCloseBoxClosesTheForm)
{
    TSampleForm* main = ShowMainForm();
    QStringList asked;
    // The main form: the screen's handler says no, and the program goes on.
    Screen->OnCloseQuery = [&](TObject* Sender, bool& CanClose) {
        asked << static_cast<TComponent*>(Sender)->Name();
        CanClose = false;
    };
    main->Widget()->close();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(main->Widget()->isVisible());
    // Cleared so that only the dialog's own handler is asked below, which gives exactly one
    // "Dialog" entry per close-box click.
    Screen->OnCloseQuery = nullptr;

    // A dialog whose own handler says no to the close box stays up for the next command.
    auto dialog = NewDialog();
    bool allow = false;
    dialog->OnCloseQuery = [&](TObject* Sender, bool& CanClose) {
        asked << static_cast<TComponent*>(Sender)->Name();
        CanClose = allow;
    };
    TScriptedModalDriver driver;
    // The first close-box click is refused and leaves the result at mrNone; the step then allows
    // closing, and the second click closes with mrCancel.
    driver.CloseBox()
        .Then([&](TCustomForm*) {
            EXPECT_EQ(dialog->ModalResult(), mrNone);
            allow = true;
            return mrNone;
        })
        .CloseBox();
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(asked, (QStringList{"SampleForm", "Dialog", "Dialog"}));
}

TEST_F(Modal, AFailingHandlerIsShownAndLeavesTheDialogOpenForTheNextCommand)
{
    ShowMainForm();
    auto dialog = NewDialog();
    // With one failure to give, the first BtnFail click raises an error and the second succeeds
    // with mrYes.
    dialog->Failures = 1;
    TScriptedModalDriver driver;
    QString shown;
    // Steps: the failing press brings up the error box, the callback reads it, OK dismisses it,
    // the next callback runs back on the dialog, and the second press succeeds.
    driver.Press(QStringLiteral("BtnFail"))
        .Then([&](TCustomForm* box) {
            shown = static_cast<TMessageForm*>(box)->Message->Caption();
            EXPECT_EQ(Screen->ActiveForm(), box);
            return mrNone;
        })
        .Press(QStringLiteral("OK"))
        .Then([&](TCustomForm* form) {
            // Back in the dialog, which is active again and still open.
            EXPECT_EQ(form, dialog.get());
            EXPECT_EQ(Screen->ActiveForm(), dialog.get());
            EXPECT_EQ(dialog->ModalResult(), mrNone);
            return mrNone;
        })
        .Press(QStringLiteral("BtnFail"));
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    EXPECT_EQ(shown, QStringLiteral("Record is locked by another user."));
    EXPECT_EQ(dialog->Log.count(QStringLiteral("fail")), 2);
    // Two forms came up under the driver: the dialog and the error box.
    EXPECT_EQ(driver.Shown().size(), 2);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(driver.Unexpected().isEmpty());
}

// No driver here: the queued calls are run by the event loops that ShowModal and the error box
// start.
TEST_F(Modal, RealQtModalLoopRunsUntilAButtonCloses)
{
    ShowMainForm();
    auto dialog = NewDialog();
    dialog->Failures = 1;
    QString shown;
    // Queued work, run by the modal loops: a failing click, whose error box runs a nested
    // loop; in it, the box's OK, which queues the dialog's Find for after the box is gone.
    QMetaObject::invokeMethod(
        qApp, [&] { ClickControl(dialog->BtnFail); }, Qt::QueuedConnection);
    // Queued together with the first call, but it runs only after the click opens the error box,
    // so it runs inside that box's nested loop.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            auto* box = dynamic_cast<TMessageForm*>(Screen->ActiveForm());
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->Modal());
            shown = box->Message->Caption();
            ClickControl(dynamic_cast<TControl*>(box->FindComponent(QStringLiteral("OK"))));
            // Queued from inside the box's loop, so it runs once the box is gone and the dialog's
            // loop is running again.
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    EXPECT_EQ(Screen->ActiveForm(), dialog.get());
                    ClickControl(dialog->BtnFind);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(shown, QStringLiteral("Record is locked by another user."));
    EXPECT_EQ(dialog->Log,
              (QStringList{"create", "activate Dialog", "fail", "activate Dialog", "find"}));
    EXPECT_FALSE(dialog->Visible());
}

TEST_F(Modal, ErrorsFromHandlersOfAnOrdinaryFormAreShownAndTheFormWorksOn)
{
    TSampleForm* main = ShowMainForm();
    main->Failures = 1;
    // F2 raises a conversion error from a key handler; every other key reaches the edit as usual.
    main->Edit1->OnKeyDown = [](TObject*, Word& Key, TShiftState) {
        if (Key == VK_F2)
            throw EConvertError(QStringLiteral("No such key here"));
    };
    QStringList shown;
    TScriptedModalDriver driver;
    auto record = [&](TCustomForm* box) {
        shown << static_cast<TMessageForm*>(box)->Message->Caption();
        // Returning mrOk closes each message box, so control comes back to the main form.
        return mrOk;
    };
    driver.Then(record).Then(record);

    ClickControl(main->BtnFail);
    EXPECT_EQ(Screen->ActiveForm(), main);
    ClickControl(main->BtnFail);
    QTest::keyClick(main->Edit1->Widget(), Qt::Key_F2);
    QTest::keyClick(main->Edit1->Widget(), Qt::Key_A);

    // The shown text of the key error ends with a period that the raised message lacked.
    EXPECT_EQ(shown, (QStringList{"Record is locked by another user.", "No such key here."}));
    EXPECT_EQ(main->Log.count(QStringLiteral("fail")), 2);
    // The "a" typed after the F2 error lands in the edit, so the form still takes input after a
    // failed handler.
    EXPECT_EQ(main->Edit1->Text(), QStringLiteral("hello worlda"));
    EXPECT_TRUE(driver.Unexpected().isEmpty());
    EXPECT_EQ(Screen->ActiveForm(), main);
}

// The application-wide busy cursor shows over every window, and a modal window lifts it while
// it is up.
TEST_F(Modal, TheScreenCursorIsLiftedWhileAModalWindowIsUp)
{
    auto shape = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        // -1 stands for no override cursor at all.
        return c ? int(c->shape()) : -1;
    };
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(shape(), int(Qt::WaitCursor));
    int inBox = 0;
    TScriptedModalDriver driver;
    driver.Then([&](TCustomForm*) {
        inBox = shape();
        return mrOk;
    });
    ShowMessage(QStringLiteral("busy"));
    // While the message box was up, no override cursor was set.
    EXPECT_EQ(inBox, -1);
    EXPECT_EQ(shape(), int(Qt::WaitCursor));
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(shape(), -1);
    // Ending the application takes a cursor left on with it.
    Screen->SetCursor(crHourGlass);
    // Destroying the application object clears a busy cursor that was still set.
    m_app.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
