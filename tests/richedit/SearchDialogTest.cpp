#include "tests/richedit/SearchFixture.h"

#include "common/VynConst.h"
#include "dataset/VynDB.h"
#include "platform/core/Unit.h"
#include "richedit/DiReplace.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>

using namespace vyn;
using namespace vyn::test;

namespace {

class SearchDialog : public SearchTest
{
protected:
    // Fills the dialog as the user would, then presses a button.
    TScriptedModalDriver::TStep Fill(const QString& find, const QString& replace,
                                     const QString& button,
                                     std::function<void(TRichEditSearch*)> more = {})
    {
        return [=](TCustomForm* f) {
            auto* d = static_cast<TRichEditSearch*>(f);
            d->ComboBoxFind->SetText(find);
            d->ComboBoxReplace->SetText(replace);
            if (more)
                more(d);
            ClickControl(dynamic_cast<TControl*>(d->FindComponent(button)));
            return mrNone;
        };
    }
    TRichEditSearch* Dialog() { return RichEditSearchDialog(); }
    static QStringList Items(TComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->Items()->Count(); ++i)
            out << box->Items()->Get(i);
        return out;
    }
};

} // namespace

TEST_F(SearchDialog, TheDialogAdaptsToTheControlAndToReplacing)
{
    SetTexts({"Ann", "Bob", "Cid"});
    TRichEditSearch* d = Dialog();
    EXPECT_EQ(d->Action(), saFind);
    EXPECT_EQ(d->Scope(), ssGlobal);
    EXPECT_FALSE(d->FromCursor());
    EXPECT_EQ(d->SearchTypes(), TSearchTypes{});
    EXPECT_FALSE(d->Prompt());
    EXPECT_EQ(d->LabelFind->Caption(), QStringLiteral("Text to find"));
    EXPECT_EQ(d->RadioButtonEntire->Caption(), QStringLiteral("Entire scope"));

    struct Seen
    {
        QString caption, fromCurrent, onlyFor;
        int cancelLeft;
        bool replaceRow, global, selected, onlyOn, replaceAll;
    };
    auto look = [&](Seen& seen) {
        return [&seen](TCustomForm* f) {
            auto* s = static_cast<TRichEditSearch*>(f);
            seen = {s->Caption(),
                    s->RadioButtonFromCurrent->Caption(),
                    s->RadioButtonOnlyCurrent->Caption(),
                    s->BtnCancel->Left(),
                    s->ComboBoxReplace->Visible() && s->BtnReplace->Visible() &&
                        s->BtnReplaceAll->Visible() && s->CheckBoxPrompt->Visible() &&
                        s->LabelReplace->Visible(),
                    s->RadioButtonGlobal->Enabled() && s->RadioButtonFromCurrent->Enabled(),
                    s->RadioButtonSelected->Enabled(),
                    s->RadioButtonOnlyCurrent->Checked(),
                    s->BtnReplaceAll->Enabled()};
            EXPECT_EQ(s->ClientWidth(), 339);
            EXPECT_EQ(s->ClientHeight(), 256);
            EXPECT_EQ(Screen->ActiveForm(), s);
            return mrCancel;
        };
    };

    Seen seen;
    driver->Then(look(seen));
    d->Execute(false, edit);
    EXPECT_EQ(seen.caption, QStringLiteral("Search"));
    EXPECT_FALSE(seen.replaceRow);
    EXPECT_EQ(seen.cancelLeft, 84);
    EXPECT_EQ(seen.fromCurrent, QStringLiteral("From current record"));
    EXPECT_EQ(seen.onlyFor, QStringLiteral("Only for current record"));
    EXPECT_TRUE(seen.global);
    EXPECT_FALSE(seen.selected);

    // Walking scopes on from an earlier use, on a control that may not walk.
    d->RadioButtonGlobal->SetChecked(true);
    edit->SetSearchGlobal(false);
    edit->SetRecordName(QStringLiteral("topic"));
    driver->Then(look(seen));
    d->Execute(true, edit);
    EXPECT_EQ(seen.caption, QStringLiteral("Search \\ Replace"));
    EXPECT_TRUE(seen.replaceRow);
    EXPECT_EQ(seen.cancelLeft, 243);
    EXPECT_EQ(seen.fromCurrent, QStringLiteral("From topic"));
    EXPECT_EQ(seen.onlyFor, QStringLiteral("Only for topic"));
    EXPECT_FALSE(seen.global);
    EXPECT_TRUE(seen.onlyOn);
    EXPECT_TRUE(seen.replaceAll);

    // "Selected text" on without a selection gives way; with one it stays and Replace All goes.
    edit->SetSearchGlobal(true);
    d->RadioButtonSelected->SetChecked(true);
    driver->Then(look(seen));
    d->Execute(true, edit);
    EXPECT_TRUE(seen.onlyOn);
    d->RadioButtonSelected->SetChecked(true);
    Select(0, 2);
    driver->Then(look(seen));
    d->Execute(true, edit);
    EXPECT_TRUE(seen.selected);
    EXPECT_FALSE(seen.onlyOn);
    EXPECT_FALSE(seen.replaceAll);

    // A control class without the two properties: walking allowed, "current record".
    auto* plain = new TDBRichEdit(form);
    plain->SetParent(form);
    plain->SetDataSource(source);
    plain->SetDataField(QStringLiteral("Rich"));
    driver->Then(look(seen));
    d->Execute(false, plain);
    EXPECT_TRUE(seen.global);
    EXPECT_EQ(seen.onlyFor, QStringLiteral("Only for current record"));
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

TEST_F(SearchDialog, HistoryAndTheRecordedChoice)
{
    SetTexts({"Hello there", "hello again", "Cid"});
    TRichEditSearch* d = Dialog();
    driver->Then(Fill("hello", "", "BtnFind", [](TRichEditSearch* s) {
        s->RadioButtonEntire->SetChecked(true);
        s->CheckBoxWhole->SetChecked(true);
    }));
    d->Execute(true, edit);
    EXPECT_EQ(d->Action(), saFind);
    EXPECT_EQ(d->Scope(), ssFromCurrent);
    EXPECT_FALSE(d->FromCursor());
    EXPECT_EQ(d->SearchTypes(), TSearchTypes{stWholeWord});
    EXPECT_EQ(edit->SelStart(), 0);

    // Typing Hello while the history holds hello: Hello heads the list, hello is gone.
    d->ComboBoxFind->Items()->Add(QStringLiteral("other"));
    driver->Then(Fill("Hello", "Bye", "BtnReplace", [](TRichEditSearch* s) {
        s->CheckBoxCase->SetChecked(true);
        s->RadioButtonGlobal->SetChecked(true);
    }));
    driver->Then(Answer("BtnNo"));
    d->Execute(true, edit);
    EXPECT_EQ(Items(d->ComboBoxFind), (QStringList{"Hello", "other"}));
    EXPECT_EQ(d->ComboBoxFind->Text(), QStringLiteral("Hello"));
    EXPECT_EQ(Items(d->ComboBoxReplace), QStringList{"Bye"});
    EXPECT_EQ(d->Action(), saReplace);
    EXPECT_EQ(d->Scope(), ssGlobal);
    EXPECT_EQ(d->SearchTypes(), (TSearchTypes{stWholeWord, stMatchCase}));
    EXPECT_TRUE(d->Prompt());
    table->Cancel();

    // Cancel records nothing; the texts typed stay, and SearchNext uses them with the choice
    // recorded before.
    driver->Then(Fill("again", "", "BtnCancel", [](TRichEditSearch* s) {
        s->CheckBoxCase->SetChecked(false);
        s->RadioButtonOnlyCurrent->SetChecked(true);
    }));
    d->Execute(true, edit);
    EXPECT_EQ(d->Action(), saReplace);
    EXPECT_EQ(d->Scope(), ssGlobal);
    EXPECT_EQ(d->SearchTypes(), (TSearchTypes{stWholeWord, stMatchCase}));
    EXPECT_EQ(d->ComboBoxFind->Text(), QStringLiteral("again"));
    GoTo(1);
    d->ComboBoxFind->SetText(QStringLiteral("hello"));
    driver->Then(Answer("BtnNo"));
    d->SearchNext(edit); // replace, global, whole word, match case: from the caret onwards
    EXPECT_EQ(RecNo(), 2);
    EXPECT_EQ(edit->SelStart(), 0);
    table->Cancel();
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

TEST_F(SearchDialog, ActionsRunAfterTheDialogCloses)
{
    SetTexts({"a cat", "no", "cat and cat"});
    TRichEditSearch* d = Dialog();
    // Find pressed in a replacing dialog only finds.
    driver->Then(Fill("cat", "dog", "BtnFind"));
    d->Execute(true, edit);
    EXPECT_EQ(RecNo(), 1);
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_EQ(table->State(), dsBrowse);
    // SearchNext: the next occurrence after the selection, here in a later record.
    d->SearchNext(edit);
    EXPECT_EQ(RecNo(), 3);
    EXPECT_EQ(edit->SelStart(), 0);
    d->SearchNext(edit);
    EXPECT_EQ(edit->SelStart(), 8);
    driver->Then(Message());
    d->SearchNext(edit);
    EXPECT_EQ(messages, QStringList{"Text 'cat' not found"});
    EXPECT_EQ(RecNo(), 3);

    // Replace All answered Yes, then All: no more questions in this loop, nor in later repeats.
    GoTo(1);
    driver->Then(Fill("cat", "dog", "BtnReplaceAll", [](TRichEditSearch* s) {
        s->RadioButtonGlobal->SetChecked(true);
        s->RadioButtonEntire->SetChecked(true);
    }));
    driver->Then(Answer("BtnYes")).Then(Answer("BtnAll"));
    d->Execute(true, edit);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_FALSE(d->Prompt());
    EXPECT_EQ(d->Action(), saReplaceAll);
    EXPECT_EQ(Stored(), (QStringList{"a dog", "no", "dog and dog"}));
    EXPECT_EQ(RecNo(), 3); // back where the last, unsuccessful search began
    EXPECT_EQ(table->State(), dsBrowse);

    d->ComboBoxFind->SetText(QStringLiteral("dog"));
    d->ComboBoxReplace->SetText(QStringLiteral("cow"));
    GoTo(1);
    d->SearchNext(edit);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(Stored(), (QStringList{"a cow", "no", "cow and cow"}));
    EXPECT_EQ(messages.size(), 1); // the further calls of a loop are silent

    // Cancel ends a loop at once; No goes on to the next occurrence.
    d->CheckBoxPrompt->SetChecked(true);
    driver->Then(Fill("cow", "ox", "BtnReplaceAll"));
    driver->Then(Answer("BtnNo")).Then(Answer("BtnYes")).Then(Answer("BtnCancel"));
    GoTo(1);
    d->Execute(true, edit);
    table->CheckBrowseMode();
    EXPECT_EQ(Stored(), (QStringList{"a cow", "no", "ox and cow"}));
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

// With an empty replace box Replace and Replace All record nothing; running the action recorded
// last (here an unasked Replace All) would delete every occurrence.
TEST_F(SearchDialog, AnEmptyReplaceBoxKeepsTheDialogOpen)
{
    SetTexts({"a cat", "no", "cat"});
    TRichEditSearch* d = Dialog();
    driver->Then(Fill("cat", "dog", "BtnReplaceAll",
                      [](TRichEditSearch* s) { s->CheckBoxPrompt->SetChecked(false); }));
    d->Execute(true, edit);
    EXPECT_EQ(Stored(), (QStringList{"a dog", "no", "dog"}));
    for (const char* button : {"BtnReplace", "BtnReplaceAll"}) {
        SCOPED_TRACE(button);
        int stillOpen = 0;
        driver->Then(Fill("dog", "", QString::fromLatin1(button)));
        driver->Then([&](TCustomForm* f) {
            stillOpen += f->ModalResult() == mrNone && f->Visible();
            return mrCancel;
        });
        d->Execute(true, edit);
        EXPECT_EQ(stillOpen, 1);
        EXPECT_EQ(d->Action(), saReplaceAll);
        EXPECT_EQ(Stored(), (QStringList{"a dog", "no", "dog"}));
    }
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

// Closing a library dialog activates the form behind it; on a form whose tables are re-read on
// activation (Tag 9) that must not reload the editor before the chosen action runs.
TEST_F(SearchDialog, LibraryDialogsHoldTheCoordinatorBack)
{
    form->SetTag(9);
    table->SetTag(90);
    InitVynApplication(false);
    SetTexts({"Ann", "a cat, a cat", "Cid"});
    GoTo(2);
    edit->SetFocus();
    Select(4, 0);
    std::vector<int> counts;
    driver->Then([&](TCustomForm* f) {
        counts.push_back(VynApp()->MessageCount());
        return Fill("cat", "dog", "BtnReplace")(f);
    });
    driver->Then([&](TCustomForm* f) {
        counts.push_back(VynApp()->MessageCount());
        return Answer("BtnYes")(f);
    });
    Dialog()->Execute(true, edit);
    EXPECT_EQ(counts, (std::vector<int>{1, 1}));
    EXPECT_EQ(edit->Text(), QStringLiteral("a cat, a dog")); // from the cursor, not from 0
    EXPECT_EQ(VynApp()->MessageCount(), 0);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

TEST_F(SearchDialog, TheQuestionShowsWhatItReplaces)
{
    SetTexts({"Ann", "a cat & a dog", "Cid"});
    GoTo(2);
    QString shown;
    QString shownLong;
    int right = 0;
    auto look = [&](QString& into) {
        return [&into, &right](TCustomForm* f) {
            auto* r = static_cast<TDialReplace*>(f);
            into = static_cast<QLabel*>(r->LabelText->Widget())->text();
            right = r->LabelText->Left() + r->LabelText->Width();
            const QImage image = r->Widget()->grab().toImage();
            image.save(OutputPath(QStringLiteral("ReplaceDialog.png")));
            return mrNo;
        };
    };
    driver->Then(look(shown));
    ReplaceInRecords(edit, QStringLiteral("cat & a"), QStringLiteral("x"), {}, ssOnlyCurrent, false,
                     false, true, true);
    EXPECT_EQ(shown, QStringLiteral("'cat & a'"));
    table->Cancel();

    edit->SetFocus();
    driver->Then(look(shownLong));
    table->Edit();
    table->FieldByName(QStringLiteral("Rich"))
        ->SetAsString(QStringLiteral("start ") + QString(30, QLatin1Char('w')) +
                      QStringLiteral(" end"));
    table->Post();
    ReplaceInRecords(
        edit, QStringLiteral("start ") + QString(30, QLatin1Char('w')) + QStringLiteral(" end"),
        QStringLiteral("x"), {}, ssOnlyCurrent, false, false, true, true);
    EXPECT_TRUE(shownLong.startsWith(QStringLiteral("'start")));
    EXPECT_TRUE(shownLong.endsWith(QStringLiteral("end'")));
    EXPECT_TRUE(shownLong.contains(QChar(0x2026)));
    EXPECT_LE(right, 334);
    table->Cancel();
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

// The dialog from the keyboard alone. Tab visits the controls in their stored order, into the
// group boxes at the boxes' places and, in a group of radio buttons, only the one that is on;
// the arrow keys turn on the next or previous radio button of the group (running its OnClick, as
// a click does: "Selected text" greys Replace All) and round the group.
TEST_F(SearchDialog, TabAndTheArrowKeysReachEveryChoice)
{
    SetTexts({"Ann", "Bob", "Cid"});
    edit->SetFocus();
    Select(0, 2); // "Selected text" can be chosen
    const auto focused = [] {
        return static_cast<TWinControl*>(TControl::FindControl(QApplication::focusWidget()));
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        return focused();
    };
    // Names read better in a failure than addresses.
    const auto Names = [](const std::vector<TWinControl*>& controls) {
        QStringList names;
        for (TWinControl* c : controls)
            names << (c ? c->Name() : QStringLiteral("(none)"));
        return names.join(u' ').toStdString();
    };
    driver->Then([&](TCustomForm* f) -> TModalResult {
        auto* d = static_cast<TRichEditSearch*>(f);
        d->Widget()->activateWindow();
        QCoreApplication::processEvents();
        d->RadioButtonFromCurrent->SetChecked(true);
        d->RadioButtonFromCursor->SetChecked(true);
        d->ComboBoxFind->SetFocus();
        const std::vector<TWinControl*> order = {d->ComboBoxFind,
                                                 d->ComboBoxReplace,
                                                 d->CheckBoxCase,
                                                 d->CheckBoxWhole,
                                                 d->CheckBoxPrompt,
                                                 d->RadioButtonFromCurrent,
                                                 d->RadioButtonFromCursor,
                                                 d->BtnFind,
                                                 d->BtnReplace,
                                                 d->BtnCancel,
                                                 d->BtnReplaceAll,
                                                 d->ComboBoxFind};
        std::vector<TWinControl*> forward{focused()};
        for (size_t i = 1; i < order.size(); ++i)
            forward.push_back(press(Qt::Key_Tab));
        EXPECT_EQ(Names(forward), Names(order));
        std::vector<TWinControl*> back{focused()};
        for (size_t i = 1; i < order.size(); ++i)
            back.push_back(press(Qt::Key_Backtab, Qt::ShiftModifier));
        EXPECT_EQ(Names(back), Names({order.rbegin(), order.rend()}));

        // Scope: Down walks on round the group, Up back; each choice is made and focused.
        for (int i = 0; i < 5; ++i) // from the find box on to the scope
            press(Qt::Key_Tab);
        EXPECT_EQ(Names({focused()}), Names({d->RadioButtonFromCurrent}));
        struct Step
        {
            Qt::Key key;
            TRadioButton* on;
            bool replaceAll;
        };
        const Step steps[] = {
            {Qt::Key_Down, d->RadioButtonOnlyCurrent, true},
            {Qt::Key_Down, d->RadioButtonSelected, false},
            {Qt::Key_Right, d->RadioButtonGlobal, true},
            {Qt::Key_Up, d->RadioButtonSelected, false},
            {Qt::Key_Left, d->RadioButtonOnlyCurrent, true},
        };
        for (const Step& step : steps) {
            EXPECT_EQ(Names({press(step.key)}), Names({step.on}));
            EXPECT_TRUE(step.on->Checked()) << step.on->Name().toStdString();
            EXPECT_EQ(d->BtnReplaceAll->Enabled(), step.replaceAll)
                << step.on->Name().toStdString();
        }
        EXPECT_FALSE(d->RadioButtonFromCurrent->Checked());
        // On to the origin, whose button that is on is its only stop; Down chooses the other.
        EXPECT_EQ(press(Qt::Key_Tab), d->RadioButtonFromCursor);
        EXPECT_EQ(press(Qt::Key_Down), d->RadioButtonEntire);
        EXPECT_TRUE(d->RadioButtonEntire->Checked());
        EXPECT_FALSE(d->RadioButtonFromCursor->Checked());
        EXPECT_EQ(press(Qt::Key_Tab), d->BtnFind);
        EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), d->RadioButtonEntire);
        EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), d->RadioButtonOnlyCurrent);
        return mrCancel;
    });
    Dialog()->Execute(true, edit);
    EXPECT_EQ(driver->Pending(), 0);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

TEST_F(SearchDialog, ScreenshotOfTheSearchDialog)
{
    SetTexts({"Ann", "Bob", "Cid"});
    driver->Then([](TCustomForm* f) {
        auto* s = static_cast<TRichEditSearch*>(f);
        s->ComboBoxFind->SetText(QStringLiteral("cat"));
        s->ComboBoxReplace->SetText(QStringLiteral("dog"));
        QCoreApplication::processEvents();
        const QImage image = s->Widget()->grab().toImage();
        EXPECT_TRUE(image.save(OutputPath(QStringLiteral("SearchDialog.png"))));
        return mrCancel;
    });
    Dialog()->Execute(true, edit);
    EXPECT_TRUE(driver->Unexpected().isEmpty());
}

// Both shared dialogs go when the unit finalises, the search dialog first.
TEST_F(SearchDialog, TheUnitFreesTheSharedDialogs)
{
    SetTexts({"Ann", "Bob has a cat", "Cid"});
    GoTo(2);
    driver->Then(Answer("BtnNo"));
    ReplaceInRecords(edit, QStringLiteral("cat"), QStringLiteral("dog"), {}, ssOnlyCurrent, false,
                     false, true, true);
    table->Cancel();
    EXPECT_NE(Dialog(), nullptr);
    ASSERT_NE(DialReplace, nullptr);
    QStringList order;
    RichEditSearch->OnDestroy = [&](TObject*) { order << QStringLiteral("search"); };
    DialReplace->OnDestroy = [&](TObject*) { order << QStringLiteral("confirm"); };
    EXPECT_TRUE(UnitIsInitialized(QStringLiteral("VynRich")));
    FinalizeUnits();
    EXPECT_EQ(order, (QStringList{"search", "confirm"}));
    EXPECT_EQ(RichEditSearch, nullptr);
    EXPECT_EQ(DialReplace, nullptr);
}
