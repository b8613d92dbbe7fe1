/*
 * Tests of the control wrappers over Qt widgets: radio-button exclusivity, tab order and arrow
 * keys, combo box lists and owner drawing, edit selection and the clipboard, key events, focus on
 * right clicks, drag start and the destruction of child controls. Most tests build a TSampleForm
 * or a bare TForm, show it with ShowActive, then drive the widgets with QTest or sent events. They
 * compare the wrapper's properties with the widget's own state. A local combo-box subclass and a
 * helper that sends mouse events directly let the drag test place each press and move exactly.
 */
#include "tests/ui/UiTest.h"

#include "platform/ui/Modal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QtTest/QTest>

using namespace vyn;
using namespace vyn::test;

class Controls : public UiTest
{
};

TEST_F(Controls, RadioButtonsAreExclusiveAmongTheirSiblingsOnly)
{
    auto form = std::make_unique<TSampleForm>(nullptr);
    ShowActive(form.get());
    // The log is cleared after showing, so it holds only what the steps below cause.
    form->Log.clear();
    // Reads the Qt widget itself, to check that it agrees with the wrapper's Checked.
    auto shown = [](TRadioButton* r) {
        return static_cast<QRadioButton*>(r->Widget())->isChecked();
    };

    form->RadioButtonGlobal->SetChecked(true);
    EXPECT_TRUE(form->RadioButtonGlobal->Checked());
    EXPECT_FALSE(form->RadioButtonFromCurrent->Checked());
    EXPECT_FALSE(shown(form->RadioButtonFromCurrent));
    EXPECT_TRUE(form->RadioButtonFromCursor->Checked()); // another group box
    // In a group, only the checked radio button is a tab stop.
    EXPECT_TRUE(form->RadioButtonGlobal->TabStop());
    EXPECT_FALSE(form->RadioButtonFromCurrent->TabStop());

    ClickControl(form->RadioButtonOnlyCurrent);
    EXPECT_TRUE(form->RadioButtonOnlyCurrent->Checked());
    EXPECT_FALSE(form->RadioButtonGlobal->Checked());
    EXPECT_FALSE(shown(form->RadioButtonGlobal));

    // Clicking the button that is on leaves it on and runs nothing.
    ClickControl(form->RadioButtonOnlyCurrent);
    EXPECT_TRUE(form->RadioButtonOnlyCurrent->Checked());
    EXPECT_TRUE(shown(form->RadioButtonOnlyCurrent));

    // The program may turn every button off.
    form->RadioButtonOnlyCurrent->SetChecked(false);
    EXPECT_FALSE(shown(form->RadioButtonOnlyCurrent));
    // Two entries: turning a button on, by code or by click, logs once, while the repeated click
    // and turning a button off add nothing.
    EXPECT_EQ(form->Log, (QStringList{"radio RadioButtonGlobal", "radio RadioButtonOnlyCurrent"}));
}

// Tab walks the controls in tab order and into a panel and a group box at the container's own
// place, whatever order they were made in; in the group of radio buttons it stops only on the
// one that is on, and the arrow keys choose among them (round the group, past a disabled one),
// each choice clicking it.
TEST_F(Controls, TabWalksIntoContainersAndArrowsChooseARadioButton)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    // Made last to first, so that the order of making is no help.
    auto* button = new TButton(form.get());
    auto* group = new TGroupBox(form.get());
    auto* panel = new TPanel(form.get());
    auto* first = new TEdit(form.get());
    std::vector<TRadioButton*> radios;
    for (int i = 0; i < 4; ++i)
        radios.push_back(new TRadioButton(form.get()));
    auto* panelSecond = new TEdit(form.get());
    auto* panelFirst = new TEdit(form.get());
    QStringList clicked;
    // The controls are placed 90 pixels apart in this order, so neither position nor creation
    // order matches the tab order set below.
    const std::vector<TControl*> top = {button, group, panel, first};
    for (size_t i = 0; i < top.size(); ++i) {
        top[i]->SetParent(form.get());
        top[i]->SetLeft(8 + 90 * int(i));
    }
    for (TEdit* e : {panelSecond, panelFirst})
        e->SetParent(panel);
    for (size_t i = 0; i < radios.size(); ++i) {
        radios[i]->SetName(QStringLiteral("Radio%1").arg(i));
        radios[i]->SetParent(group);
        radios[i]->SetBounds(8, 16 + 20 * int(i), 100, 17);
        radios[i]->OnClick = [&clicked, r = radios[i]](TObject*) { clicked << r->Name(); };
    }
    // The top-level tab order is first, panel, group, button; inside the panel, panelFirst comes
    // before panelSecond.
    first->SetTabOrder(0);
    panel->SetTabOrder(1);
    group->SetTabOrder(2);
    button->SetTabOrder(3);
    panelFirst->SetTabOrder(0);
    // Radio1 becomes the group's tab stop, and Radio3 is disabled so the arrow keys must skip it.
    radios[1]->SetChecked(true);
    radios[3]->SetEnabled(false);
    // Drops whatever the setup logged, so clicked holds only the choices made with arrow keys.
    clicked.clear();
    ShowActive(form.get());
    first->SetFocus();

    const auto focused = [] {
        // Maps Qt's focus widget back to its control, so that focus is compared as controls.
        return static_cast<TWinControl*>(TControl::FindControl(QApplication::focusWidget()));
    };
    // Sends the key to the widget that has the focus and returns the control that is focused
    // afterwards.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        return focused();
    };
    // The panel is entered at its own place and walked in its own order, the group gives only its
    // checked radio, and the walk wraps from button back to first.
    const std::vector<TWinControl*> order = {first,     panelFirst, panelSecond,
                                             radios[1], button,     first};
    std::vector<TWinControl*> walked{focused()};
    for (size_t i = 1; i < order.size(); ++i)
        walked.push_back(press(Qt::Key_Tab));
    EXPECT_EQ(walked, order);
    // Shift+Tab from the same start must give exactly the reverse sequence.
    std::vector<TWinControl*> back{focused()};
    for (size_t i = 1; i < order.size(); ++i)
        back.push_back(press(Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(back, std::vector<TWinControl*>(order.rbegin(), order.rend()));

    radios[1]->SetFocus();
    // Each arrow key moves to a radio button and clicks it, so clicked grows by one name per key.
    EXPECT_EQ(press(Qt::Key_Down), radios[2]);
    EXPECT_EQ(press(Qt::Key_Down), radios[0]); // past the disabled one, round the group
    EXPECT_EQ(press(Qt::Key_Up), radios[2]);
    // Left goes back as Up does, and Right goes forward as Down does.
    EXPECT_EQ(press(Qt::Key_Left), radios[1]);
    EXPECT_EQ(press(Qt::Key_Right), radios[2]);
    EXPECT_EQ(clicked, (QStringList{"Radio2", "Radio0", "Radio2", "Radio1", "Radio2"}));
    EXPECT_TRUE(radios[2]->Checked());
    EXPECT_FALSE(radios[1]->Checked());
    // The one now on is the group's stop.
    EXPECT_EQ(press(Qt::Key_Tab), button);
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), radios[2]);
    // Going back past the group enters the panel at its last control, panelSecond.
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), panelSecond);
}

TEST_F(Controls, ComboBoxItemsAndText)
{
    auto form = std::make_unique<TSampleForm>(nullptr);
    TComboBox* find = form->ComboBoxFind;
    TStrings* history = find->Items();

    // An editable combo box keeps its text whatever happens to the list.
    find->SetText(QStringLiteral("Hello"));
    history->Add(QStringLiteral("world"));
    // An item that differs only in case neither changes the text nor selects anything, so
    // ItemIndex stays -1.
    history->Insert(0, QStringLiteral("hello"));
    EXPECT_EQ(find->Text(), QStringLiteral("Hello"));
    EXPECT_EQ(find->ItemIndex(), -1);
    // IndexOf ignores case here: "HELLO" finds "hello" at index 0, which is then deleted.
    history->Delete(history->IndexOf(QStringLiteral("HELLO")));
    history->Insert(0, QStringLiteral("Hello"));
    EXPECT_EQ(history->ToStringList(), (QStringList{"Hello", "world"}));
    EXPECT_EQ(find->Text(), QStringLiteral("Hello"));
    find->SetItemIndex(1);
    EXPECT_EQ(find->Text(), QStringLiteral("world"));
    // Deleting the selected item clears ItemIndex, but the editable text keeps its value.
    history->Delete(1);
    EXPECT_EQ(find->ItemIndex(), -1);
    EXPECT_EQ(find->Text(), QStringLiteral("world"));

    // A list shows its selected item; setting the text selects it, ignoring case.
    TComboBox* colors = form->ComboBoxColor;
    // "green" matches "Green" at index 1, and the text takes the item's own spelling.
    colors->SetText(QStringLiteral("green"));
    EXPECT_EQ(colors->ItemIndex(), 1);
    EXPECT_EQ(colors->Text(), QStringLiteral("Green"));
    // In this list, a text with no match clears both the selection and the text.
    colors->SetText(QStringLiteral("Purple"));
    EXPECT_EQ(colors->ItemIndex(), -1);
    EXPECT_EQ(colors->Text(), QString());
    // Index 2 is Blue; after sorting, the selection follows the item, so the text still shows
    // Blue, now at index 0.
    colors->SetItemIndex(2);
    colors->SetSorted(true);
    EXPECT_EQ(colors->Items()->ToStringList(), (QStringList{"Blue", "Green", "Red"}));
    EXPECT_EQ(colors->Text(), QStringLiteral("Blue"));
    // Adding to a sorted list returns the sorted position. "amber" goes first, so the order
    // ignores case, and the text still shows Blue.
    EXPECT_EQ(colors->Items()->Add(QStringLiteral("amber")), 0);
    EXPECT_EQ(colors->Text(), QStringLiteral("Blue"));
    colors->Items()->Clear();
    EXPECT_EQ(colors->ItemIndex(), -1);
    EXPECT_EQ(colors->Text(), QString());

    colors->SetStyle(csOwnerDrawFixed);
    // An owner-draw style makes the Qt combo box non-editable.
    EXPECT_FALSE(colors->ComboBox()->isEditable());
}

TEST_F(Controls, OwnerDrawCombosPaintAndSizeTheirItemsThroughTheirEvents)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* combo = new TComboBox(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(8, 8, 160, 24);
    // 20 is the fixed row height and also the starting height passed to OnMeasureItem.
    combo->SetItemHeight(20);
    const TColor swatches[] = {clRed, clLime, clBlue};
    for (const char* name : {"Red", "Lime", "Blue"})
        combo->Items()->Add(QString::fromUtf8(name));
    combo->SetItemIndex(2);
    QStringList drawn;
    // Logs each painted index, with "e" when the edit part is drawn. It then fills the cell, draws
    // a swatch in the item's colour from x 2 to 16 and writes the item's text.
    combo->OnDrawItem = [&](TWinControl* c, int index, TRect r, TOwnerDrawState state) {
        TCanvas* canvas = static_cast<TComboBox*>(c)->Canvas();
        drawn << QStringLiteral("%1%2").arg(index).arg(state.Contains(odComboBoxEdit) ? "e" : "");
        canvas->FillRect(r);
        canvas->Brush()->SetColor(swatches[index]);
        canvas->Rectangle(r.Left + 2, r.Top + 2, r.Left + 16, r.Bottom - 2);
        canvas->TextOut(r.Left + 20, r.Top + 2, combo->Items()->Strings(index));
    };
    // Each row grows by 10 per index, but only the variable style asks for it.
    combo->OnMeasureItem = [&](TWinControl*, int index, int& height) { height += 10 * index; };
    ShowActive(form.get());
    QAbstractItemView* view = combo->ComboBox()->view();
    // Returns the height that the view's current delegate gives a row, which is the height the
    // list lays out.
    auto rowHeight = [&](int row) {
        return view->itemDelegate()
            ->sizeHint(QStyleOptionViewItem(), view->model()->index(row, 0))
            .height();
    };

    // Any other style draws as a list, the events unused.
    combo->SetStyle(csDropDownList);
    // Kept to check at the end that the list style's own delegate comes back.
    QAbstractItemDelegate* own = view->itemDelegate();
    // grab paints the widget at once, so any draw handler would run now.
    combo->Widget()->grab();
    EXPECT_TRUE(drawn.isEmpty());

    // The face: the selected item in the edit part, with its swatch.
    combo->SetStyle(csOwnerDrawFixed);
    // Only the edit part is drawn, for the selected index 2. x 10 lies inside its swatch, so the
    // pixel is blue.
    const QImage face = combo->Widget()->grab().toImage();
    EXPECT_EQ(drawn, QStringList{"2e"});
    EXPECT_EQ(face.pixelColor(10, face.height() / 2), QColor(Qt::blue));
    // The fixed style ignores OnMeasureItem, so row 1 is 20 and not 30.
    EXPECT_EQ(rowHeight(1), 20);

    drawn.clear();
    // The list is opened so that the view has rows laid out to grab, and is then closed.
    combo->SetDroppedDown(true);
    const QImage list = view->grab().toImage();
    combo->SetDroppedDown(false);
    EXPECT_TRUE(drawn.contains("0") && drawn.contains("1") && drawn.contains("2"));
    const int y = view->visualRect(view->model()->index(1, 0)).center().y();
    // 8 pixels in from row 1's left edge lies inside its swatch, and clLime reads as Qt's pure
    // green.
    EXPECT_EQ(list.pixelColor(view->visualRect(view->model()->index(1, 0)).left() + 8, y),
              QColor(Qt::green));

    // Now OnMeasureItem applies: row 0 keeps 20, and row 2 gets 20 + 2 * 10 = 40.
    combo->SetStyle(csOwnerDrawVariable);
    EXPECT_EQ(rowHeight(0), 20);
    EXPECT_EQ(rowHeight(2), 40);

    // Without a handler an owner-draw combo looks like a list; back to a list, the style's own
    // delegate returns.
    combo->OnDrawItem = {};
    combo->OnMeasureItem = {};
    // With both handlers removed, a repaint must call nothing.
    drawn.clear();
    combo->Widget()->grab();
    EXPECT_TRUE(drawn.isEmpty());
    combo->SetStyle(csDropDownList);
    EXPECT_EQ(view->itemDelegate(), own);
}

TEST_F(Controls, EditsAndMemosShareSelectionClipboardAndModifiedState)
{
    auto form = std::make_unique<TSampleForm>(nullptr);
    // Made writable so that both edits go through the same steps.
    form->Memo1->SetReadOnly(false);
    for (TCustomEdit* edit :
         {static_cast<TCustomEdit*>(form->Edit1), static_cast<TCustomEdit*>(form->Memo1)}) {
        SCOPED_TRACE(edit->Name().toStdString());
        edit->SetText(QStringLiteral("hello world"));
        // Setting Text in code leaves Modified false; only typing sets it.
        EXPECT_FALSE(edit->Modified());
        edit->SetSelStart(6);
        edit->SetSelLength(5);
        EXPECT_EQ(edit->SelText(), QStringLiteral("world"));
        edit->CopyToClipboard();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world"));
        // Replacing the selection puts the caret after the new text, at 11, with nothing selected.
        edit->SetSelText(QStringLiteral("there"));
        EXPECT_EQ(edit->Text(), QStringLiteral("hello there"));
        EXPECT_EQ(edit->SelStart(), 11);
        EXPECT_EQ(edit->SelLength(), 0);

        edit->SetSelStart(0);
        edit->SetSelLength(6);
        // Cutting "hello " leaves "there" and puts "hello " on the clipboard; pasting at position
        // 5 gives "therehello ".
        edit->CutToClipboard();
        EXPECT_EQ(edit->Text(), QStringLiteral("there"));
        edit->SetSelStart(5);
        edit->PasteFromClipboard();
        EXPECT_EQ(edit->Text(), QStringLiteral("therehello "));
        edit->SelectAll();
        EXPECT_EQ(edit->SelLength(), 11);

        edit->SetText(QStringLiteral("typed"));
        EXPECT_FALSE(edit->Modified());
        edit->SetSelStart(5);
        // A memo's keys go to its inner editor, an edit's to its own widget.
        QTest::keyClicks(edit == form->Memo1 ? form->Memo1->Editor() : edit->Widget(), "!");
        EXPECT_EQ(edit->Text(), QStringLiteral("typed!"));
        EXPECT_TRUE(edit->Modified());

        // Read-only blocks both the cut and the typed key, so the text stays "typed!".
        edit->SetReadOnly(true);
        edit->SelectAll();
        edit->CutToClipboard();
        QTest::keyClicks(edit->Widget(), "x");
        EXPECT_EQ(edit->Text(), QStringLiteral("typed!"));
    }
}

TEST_F(Controls, KeyDownAndKeyPressComeBeforeTheWidget)
{
    auto form = std::make_unique<TSampleForm>(nullptr);
    TEdit* edit = form->Edit1;
    edit->SetText(QString());
    QStringList log;
    // Logs each key code as it arrives; "a" comes as 65, the code of the upper-case letter.
    edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        log << QStringLiteral("down %1").arg(Key);
        if (Key == 'B')
            Key = 0; // the widget does not act on the key, the character still comes
    };
    edit->OnKeyPress = [&](TObject*, QChar& Key) {
        log << QStringLiteral("press ") + Key;
        if (Key == QLatin1Char('c'))
            Key = QChar(); // the widget does not take the character
        if (Key == QLatin1Char('d'))
            Key = QLatin1Char('D');
    };
    // The result is "abD": "b" still comes through KeyPress although its KeyDown was zeroed, "c"
    // is dropped and "d" is replaced. The log shows that every handler saw the original keys.
    QTest::keyClicks(edit->Widget(), "abcd");
    EXPECT_EQ(edit->Text(), QStringLiteral("abD"));
    EXPECT_EQ(log, (QStringList{"down 65", "press a", "down 66", "press b", "down 67", "press c",
                                "down 68", "press d"}));
}

TEST_F(Controls, ARightClickDoesNotMoveTheFocus)
{
    auto form = std::make_unique<TSampleForm>(nullptr);
    ShowActive(form.get());
    form->Edit1->SetFocus();
    ASSERT_TRUE(form->Edit1->Focused());

    // Real, spontaneous mouse events, as the window system delivers them.
    QTest::mouseClick(form->Memo1->Editor()->viewport(), Qt::RightButton);
    QTest::mouseClick(form->ComboBoxFind->ComboBox()->lineEdit(), Qt::RightButton);
    QTest::mouseClick(form->BtnFind->Widget(), Qt::RightButton);
    EXPECT_TRUE(form->Edit1->Focused());
    EXPECT_EQ(Screen->ActiveControl(), form->Edit1);

    // A left click on the memo does move the focus, and both the screen and the form report the
    // new control.
    QTest::mouseClick(form->Memo1->Editor()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(form->Memo1->Focused());
    EXPECT_EQ(Screen->ActiveControl(), form->Memo1);
    EXPECT_EQ(form->ActiveControl(), form->Memo1);
}

namespace {

// A first click only focuses the combo box and prepares a drag; the list does not open.
class TFirstClickCombo : public TComboBox
{
public:
    using TComboBox::TComboBox;

protected:
    // Returning early skips the base handler, so the list stays shut. With false, the drag waits
    // for the mouse to pass the threshold, as the test below checks.
    void WMLButtonDown(TWMMouse& Message) override
    {
        if (!Focused()) {
            SetFocus();
            BeginDrag(false);
            return;
        }
        TComboBox::WMLButtonDown(Message);
    }
};

// Sends a mouse event straight to the widget, with the global position mapped from pos, so each
// press and move arrives at an exact point without moving the real cursor.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(Controls, BeginDragStartsOnlyOnceTheMouseMovesPastTheThreshold)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* edit = new TEdit(form.get()); // takes the focus when the form shows
    edit->SetParent(form.get());
    auto* combo = new TFirstClickCombo(form.get());
    combo->SetParent(form.get());
    combo->SetStyle(csDropDownList);
    combo->Items()->Add(QStringLiteral("one"));
    int ended = 0;
    combo->OnEndDrag = [&](TObject*, TObject*, int, int) { ++ended; };
    ShowActive(form.get());
    QWidget* w = combo->Widget();
    ASSERT_TRUE(edit->Focused());
    // Qt's drag distance; the moves below land one pixel short of it and then one pixel past it.
    const int threshold = QApplication::startDragDistance();

    // The first press on the unfocused combo box only focuses it; no list opens and no drag starts
    // yet.
    SendMouse(w, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(combo->Focused());
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(combo->Dragging());
    SendMouse(w, QEvent::MouseMove, {10 + threshold - 1, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(combo->Dragging());
    SendMouse(w, QEvent::MouseMove, {10 + threshold + 1, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(combo->Dragging());
    // Releasing the button ends the drag and runs OnEndDrag once.
    SendMouse(w, QEvent::MouseButtonRelease, {10 + threshold + 1, 10}, Qt::LeftButton,
              Qt::NoButton);
    EXPECT_FALSE(combo->Dragging());
    EXPECT_EQ(ended, 1);

    // The focused combo box takes a click as usual: its list opens.
    SendMouse(w, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(combo->DroppedDown());
    combo->SetDroppedDown(false);
}

TEST_F(Controls, DestroyingAControlDestroysItsChildControlsFirst)
{
    auto form = std::make_unique<TSampleForm>(nullptr);
    ShowActive(form.get());
    form->Edit1->SetFocus();
    const int components = form->ComponentCount();
    // QPointer becomes null when its Qt widget is destroyed, so these show that the widgets of the
    // panel and of its child went too.
    QPointer<QWidget> labelWidget = form->LabelMail->Widget();
    QPointer<QWidget> panelWidget = form->Panel1->Widget();

    delete form->Panel1; // and the five controls on it
    EXPECT_TRUE(labelWidget.isNull());
    EXPECT_TRUE(panelWidget.isNull());
    EXPECT_EQ(form->ComponentCount(), components - 6);
    // The deleted children are no longer found by name on the form.
    EXPECT_EQ(form->FindComponent(QStringLiteral("LabelMail")), nullptr);

    // The focused control goes: nothing keeps pointing at it.
    TWinControl* gone = form->Edit1;
    delete form->Edit1;
    EXPECT_EQ(form->FindComponent(QStringLiteral("Edit1")), nullptr);
    EXPECT_NE(Screen->ActiveControl(), gone);
    EXPECT_NE(form->ActiveControl(), gone);
}
