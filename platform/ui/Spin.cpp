/*
 * Implements the spin edit on top of TEdit's line edit. Two auto-repeating tool buttons are made
 * children of the line edit and sit inside a right text margin. Their clicks and the Up and Down
 * keys all go through Step, which reads Value from the text, adds the delta in long long and
 * writes back a checked number. CheckValue is the single place where the limits and the int range
 * are applied, both when reading and when writing, so the text may hold anything until it is read
 * or the edit is left. ApplyBounds lays the buttons out again whenever the control's bounds
 * change.
 */
#include "platform/ui/Spin.h"

#include "platform/core/TypInfo.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <climits>

namespace vyn {

namespace {

// Width in pixels of each spin button; it is also the right text margin, so typed text does not
// run under the buttons.
constexpr int SpinButtonWidth = 13;

QToolButton* NewSpinButton(QWidget* Parent, Qt::ArrowType Arrow)
{
    auto* b = new QToolButton(Parent);
    b->setArrowType(Arrow);
    // Holding a button down keeps stepping.
    b->setAutoRepeat(true);
    // No focus, so clicking a button leaves the keyboard focus and the caret in the edit.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
    return b;
}

} // namespace

const TClassInfo& TSpinEdit::StaticClassInfo()
{
    using C = TSpinEdit;
    static const TClassInfo info = TClassBuilder<C>("TSpinEdit")
                                       .Property("Increment", &C::Increment, &C::SetIncrement)
                                       .Property("MaxValue", &C::MaxValue, &C::SetMaxValue)
                                       .Property("MinValue", &C::MinValue, &C::SetMinValue)
                                       .Property("Value", &C::Value, &C::SetValue)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TSpinEdit)

TSpinEdit::TSpinEdit(TComponent* AOwner)
    : TEdit(AOwner), m_up(NewSpinButton(LineEdit(), Qt::UpArrow)),
      m_down(NewSpinButton(LineEdit(), Qt::DownArrow))
{
    LineEdit()->setTextMargins(0, 0, SpinButtonWidth, 0);
    QObject::connect(m_up, &QToolButton::clicked, m_up,
                     [this] { GuardEvent(this, [this] { UpClick(); }); });
    QObject::connect(m_down, &QToolButton::clicked, m_down,
                     [this] { GuardEvent(this, [this] { DownClick(); }); });
    SetBounds(Left(), Top(), 121, 22);
    SetValue(0);
    UpdateFocusPolicy();
}

int TSpinEdit::CheckValue(long long Value) const
{
    if (m_minValue != 0 || m_maxValue != 0) {
        if (Value < m_minValue)
            Value = m_minValue;
        else if (Value > m_maxValue)
            Value = m_maxValue;
    }
    // The result is then clamped into int, so a step computed in long long past INT_MAX stops at
    // INT_MAX instead of wrapping.
    return int(std::clamp<long long>(Value, INT_MIN, INT_MAX));
}

int TSpinEdit::Value() const
{
    bool ok = false;
    // toInt fails both on text that is not a number and on numbers beyond int, and either case
    // reads as 0 before the limits apply.
    const int typed = Text().trimmed().toInt(&ok);
    return CheckValue(ok ? typed : 0);
}

void TSpinEdit::SetValue(int Value)
{
    SetText(QString::number(CheckValue(Value)));
}

void TSpinEdit::Step(long long Delta)
{
    if (ReadOnly())
        return;
    // The sum is formed in long long, so at INT_MAX with Increment 1 it is INT_MAX + 1, which
    // CheckValue brings back to INT_MAX.
    SetValue(CheckValue(Value() + Delta));
}

void TSpinEdit::UpClick()
{
    Step(m_increment);
}

void TSpinEdit::DownClick()
{
    Step(-static_cast<long long>(m_increment));
}

void TSpinEdit::KeyDown(Word& Key, TShiftState Shift)
{
    // Saved before the base handler runs, because that handler may clear Key to 0 when it handles
    // the key itself.
    const Word key = Key;
    TEdit::KeyDown(Key, Shift);
    // A key already handled, or an Alt or Ctrl chord, is left alone.
    if (Key == 0 || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl))
        return;
    if (key == VK_UP || key == VK_DOWN) {
        Step(key == VK_UP ? m_increment : -static_cast<long long>(m_increment));
        // Marks the arrow key as handled once it has stepped the value.
        Key = 0;
    }
}

void TSpinEdit::DoExit()
{
    // Leaving rewrites the text as the number it reads as: " 12" becomes "12", and "abc" becomes
    // "0" (or the nearer limit when there are limits).
    const QString normal = QString::number(Value());
    if (Text() != normal)
        SetText(normal);
    TEdit::DoExit();
}

void TSpinEdit::ApplyBounds()
{
    TEdit::ApplyBounds();
    // The buttons fill the inner height, less one pixel of border at the top and at the bottom,
    // and the up button gets the larger half: height 22 gives 10 and 10, height 21 gives 10 and 9.
    const int h = Height() - 2;
    const int top = (h + 1) / 2;
    m_up->setGeometry(Width() - SpinButtonWidth - 1, 1, SpinButtonWidth, top);
    m_down->setGeometry(Width() - SpinButtonWidth - 1, 1 + top, SpinButtonWidth, h - top);
}

} // namespace vyn
