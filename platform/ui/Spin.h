#pragma once

// Spin edits: an edit for whole numbers with up and down buttons.

#include "platform/ui/StdCtrls.h"

class QToolButton;

namespace vyn {

// An edit of a whole number. The Up and Down keys and the two spin buttons step Value by
// Increment. MinValue and MaxValue both 0 mean no limits; otherwise Value is kept between them.
//
// Value is read from the text whenever it is asked for, so a number typed just before Enter
// presses the form's default button counts. A text that is not a whole number, or one beyond
// the range of int, reads as 0 (kept within the limits, when there are any). Leaving the edit
// rewrites such a text as the number it reads as.
class TSpinEdit : public TEdit
{
    VYN_CLASS(TSpinEdit, TEdit)
public:
    explicit TSpinEdit(TComponent* AOwner);

    int Value() const;
    void SetValue(int Value);
    int MinValue() const { return m_minValue; }
    void SetMinValue(int Value) { m_minValue = Value; }
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int Value) { m_maxValue = Value; }
    int Increment() const { return m_increment; }
    void SetIncrement(int Value) { m_increment = Value; }

    // Value plus or minus Increment, as the buttons step (nothing when read-only).
    void UpClick();
    void DownClick();

    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoExit() override;
    void ApplyBounds() override;

private:
    int CheckValue(long long Value) const;
    void Step(long long Delta);

    QToolButton* m_up;
    QToolButton* m_down;
    int m_minValue = 0;
    int m_maxValue = 0;
    int m_increment = 1;
};

} // namespace vyn
