#pragma once

// Speed buttons: flat tool buttons with a picture, often in groups that act as one choice.

#include "platform/ui/Controls.h"

#include <memory>

class QPainter;

namespace vyn {

// A button that never takes the focus. With a GroupIndex other than 0 it stays pressed
// (Down) once clicked: the buttons of one group under one parent are exclusive, and clicking
// the pressed one releases it only when AllowAllUp is on (a lone button in its own group with
// AllowAllUp is a toggle). OnClick runs for every click, also one that changes nothing.
class TSpeedButton : public TControl
{
    VYN_CLASS(TSpeedButton, TControl)
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    // Pressing a button releases the other buttons of its group; releasing the pressed one of
    // a group without AllowAllUp, or setting Down on a button in group 0, is refused.
    bool Down() const { return m_down; }
    void SetDown(bool Value);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int Value);
    // Shared by the group: setting it on one button sets it on all of them.
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool Value);
    // Flat: no frame until the mouse is over the button or it is pressed.
    bool Flat() const { return m_flat; }
    void SetFlat(bool Value);
    // The picture; its bottom-left pixel's colour is see-through. With NumGlyphs > 1 it holds
    // that many images side by side: up, disabled, clicked, down.
    TBitmap* Glyph() const { return m_glyph.get(); }
    void SetGlyph(TBitmap* Value) { m_glyph->Assign(Value); }
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int Value);

    void Click() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void ApplyText() override;
    QPalette::ColorRole ColorRole() const override { return QPalette::NoRole; }
    virtual void Paint(QPainter& Painter);

private:
    // The other buttons of this one's group under the same parent.
    template <class F> void ForGroup(F Action);
    QImage GlyphImage(int Index) const;

    std::unique_ptr<TBitmap> m_glyph;
    bool m_down = false;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    bool m_flat = false;
    int m_numGlyphs = 1;
    bool m_pressing = false;
};

} // namespace vyn
