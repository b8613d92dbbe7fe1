/*
 * Implements the standard controls (labels, buttons, check boxes, radio buttons, group boxes,
 * combo boxes, edits and memos) as control wrappers around Qt widgets, and each reaches its widget
 * through a cast of Widget(). Qt signals are routed through GuardEvent into the controls' Click,
 * Change and DropDown methods. Many setters block the widget's signals, so that a change made in
 * code does not loop back through those handlers. Each class describes its published properties
 * and events to the class-info system through a TClassBuilder, and most are registered by name.
 * Memo text and selections are given out with CR LF breaks and are held in the editor with LF.
 */
#include "platform/ui/StdCtrls.h"

#include "platform/core/Exception.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TextSelection.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <vector>

namespace vyn {

namespace {

// Turns CR LF and lone CR into LF, the form the widgets hold; CR LF is replaced first, so "a\r\nb"
// gets one break and not two.
QString FromCrLf(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Paragraph separators, which Qt's selectedText uses for line breaks, are first turned into LF;
// then every LF becomes CR LF.
QString ToCrLf(QString s)
{
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

// Only the horizontal part is mapped; taLeftJustify and any other value fall to the left.
Qt::Alignment HorizontalAlignment(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// Throws EStringListError when Index is outside [0, Limit); Insert passes Count() + 1, so
// inserting just past the last item is allowed.
void CheckIndex(int Index, int Limit)
{
    if (Index < 0 || Index >= Limit)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomLabel

const TClassInfo& TCustomLabel::StaticClassInfo()
{
    using C = TCustomLabel;
    static const TClassInfo info =
        TClassBuilder<C>("TCustomLabel")
            .Property("Alignment", &C::Alignment, &C::SetAlignment)
            .Property("AutoSize", &C::AutoSize, &C::SetAutoSize)
            .Property("Caption", &C::Caption, &C::SetCaption)
            .Property("FocusControl", &C::FocusControl, &C::SetFocusControl)
            .Property("ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar)
            .Property("Transparent", &C::Transparent, &C::SetTransparent)
            .Property("WordWrap", &C::WordWrap, &C::SetWordWrap)
            .Build();
    return info;
}
VYN_REGISTER_CLASS(TCustomLabel)

const TClassInfo& TLabel::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TLabel>("TLabel").Build();
    return info;
}
VYN_REGISTER_CLASS(TLabel)

TCustomLabel::TCustomLabel(TComponent* AOwner) : TControl(AOwner, new QLabel)
{
    // Plain text, so a caption that contains markup shows as typed.
    Label()->setTextFormat(Qt::PlainText);
    Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBounds(0, 0, 65, 13);
}

// Clears the accessible label given to FocusControl, which would otherwise still name this label's
// widget after the label is gone.
TCustomLabel::~TCustomLabel()
{
    if (m_focusControl)
        SetAccessibleLabel(m_focusControl, nullptr);
}

QLabel* TCustomLabel::Label() const
{
    return static_cast<QLabel*>(Widget());
}

void TCustomLabel::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    // Vertically always top; only the horizontal part follows Alignment.
    Label()->setAlignment(HorizontalAlignment(Value) | Qt::AlignTop);
}

void TCustomLabel::SetAutoSize(bool Value)
{
    m_autoSize = Value;
    AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool Value)
{
    m_wordWrap = Value;
    Label()->setWordWrap(Value);
    AdjustBounds();
}

void TCustomLabel::SetShowAccelChar(bool Value)
{
    m_showAccelChar = Value;
    ApplyText();
}

void TCustomLabel::SetFocusControl(TWinControl* Value)
{
    // The same control is ignored, so the reference and the accessible label are not set again.
    if (Value == m_focusControl)
        return;
    // The old control loses this label as its accessible label before the reference moves to the
    // new one.
    if (m_focusControl)
        SetAccessibleLabel(m_focusControl, nullptr);
    ChangeReference(m_focusControl, Value);
    m_focusControl = Value;
    if (m_focusControl)
        SetAccessibleLabel(m_focusControl, Label());
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    // When the focus control is destroyed, the pointer is dropped so that the destructor and later
    // calls do not touch it.
    if (Operation == opRemove && AComponent == m_focusControl)
        m_focusControl = nullptr;
}

void TCustomLabel::SetTransparent(bool Value)
{
    m_transparent = Value;
    ApplyColor();
}

void TCustomLabel::ApplyText()
{
    // With ShowAccelChar, each single '&' is dropped and "&&" shows one '&': "Save && E&xit" shows
    // "Save & Exit"; a trailing '&' is dropped.
    QString text = FromCrLf(GetText());
    if (m_showAccelChar) {
        QString shown;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                    shown += text[++i];
                continue;
            }
            shown += text[i];
        }
        text = shown;
    }
    Label()->setText(text);
    // The shown text changed, so the focus control's accessible label is applied again.
    if (m_focusControl)
        SetAccessibleLabel(m_focusControl, Label());
    AdjustBounds();
}

void TCustomLabel::ApplyFont()
{
    TControl::ApplyFont();
    AdjustBounds();
}

void TCustomLabel::ApplyColor()
{
    TControl::ApplyColor();
    // Applied after the base sets the colour, so a transparent label fills no background of its
    // own.
    if (m_transparent)
        Widget()->setAutoFillBackground(false);
}

void TCustomLabel::Loaded()
{
    TControl::Loaded();
    // AdjustBounds returns early while loading, so the label is sized once here, with all its
    // properties in place.
    AdjustBounds();
}

void TCustomLabel::AdjustBounds()
{
    // Nothing to do unless AutoSize is set.
    if (!m_autoSize || Loading())
        return;
    QString text = Label()->text();
    // An empty caption is measured as one space, so an auto-sized label keeps the height of a
    // line.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    const QFontMetrics fm(Label()->font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | (m_wordWrap ? Qt::TextWordWrap : 0);
    // Without word wrap, the text is measured in a very wide box so no line breaks; with word
    // wrap, the width stays and only the height follows the text.
    const QRect r =
        fm.boundingRect(QRect(0, 0, m_wordWrap ? Width() : 100000, 100000), flags, text);
    const int w = m_wordWrap ? Width() : r.width();
    // A right-justified label without wrap keeps its right edge: Left 100, Width 65 and a new
    // width of 40 give a left of 125.
    const int left = m_alignment == taRightJustify && !m_wordWrap ? Left() + Width() - w : Left();
    SetBounds(left, Top(), w, r.height());
}

// ---------------------------------------------------------------------------------------------
// TButtonControl

const TClassInfo& TButtonControl::StaticClassInfo()
{
    using C = TButtonControl;
    static const TClassInfo info =
        TClassBuilder<C>("TButtonControl").Property("Caption", &C::Caption, &C::SetCaption).Build();
    return info;
}

TButtonControl::TButtonControl(TComponent* AOwner, QAbstractButton* AButton)
    : TWinControl(AOwner, AButton)
{
    SetTabStop(true);
    SetClickFocus(true);
    SetClicksOnRelease(false);
}

QAbstractButton* TButtonControl::Button() const
{
    return static_cast<QAbstractButton*>(Widget());
}

void TButtonControl::ApplyText()
{
    Button()->setText(GetText());
}

void TButtonControl::ApplyAlignment(TAlignment Value)
{
    // A left-justified caption is put to the left of the indicator by reversing the layout
    // direction; any other value keeps the indicator first.
    Widget()->setLayoutDirection(Value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---------------------------------------------------------------------------------------------
// TButton

const TClassInfo& TButton::StaticClassInfo()
{
    using C = TButton;
    static const TClassInfo info = TClassBuilder<C>("TButton")
                                       .Property("Cancel", &C::Cancel, &C::SetCancel)
                                       .Property("Default", &C::Default, &C::SetDefault)
                                       .Property("ModalResult", &C::ModalResult, &C::SetModalResult)
                                       .Idents(&ModalResultIdents())
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TButton)

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner, new QPushButton)
{
    SetBounds(0, 0, 75, 25);
    auto* button = static_cast<QPushButton*>(Widget());
    // Not auto-default, so only a button whose Default is set acts as the form's default button.
    button->setAutoDefault(false);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [this] { GuardEvent(this, [this] { Click(); }); });
}

void TButton::SetDefault(bool Value)
{
    m_default = Value;
    static_cast<QPushButton*>(Widget())->setDefault(Value);
}

void TButton::Click()
{
    TCustomForm* form = GetParentForm(this);
    // Without a parent form or a ModalResult, a click is just a click.
    if (!form || m_modalResult == mrNone) {
        TWinControl::Click();
        return;
    }
    // The result is in place while OnClick runs (a handler may set it back to mrNone); a
    // handler that fails takes it back, so the form stays open.
    const TModalResult previous = form->ModalResult();
    form->SetModalResult(m_modalResult);
    auto undo = Finally([form, previous] { form->SetModalResult(previous); });
    TWinControl::Click();
    // Reached only when the handlers returned, so the new result stays.
    undo.Dismiss();
}

// ---------------------------------------------------------------------------------------------
// TCustomCheckBox

const TClassInfo& TCustomCheckBox::StaticClassInfo()
{
    using C = TCustomCheckBox;
    static const TClassInfo info = TClassBuilder<C>("TCustomCheckBox")
                                       .Property("Alignment", &C::Alignment, &C::SetAlignment)
                                       .Property("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed)
                                       .Property("Checked", &C::Checked, &C::SetChecked)
                                       .Property("State", &C::State, &C::SetState)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TCustomCheckBox)

const TClassInfo& TCheckBox::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TCheckBox>("TCheckBox").Build();
    return info;
}
VYN_REGISTER_CLASS(TCheckBox)

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner, new QCheckBox)
{
    SetBounds(0, 0, 97, 17);
    auto* box = static_cast<QCheckBox*>(Widget());
    QObject::connect(box, &QAbstractButton::clicked, box, [this, box] {
        GuardEvent(this, [this, box] {
            // The state the widget took from the click goes through SetState, so OnClick fires by
            // the same path as a change made in code.
            const Qt::CheckState s = box->checkState();
            SetState(s == Qt::Checked            ? cbChecked
                     : s == Qt::PartiallyChecked ? cbGrayed
                                                 : cbUnchecked);
        });
    });
}

void TCustomCheckBox::SetState(TCheckBoxState Value)
{
    auto* box = static_cast<QCheckBox*>(Widget());
    // Setting cbGrayed in code turns tristate on even when AllowGrayed is off, since the widget
    // could not show the partial state otherwise.
    if (Value == cbGrayed && !m_allowGrayed)
        box->setTristate(true);
    {
        // Blocked so this update raises no widget signals.
        const QSignalBlocker block(box);
        box->setCheckState(Value == cbChecked  ? Qt::Checked
                           : Value == cbGrayed ? Qt::PartiallyChecked
                                               : Qt::Unchecked);
    }
    // The widget is updated even when the state is unchanged, but Click fires only on a real
    // change and never while loading.
    if (m_state == Value)
        return;
    m_state = Value;
    if (!Loading())
        Click();
}

void TCustomCheckBox::SetAllowGrayed(bool Value)
{
    m_allowGrayed = Value;
    // Tristate stays on while the state is grayed, so turning AllowGrayed off does not leave the
    // widget unable to show the current state.
    static_cast<QCheckBox*>(Widget())->setTristate(Value || m_state == cbGrayed);
}

void TCustomCheckBox::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    ApplyAlignment(Value);
}

// ---------------------------------------------------------------------------------------------
// TRadioButton

const TClassInfo& TRadioButton::StaticClassInfo()
{
    using C = TRadioButton;
    static const TClassInfo info = TClassBuilder<C>("TRadioButton")
                                       .Property("Alignment", &C::Alignment, &C::SetAlignment)
                                       .Property("Checked", &C::Checked, &C::SetChecked)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TRadioButton)

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner, new QRadioButton)
{
    SetBounds(0, 0, 113, 17);
    // Only the radio button that is on is a tab stop.
    SetTabStop(false);
    auto* radio = static_cast<QRadioButton*>(Widget());
    // Exclusivity is ours: Qt's would refuse to turn the checked button off.
    radio->setAutoExclusive(false);
    QObject::connect(radio, &QAbstractButton::clicked, radio, [this, radio](bool checked) {
        GuardEvent(this, [this, radio, checked] {
            if (!checked) {
                // Clicking the button that is on leaves it on.
                const QSignalBlocker block(radio);
                radio->setChecked(true);
                return;
            }
            SetChecked(true);
        });
    });
}

void TRadioButton::SetChecked(bool Value)
{
    auto* radio = static_cast<QRadioButton*>(Widget());
    {
        // Blocked so setting the widget raises no clicked signal back into this control.
        const QSignalBlocker block(radio);
        radio->setChecked(Value);
    }
    if (m_checked == Value)
        return;
    m_checked = Value;
    // Only the checked button of a group is a tab stop.
    SetTabStop(Value);
    if (!Value)
        return;
    // Turning one on turns off every other radio button with the same parent; those calls get
    // false and return before this loop, so the recursion goes one level deep.
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
                sibling && sibling != this)
                sibling->SetChecked(false);
    // Click fires only for the button turned on, never for those turned off, and not while
    // loading.
    if (!Loading())
        Click();
}

void TRadioButton::KeyDown(Word& Key, TShiftState Shift)
{
    TButtonControl::KeyDown(Key, Shift);
    // Only the plain arrow keys move within the group: Down and Right go forward, Up and Left go
    // back.
    const bool forward = Key == VK_DOWN || Key == VK_RIGHT;
    if ((!forward && Key != VK_UP && Key != VK_LEFT) || Shift.Contains(ssCtrl) ||
        Shift.Contains(ssAlt) || !Parent())
        return;
    std::vector<TRadioButton*> group;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* radio = dynamic_cast<TRadioButton*>(Parent()->Controls(i)))
            group.push_back(radio);
    // Ordered by TabOrder; the sort is stable, so ties keep the order they have under the parent.
    std::stable_sort(group.begin(), group.end(), [](TRadioButton* a, TRadioButton* b) {
        return a->TabOrder() < b->TabOrder();
    });
    // Qt's own arrow keys would move the focus to any control.
    Key = 0;
    const int n = int(group.size());
    const int at = int(std::find(group.begin(), group.end(), this) - group.begin());
    for (int step = 1; step < n; ++step) {
        // Wraps around both ways: with 4 buttons at 0, one step back gives ((0 - 1) % 4 + 4) % 4 =
        // 3.
        TRadioButton* next = group[size_t(((forward ? at + step : at - step) % n + n) % n)];
        // Buttons that cannot take focus are skipped; if none can, nothing changes, though the key
        // was already consumed.
        if (!next->CanFocus())
            continue;
        next->SetFocus();
        next->SetChecked(true);
        return;
    }
}

void TRadioButton::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    ApplyAlignment(Value);
}

// ---------------------------------------------------------------------------------------------
// TCustomGroupBox

const TClassInfo& TCustomGroupBox::StaticClassInfo()
{
    using C = TCustomGroupBox;
    static const TClassInfo info = TClassBuilder<C>("TCustomGroupBox")
                                       .Property("Caption", &C::Caption, &C::SetCaption)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TCustomGroupBox)

const TClassInfo& TGroupBox::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TGroupBox>("TGroupBox").Build();
    return info;
}
VYN_REGISTER_CLASS(TGroupBox)

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWinControl(AOwner, new QGroupBox)
{
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::ApplyText()
{
    static_cast<QGroupBox*>(Widget())->setTitle(GetText());
}

// ---------------------------------------------------------------------------------------------
// TComboBoxStrings

const TClassInfo& TComboBoxStrings::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TComboBoxStrings>("TComboBoxStrings").Build();
    return info;
}

int TComboBoxStrings::Count() const
{
    // The items live only in the QComboBox; this list keeps no copy of them.
    return m_combo->ComboBox()->count();
}

QString TComboBoxStrings::Get(int Index) const
{
    CheckIndex(Index, Count());
    return m_combo->ComboBox()->itemText(Index);
}

void TComboBoxStrings::Put(int Index, const QString& S)
{
    CheckIndex(Index, Count());
    m_combo->ChangeList([&] { m_combo->ComboBox()->setItemText(Index, S); });
}

TObject* TComboBoxStrings::GetObject(int Index) const
{
    CheckIndex(Index, Count());
    // The object is kept as item data holding a raw pointer; the list does not own it.
    return static_cast<TObject*>(m_combo->ComboBox()->itemData(Index).value<void*>());
}

void TComboBoxStrings::PutObject(int Index, TObject* AObject)
{
    CheckIndex(Index, Count());
    m_combo->ComboBox()->setItemData(Index, QVariant::fromValue(static_cast<void*>(AObject)));
}

int TComboBoxStrings::Add(const QString& S)
{
    int at = Count();
    // When Sorted, the new item goes after the last item that CompareStrings puts at or before it,
    // so equal strings keep the order they were added in: adding "b" to a, b, c gives index 2.
    if (m_combo->Sorted()) {
        at = 0;
        while (at < Count() && CompareStrings(Get(at), S) <= 0)
            ++at;
    }
    Insert(at, S);
    return at;
}

void TComboBoxStrings::Insert(int Index, const QString& S)
{
    CheckIndex(Index, Count() + 1);
    // Goes through ChangeList so the insert leaves the selection and the edit text as they were.
    m_combo->ChangeList([&] { m_combo->ComboBox()->insertItem(Index, S); });
}

void TComboBoxStrings::Delete(int Index)
{
    CheckIndex(Index, Count());
    QComboBox* box = m_combo->ComboBox();
    // Checked before the removal, because the indices shift after it.
    const bool wasCurrent = box->currentIndex() == Index;
    m_combo->ChangeList([&] {
        box->removeItem(Index);
        // The selection goes with its item, as in the toolkit's list.
        if (wasCurrent)
            box->setCurrentIndex(-1);
    });
}

void TComboBoxStrings::Clear()
{
    m_combo->ChangeList([&] { m_combo->ComboBox()->clear(); });
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

// Lets the control hear of the list opening before it opens, and paints the face of an
// owner-draw combo through the control.
class TComboWidget : public QComboBox
{
public:
    // Set by the control; while it is null, painting is the plain combo's.
    TCustomComboBox* Control = nullptr;
    std::function<void()> BeforePopup;
    void showPopup() override
    {
        // Called before the list opens, whether the user or SetDroppedDown opens it.
        if (BeforePopup)
            BeforePopup();
        QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        if (!Control || !Control->IsOwnerDraw() || !Control->OnDrawItem) {
            QComboBox::paintEvent(Event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // The frame and arrow are drawn with the text and icon cleared, leaving the edit field
        // blank for the control to paint.
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        const int index = currentIndex();
        // With no current item, only the empty frame shows.
        if (index < 0)
            return;
        const QRect face =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        TOwnerDrawState state{odComboBoxEdit};
        // The face is drawn as selected and focused while the combo has focus, and as disabled and
        // grayed while it is disabled.
        if (hasFocus())
            state += TOwnerDrawState{odSelected, odFocused};
        if (!isEnabled())
            state += TOwnerDrawState{odDisabled, odGrayed};
        Control->PaintItem(&painter, index, face, state);
    }
};

// Paints and sizes the list's items of an owner-draw combo through the control; any other
// combo keeps the style's own delegate.
class TComboItemDelegate : public QStyledItemDelegate
{
public:
    TComboItemDelegate(TCustomComboBox* Control, QAbstractItemDelegate* Fallback)
        : QStyledItemDelegate(Control->ComboBox()), m_control(Control), m_fallback(Fallback)
    {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override
    {
        // Without OnDrawItem, the delegate the combo had before paints the item, even under an
        // owner-draw style.
        if (!m_control->OnDrawItem) {
            m_fallback->paint(Painter, Option, Index);
            return;
        }
        TOwnerDrawState state;
        if (Option.state & QStyle::State_Selected)
            state += TOwnerDrawState{odSelected};
        if (Option.state & QStyle::State_HasFocus)
            state += TOwnerDrawState{odFocused};
        m_control->PaintItem(Painter, Index.row(), Option.rect, state);
    }
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize size = m_fallback->sizeHint(Option, Index);
        // The variable style asks OnMeasureItem for each item, starting from ItemHeight, and a
        // negative answer becomes 0; with OnDrawItem set, any other style gives every item
        // ItemHeight.
        if (m_control->Style() == csOwnerDrawVariable && m_control->OnMeasureItem) {
            int height = m_control->ItemHeight();
            m_control->MeasureItem(Index.row(), height);
            size.setHeight(std::max(height, 0));
        } else if (m_control->OnDrawItem) {
            size.setHeight(m_control->ItemHeight());
        }
        return size;
    }
    // SetStyle uses it to put the earlier delegate back.
    QAbstractItemDelegate* Fallback() const { return m_fallback; }

private:
    TCustomComboBox* m_control;
    QAbstractItemDelegate* m_fallback;
};

const TClassInfo& TCustomComboBox::StaticClassInfo()
{
    using C = TCustomComboBox;
    static const TClassInfo info =
        TClassBuilder<C>("TCustomComboBox")
            .Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount)
            .Property("ItemHeight", &C::ItemHeight, &C::SetItemHeight)
            .Property("ItemIndex", &C::ItemIndex, &C::SetItemIndex)
            .Property("Items", &C::Items, &C::SetItems)
            .Property("MaxLength", &C::MaxLength, &C::SetMaxLength)
            .Property("Sorted", &C::Sorted, &C::SetSorted)
            .Property("Style", &C::Style, &C::SetStyle)
            .Property("Text", &C::Text, &C::SetText)
            .Member("OnChange", &C::OnChange)
            .Member("OnDropDown", &C::OnDropDown)
            .Member("OnDrawItem", &C::OnDrawItem)
            .Member("OnMeasureItem", &C::OnMeasureItem)
            .Build();
    return info;
}
VYN_REGISTER_CLASS(TCustomComboBox)

const TClassInfo& TComboBox::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TComboBox>("TComboBox").Build();
    return info;
}
VYN_REGISTER_CLASS(TComboBox)

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner, new TComboWidget), m_items(std::make_unique<TComboBoxStrings>(this)),
      m_canvas(std::make_unique<TCanvas>())
{
    auto* box = static_cast<TComboWidget*>(Widget());
    box->Control = this;
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(m_dropDownCount);
    // DropDown runs from showPopup, so OnDropDown is raised before the list opens.
    box->BeforePopup = [this] { GuardEvent(this, [this] { DropDown(); }); };
    // activated is emitted only for a choice the user makes, so OnClick and OnChange follow the
    // user's selections and not setCurrentIndex calls made in code.
    QObject::connect(box, &QComboBox::activated, box, [this] {
        GuardEvent(this, [this] {
            Click();
            Change();
        });
    });
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetClickFocus(true);
    SetClicksOnRelease(false);
    SetColor(clWindow);
    // Set last, once the widget is prepared; it makes the combo editable and installs the delegate
    // as the style needs.
    SetStyle(csDropDown);
}

TCustomComboBox::~TCustomComboBox() = default;

QComboBox* TCustomComboBox::ComboBox() const
{
    return static_cast<QComboBox*>(Widget());
}

// Runs a change to the items with signals blocked, then undoes its side effects: QComboBox selects
// the first item added to an empty list, so a combo that had no selection is set back to -1, and
// an editable combo gets its text back.
template <class F> void TCustomComboBox::ChangeList(F change)
{
    QComboBox* box = ComboBox();
    const int index = box->currentIndex();
    const QString text = IsEditable() ? box->lineEdit()->text() : QString();
    const QSignalBlocker block(box);
    change();
    if (index < 0 && box->currentIndex() >= 0)
        box->setCurrentIndex(-1);
    if (IsEditable() && box->lineEdit()->text() != text)
        box->lineEdit()->setText(text);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    m_style = Value;
    QComboBox* box = ComboBox();
    // Read before the editable state changes, because the line edit appears or goes away with it.
    const QString text = GetText();
    {
        const QSignalBlocker block(box);
        box->setEditable(IsEditable());
    }
    if (IsEditable()) {
        // The line edit is watched and its typing raises Change.
        ConnectEditor();
        box->lineEdit()->setText(text);
    }
    // Applied again so a line edit that was just created gets the limit.
    SetMaxLength(m_maxLength);
    UpdateFocusPolicy();
    // The owner-draw styles ask the control for their items; the others keep the style's own.
    auto* ours = dynamic_cast<TComboItemDelegate*>(box->itemDelegate());
    // The wrapping delegate takes the current one as its fallback; going back to a plain style
    // reinstalls that fallback and deletes the wrapper.
    if (IsOwnerDraw() && !ours)
        box->setItemDelegate(new TComboItemDelegate(this, box->itemDelegate()));
    else if (!IsOwnerDraw() && ours) {
        box->setItemDelegate(ours->Fallback());
        delete ours;
    }
    box->update();
}

void TCustomComboBox::PaintItem(QPainter* Painter, int Index, const QRect& R, TOwnerDrawState State)
{
    // The canvas draws on this painter only while the handler runs; Finally detaches it even when
    // the handler throws.
    m_canvas->SetPainter(Painter);
    auto detach = Finally([this] { m_canvas->SetPainter(nullptr); });
    // The handler starts from the colours an item shows in: highlighted when selected.
    const bool selected = State.Contains(odSelected);
    // The handler starts from the control's font, with the highlight colours for a selected item
    // and the control's own colours otherwise.
    m_canvas->Font()->Assign(Font());
    m_canvas->Brush()->SetColor(selected ? clHighlight : Color());
    m_canvas->Font()->SetColor(selected ? clHighlightText : Font()->Color());
    m_canvas->Pen()->SetColor(Font()->Color());
    GuardEvent(this, [&] {
        // QRect's right and bottom are inclusive, so one is added for the exclusive edges of the
        // rect: 100 pixels wide at x 0 has right 99 and becomes a right of 100.
        DrawItem(Index, Rect(R.left(), R.top(), R.right() + 1, R.bottom() + 1), State);
    });
}

void TCustomComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State)
{
    OnDrawItem(this, Index, Rect, State);
}

void TCustomComboBox::MeasureItem(int Index, int& Height)
{
    OnMeasureItem(this, Index, Height);
}

void TCustomComboBox::ConnectEditor()
{
    QLineEdit* edit = ComboBox()->lineEdit();
    WatchWidget(edit);
    // textEdited is emitted only for the user's typing, so SetText raises no OnChange.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [this] { GuardEvent(this, [this] { Change(); }); });
}

QString TCustomComboBox::GetText() const
{
    QComboBox* box = ComboBox();
    // An editable combo's text is its edit's; a list-only combo gives the selected item's text, or
    // an empty string when nothing is selected.
    if (box->lineEdit())
        return box->lineEdit()->text();
    return box->currentIndex() >= 0 ? box->currentText() : QString();
}

void TCustomComboBox::SetText(const QString& Value)
{
    QComboBox* box = ComboBox();
    const QSignalBlocker block(box);
    if (box->lineEdit()) {
        box->lineEdit()->setText(Value);
        return;
    }
    // Without an editor, the text selects the first item equal to it ignoring case ("RED" selects
    // "Red"), or clears the selection when none matches.
    int found = -1;
    for (int i = 0; i < box->count() && found < 0; ++i)
        if (box->itemText(i).compare(Value, Qt::CaseInsensitive) == 0)
            found = i;
    box->setCurrentIndex(found);
}

int TCustomComboBox::ItemIndex() const
{
    return ComboBox()->currentIndex();
}

void TCustomComboBox::SetItemIndex(int Value)
{
    QComboBox* box = ComboBox();
    const QSignalBlocker block(box);
    // An index out of range clears the selection instead of reaching the widget.
    box->setCurrentIndex(Value >= 0 && Value < box->count() ? Value : -1);
}

void TCustomComboBox::SetItemHeight(int Value)
{
    // Only stored; the delegate reads it when it sizes items.
    m_itemHeight = Value;
}

void TCustomComboBox::SetDropDownCount(int Value)
{
    m_dropDownCount = Value;
    // The widget gets at least 1, while the property keeps the value as set.
    ComboBox()->setMaxVisibleItems(std::max(Value, 1));
}

void TCustomComboBox::SetSorted(bool Value)
{
    if (m_sorted == Value)
        return;
    m_sorted = Value;
    // Turning Sorted off keeps the current order; with fewer than two items there is nothing to
    // sort.
    if (!Value || m_items->Count() < 2)
        return;
    QStringList lines = m_items->ToStringList();
    // Case-insensitive and stable, so items equal ignoring case keep their order.
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The selection is found again by its text after sorting; with duplicate texts, indexOf picks
    // the first of them.
    const QString current = ItemIndex() >= 0 ? ComboBox()->currentText() : QString();
    const bool selected = ItemIndex() >= 0;
    ChangeList([&] {
        ComboBox()->clear();
        ComboBox()->addItems(lines);
        if (selected)
            ComboBox()->setCurrentIndex(int(lines.indexOf(current)));
    });
}

bool TCustomComboBox::DroppedDown() const
{
    return ComboBox()->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool Value)
{
    if (Value)
        ComboBox()->showPopup();
    else
        ComboBox()->hidePopup();
}

void TCustomComboBox::WndProc(TMessage& Message)
{
    // CB_SHOWDROPDOWN opens the list for a nonzero WParam and closes it otherwise, and answers 1;
    // any other message goes to the base.
    if (Message.Msg == CB_SHOWDROPDOWN) {
        SetDroppedDown(Message.WParam != 0);
        Message.Result = 1;
        return;
    }
    TWinControl::WndProc(Message);
}

void TCustomComboBox::SetMaxLength(int Value)
{
    m_maxLength = Value;
    if (QLineEdit* edit = ComboBox()->lineEdit())
        edit->setMaxLength(Value > 0 ? Value : 32767);
}

int TCustomComboBox::SelStart() const
{
    QLineEdit* edit = ComboBox()->lineEdit();
    if (!edit)
        return 0;
    // With a selection, its start; otherwise the caret position.
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TCustomComboBox::SetSelStart(int Value)
{
    if (QLineEdit* edit = ComboBox()->lineEdit())
        edit->setCursorPosition(Value);
}

int TCustomComboBox::SelLength() const
{
    QLineEdit* edit = ComboBox()->lineEdit();
    return edit ? int(edit->selectedText().size()) : 0;
}

void TCustomComboBox::SetSelLength(int Value)
{
    if (QLineEdit* edit = ComboBox()->lineEdit())
        edit->setSelection(SelStart(), Value);
}

QString TCustomComboBox::SelText() const
{
    QLineEdit* edit = ComboBox()->lineEdit();
    return edit ? edit->selectedText() : QString();
}

void TCustomComboBox::SelectAll()
{
    if (QLineEdit* edit = ComboBox()->lineEdit())
        edit->selectAll();
}

void TCustomComboBox::Clear()
{
    m_items->Clear();
    // With the items gone, an empty text clears the edit, or leaves no item selected in a
    // list-only combo.
    SetText(QString());
}

void TCustomComboBox::Change()
{
    // No OnChange while events are silenced.
    if (!EventsSilenced())
        OnChange(this);
}

void TCustomComboBox::DropDown()
{
    if (!EventsSilenced())
        OnDropDown(this);
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

const TClassInfo& TCustomEdit::StaticClassInfo()
{
    using C = TCustomEdit;
    static const TClassInfo info = TClassBuilder<C>("TCustomEdit")
                                       .Property("MaxLength", &C::MaxLength, &C::SetMaxLength)
                                       .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
                                       .Property("Text", &C::Text, &C::SetText)
                                       .Member("OnChange", &C::OnChange)
                                       .Build();
    return info;
}

TCustomEdit::TCustomEdit(TComponent* AOwner, QWidget* AWidget) : TWinControl(AOwner, AWidget)
{
    SetTabStop(true);
    SetClickFocus(true);
    SetColor(clWindow);
}

void TCustomEdit::SetReadOnly(bool Value)
{
    m_readOnly = Value;
    ApplyReadOnly();
    UpdateFocusPolicy();
}

void TCustomEdit::SetMaxLength(int Value)
{
    // Applying it resets the widget's text, and with it the caret and the selection.
    if (std::max(Value, 0) == m_maxLength)
        return;
    // Negative values are stored as 0, which ApplyMaxLength treats as no limit of the control's
    // own.
    m_maxLength = std::max(Value, 0);
    ApplyMaxLength();
}

void TCustomEdit::Change()
{
    if (!EventsSilenced())
        OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TEdit

const TClassInfo& TEdit::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TEdit>("TEdit").Build();
    return info;
}
VYN_REGISTER_CLASS(TEdit)

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner, new QLineEdit)
{
    SetBounds(0, 0, 121, 21);
    // textChanged fires for changes made in code as well as for typing, so SetText also raises
    // OnChange.
    QObject::connect(LineEdit(), &QLineEdit::textChanged, LineEdit(),
                     [this] { GuardEvent(this, [this] { Change(); }); });
    UpdateFocusPolicy();
}

QLineEdit* TEdit::LineEdit() const
{
    return static_cast<QLineEdit*>(Widget());
}

QString TEdit::GetText() const
{
    return LineEdit()->text();
}

void TEdit::SetText(const QString& Value)
{
    // Text that is already there is not set again, so no OnChange is raised and the caret stays
    // where it is.
    if (Value != LineEdit()->text())
        LineEdit()->setText(Value);
}

int TEdit::SelStart() const
{
    QLineEdit* e = LineEdit();
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TEdit::SetSelStart(int Value)
{
    LineEdit()->setCursorPosition(Value);
}

int TEdit::SelLength() const
{
    return int(LineEdit()->selectedText().size());
}

void TEdit::SetSelLength(int Value)
{
    LineEdit()->setSelection(SelStart(), Value);
}

QString TEdit::SelText() const
{
    return LineEdit()->selectedText();
}

void TEdit::SetSelText(const QString& Value)
{
    // Replaces the selection, or inserts at the caret when there is none.
    LineEdit()->insert(Value);
}

void TEdit::SelectAll()
{
    LineEdit()->selectAll();
}

void TEdit::CopyToClipboard()
{
    LineEdit()->copy();
}

// The line edit would cut and paste even when read-only; the toolkit's edit does not.
void TEdit::CutToClipboard()
{
    if (!ReadOnly())
        LineEdit()->cut();
}

void TEdit::PasteFromClipboard()
{
    if (!ReadOnly())
        LineEdit()->paste();
}

bool TEdit::Modified() const
{
    return LineEdit()->isModified();
}

void TEdit::SetModified(bool Value)
{
    LineEdit()->setModified(Value);
}

void TEdit::ApplyReadOnly()
{
    LineEdit()->setReadOnly(ReadOnly());
}

void TEdit::ApplyMaxLength()
{
    LineEdit()->setMaxLength(MaxLength() > 0 ? MaxLength() : 32767);
}

// ---------------------------------------------------------------------------------------------
// TMemo

// A memo's lines, kept in the editor. A last line break does not start another line.
class TMemoStrings : public TStrings
{
    VYN_CLASS(TMemoStrings, TStrings)
public:
    explicit TMemoStrings(TMemo* Memo) : m_memo(Memo) {}

    // Each call splits the editor's whole text again; nothing is cached, so the list always
    // matches what the user typed.
    int Count() const override { return int(Lines().size()); }
    QString Get(int Index) const override
    {
        const QStringList l = Lines();
        CheckIndex(Index, int(l.size()));
        return l[Index];
    }
    void Put(int Index, const QString& S) override
    {
        QStringList l = Lines();
        CheckIndex(Index, int(l.size()));
        // A line given with breaks in it becomes several lines in the editor.
        l[Index] = FromCrLf(S);
        // Each change rewrites the editor's whole text through setPlainText.
        Store(l);
    }
    void Insert(int Index, const QString& S) override
    {
        QStringList l = Lines();
        CheckIndex(Index, int(l.size()) + 1);
        l.insert(Index, FromCrLf(S));
        Store(l);
    }
    void Delete(int Index) override
    {
        QStringList l = Lines();
        CheckIndex(Index, int(l.size()));
        l.removeAt(Index);
        Store(l);
    }
    void Clear() override { Store({}); }

protected:
    // The editor stops repainting while the list is being updated and resumes afterwards.
    void SetUpdateState(bool Updating) override { m_memo->Editor()->setUpdatesEnabled(!Updating); }

private:
    QStringList Lines() const
    {
        const QString text = m_memo->Editor()->toPlainText();
        // Empty text is no lines, not one empty line.
        if (text.isEmpty())
            return {};
        QStringList l = text.split(QLatin1Char('\n'));
        // "a\nb\n" gives a and b, since the last break adds no line, while "a\n\n" gives a and one
        // empty line.
        if (l.last().isEmpty())
            l.removeLast();
        return l;
    }
    void Store(const QStringList& l) { m_memo->Editor()->setPlainText(l.join(QLatin1Char('\n'))); }

    TMemo* m_memo;
};

const TClassInfo& TMemoStrings::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TMemoStrings>("TMemoStrings").Build();
    return info;
}

const TClassInfo& TMemo::StaticClassInfo()
{
    using C = TMemo;
    static const TClassInfo info = TClassBuilder<C>("TMemo")
                                       .Property("Alignment", &C::Alignment, &C::SetAlignment)
                                       .Property("Lines", &C::Lines, &C::SetLines)
                                       .Property("ScrollBars", &C::ScrollBars, &C::SetScrollBars)
                                       .Property("WantReturns", &C::WantReturns, &C::SetWantReturns)
                                       .Property("WantTabs", &C::WantTabs, &C::SetWantTabs)
                                       .Property("WordWrap", &C::WordWrap, &C::SetWordWrap)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TMemo)

TMemo::TMemo(TComponent* AOwner)
    : TCustomEdit(AOwner, new QPlainTextEdit), m_lines(std::make_unique<TMemoStrings>(this))
{
    SetBounds(0, 0, 185, 89);
    QPlainTextEdit* editor = Editor();
    // Tab moves the focus out of the memo unless WantTabs is set.
    editor->setTabChangesFocus(true);
    WatchWidget(editor->viewport());
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor,
                     [this] { GuardEvent(this, [this] { Change(); }); });
    SetScrollBars(ssNone);
    UpdateFocusPolicy();
}

TMemo::~TMemo() = default;

QPlainTextEdit* TMemo::Editor() const
{
    return static_cast<QPlainTextEdit*>(Widget());
}

QString TMemo::GetText() const
{
    return ToCrLf(Editor()->toPlainText());
}

void TMemo::SetText(const QString& Value)
{
    const QString text = FromCrLf(Value);
    // Compared after the breaks are made LF, so text that differs only in CR LF versus LF does not
    // reset the editor.
    if (text != Editor()->toPlainText())
        Editor()->setPlainText(text);
}

TStrings* TMemo::Lines() const
{
    return m_lines.get();
}

void TMemo::SetLines(TStrings* Value)
{
    // Copies the lines of Value into the memo; the memo keeps its own list object.
    m_lines->Assign(Value);
}

void TMemo::SetWordWrap(bool Value)
{
    m_wordWrap = Value;
    Editor()->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void ApplyScrollStyle(QAbstractScrollArea* Area, TScrollStyle Style)
{
    // A scroll bar is either always shown or always hidden, never shown only as needed.
    const bool h = Style == ssHorizontal || Style == ssBoth;
    const bool v = Style == ssVertical || Style == ssBoth;
    Area->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Area->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetScrollBars(TScrollStyle Value)
{
    m_scrollBars = Value;
    ApplyScrollStyle(Editor(), Value);
}

void TMemo::SetWantTabs(bool Value)
{
    m_wantTabs = Value;
    Editor()->setTabChangesFocus(!Value);
}

void TMemo::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    // The alignment is the document's default text option, so it applies to every paragraph.
    QTextOption option = Editor()->document()->defaultTextOption();
    option.setAlignment(HorizontalAlignment(Value));
    Editor()->document()->setDefaultTextOption(option);
}

bool TMemo::WantsKey(Word Key) const
{
    // Only Return is claimed, and only while WantReturns is set.
    return Key == VK_RETURN && m_wantReturns;
}

int TMemo::SelStart() const
{
    return textsel::SelStart(Editor());
}

void TMemo::SetSelStart(int Value)
{
    // characterCount includes the document's closing paragraph separator, so one less is the
    // length of the text, the upper limit given to textsel.
    textsel::SetSelStart(Editor(), Value, int(Editor()->document()->characterCount()) - 1);
}

int TMemo::SelLength() const
{
    return textsel::SelLength(Editor());
}

void TMemo::SetSelLength(int Value)
{
    textsel::SetSelLength(Editor(), Value, int(Editor()->document()->characterCount()) - 1);
}

QString TMemo::SelText() const
{
    // selectedText marks line breaks with paragraph separators, which ToCrLf turns into CR LF.
    return ToCrLf(Editor()->textCursor().selectedText());
}

void TMemo::SetSelText(const QString& Value)
{
    QTextCursor c = Editor()->textCursor();
    c.insertText(FromCrLf(Value));
    // The moved cursor is given back, so the caret ends up after the inserted text.
    Editor()->setTextCursor(c);
}

void TMemo::SelectAll()
{
    Editor()->selectAll();
}

void TMemo::CopyToClipboard()
{
    Editor()->copy();
}

void TMemo::CutToClipboard()
{
    Editor()->cut();
}

void TMemo::PasteFromClipboard()
{
    Editor()->paste();
}

bool TMemo::Modified() const
{
    return Editor()->document()->isModified();
}

void TMemo::SetModified(bool Value)
{
    Editor()->document()->setModified(Value);
}

void TMemo::ApplyReadOnly()
{
    Editor()->setReadOnly(ReadOnly());
}

void TMemo::ApplyMaxLength()
{
    // The editor has no length limit of its own; the memo keeps the value for its callers.
}

} // namespace vyn
