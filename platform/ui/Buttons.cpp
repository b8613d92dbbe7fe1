/*
 * Implements the speed button: its widget paints through the button's Paint method and repaints
 * when the mouse enters or leaves it, so a flat frame can appear under the mouse. Down state is
 * shared within a group. SetDown, SetGroupIndex and Click keep at most one button down in each
 * nonzero group under one parent, clearing the others' fields directly through ForGroup.
 * AllowAllUp is copied to every member of the group. A mouse press sets a short-lived pressing
 * flag; together with Down it picks the sunken frame and the glyph slice that Paint draws.
 */
#include "platform/ui/Buttons.h"

#include "platform/core/TypInfo.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace vyn {

namespace {

// Paints through the button, and repaints when the mouse comes or goes (the flat frame).
class SpeedButtonWidget : public QWidget
{
public:
    // Set by TSpeedButton's constructor; while empty, a paint event draws nothing.
    std::function<void(QPainter&)> OnPaint;

    // WA_Hover makes Qt send HoverEnter and HoverLeave, which event() turns into repaints.
    SpeedButtonWidget() { setAttribute(Qt::WA_Hover); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (OnPaint)
            OnPaint(painter);
    }
    bool event(QEvent* e) override
    {
        // The repaint is only scheduled, and the event still goes on to QWidget's own handling.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(e);
    }
};

} // namespace

const TClassInfo& TSpeedButton::StaticClassInfo()
{
    using C = TSpeedButton;
    // Built once on first call; each Property pairs the getter and setter that the class info uses
    // to read and write the value by name.
    static const TClassInfo info = TClassBuilder<C>("TSpeedButton")
                                       .Property("AllowAllUp", &C::AllowAllUp, &C::SetAllowAllUp)
                                       .Property("Caption", &C::Caption, &C::SetCaption)
                                       .Property("Down", &C::Down, &C::SetDown)
                                       .Property("Flat", &C::Flat, &C::SetFlat)
                                       .Property("Glyph", &C::Glyph, &C::SetGlyph)
                                       .Property("GroupIndex", &C::GroupIndex, &C::SetGroupIndex)
                                       .Property("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TSpeedButton)

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, new SpeedButtonWidget), m_glyph(std::make_unique<TBitmap>())
{
    // Paint runs inside GuardEvent, so a failure while painting is reported like other
    // event-handler errors rather than thrown through Qt's paint event.
    static_cast<SpeedButtonWidget*>(Widget())->OnPaint = [this](QPainter& p) {
        GuardEvent(this, [&] { Paint(p); });
    };
    // Any change to the bitmap, including the Assign done by SetGlyph, schedules a repaint.
    m_glyph->OnChange = [this](TObject*) { Invalidate(); };
    // Default size is 23 by 22.
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

// Does nothing without a parent or in group 0. Only direct siblings under the same parent are
// visited, and the button itself is skipped.
template <class F> void TSpeedButton::ForGroup(F Action)
{
    TWinControl* parent = Parent();
    if (!parent || m_groupIndex == 0)
        return;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(parent->Controls(i));
            b && b != this && b->m_groupIndex == m_groupIndex)
            Action(b);
}

// The checks run in order: group 0 forces false, an unchanged value returns, then a release is
// refused without AllowAllUp. Example: in group 1 with AllowAllUp off and Down true,
// SetDown(false) stops at the third check. The other members are cleared by writing their field,
// so that refusal never blocks them.
void TSpeedButton::SetDown(bool Value)
{
    if (m_groupIndex == 0)
        Value = false;
    if (Value == m_down)
        return;
    if (m_down && !m_allowAllUp)
        return;
    m_down = Value;
    if (Value)
        ForGroup([](TSpeedButton* b) {
            b->m_down = false;
            b->Invalidate();
        });
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int Value)
{
    // There is no early return here: setting the same index again still releases the other members
    // when this button is down.
    m_groupIndex = Value;
    if (m_groupIndex == 0)
        m_down = false;
    // Joining a group: a pressed button keeps it exclusive; AllowAllUp is the group's.
    if (m_down)
        ForGroup([](TSpeedButton* b) {
            b->m_down = false;
            b->Invalidate();
        });
    Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool Value)
{
    // Members get the field directly, with no repaint, because AllowAllUp does not change how a
    // button looks.
    m_allowAllUp = Value;
    ForGroup([Value](TSpeedButton* b) { b->m_allowAllUp = Value; });
}

void TSpeedButton::SetFlat(bool Value)
{
    m_flat = Value;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value)
{
    // Values are clamped to 1..4; for example 6 becomes 4 and 0 becomes 1.
    m_numGlyphs = std::clamp(Value, 1, 4);
    Invalidate();
}

void TSpeedButton::Click()
{
    // Down toggles before OnClick runs, so the handler sees the new state. OnClick still runs when
    // the toggle is refused or the group is 0.
    if (m_groupIndex != 0)
        SetDown(!m_down);
    TControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        m_pressing = true;
        // Repaint paints at once, so the sunken look shows before the press is handled further;
        // the release only schedules an update.
        Repaint();
    }
    TControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        m_pressing = false;
        Invalidate();
    }
    TControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::ApplyText()
{
    Invalidate();
}

// The slice count is the smaller of NumGlyphs and the number of square images that fit in the
// width. Example: a 64x16 bitmap with NumGlyphs 4 gives 4 slices of width 16, and index 2 starts
// at x 32. An index past the count falls back to slice 0, and a single slice returns the whole
// image.
QImage TSpeedButton::GlyphImage(int Index) const
{
    if (m_glyph->Empty())
        return QImage();
    const QImage all = m_glyph->Masked();
    // max(height, 1) prevents a division by zero for an image of zero height.
    const int count = std::min(m_numGlyphs, std::max(all.width() / std::max(all.height(), 1), 1));
    if (count <= 1)
        return all;
    const int w = all.width() / count;
    return all.copy((Index < count ? Index : 0) * w, 0, w, all.height());
}

void TSpeedButton::Paint(QPainter& p)
{
    const QRect r = Widget()->rect();
    const QColor face = ColorToQColor(clBtnFace), light = ColorToQColor(clBtnHighlight);
    const QColor shadow = ColorToQColor(clBtnShadow), dark = ColorToQColor(cl3DDkShadow);
    // Sunken covers both the lasting group Down and the short-lived mouse press.
    const bool sunken = m_down || m_pressing;
    const bool hot = Enabled() && Widget()->underMouse();
    p.fillRect(r, face);
    if (m_down && !m_pressing) {
        // A pressed button of a group shows a light checker, as toolbars do.
        QBrush dither(light, Qt::Dense4Pattern);
        p.fillRect(r.adjusted(1, 1, -1, -1), dither);
    }
    auto edge = [&](const QColor& topLeft, const QColor& bottomRight, QRect box) {
        p.setPen(topLeft);
        p.drawLine(box.bottomLeft(), box.topLeft());
        p.drawLine(box.topLeft(), box.topRight());
        p.setPen(bottomRight);
        p.drawLine(box.topRight(), box.bottomRight());
        p.drawLine(box.bottomRight(), box.bottomLeft());
    };
    if (sunken) {
        edge(shadow, light, r);
    } else if (!m_flat) {
        edge(light, dark, r);
        edge(face, shadow, r.adjusted(1, 1, -1, -1));
    } else if (hot) {
        edge(light, shadow, r);
    }
    const int offset = sunken ? 1 : 0;
    // Slice order is up, disabled, clicked, down; disabled takes precedence over a press, and a
    // press over Down.
    const QImage glyph = GlyphImage(!Enabled() ? 1 : m_pressing ? 2 : m_down ? 3 : 0);
    const QString caption = GetText();
    int glyphTop = (r.height() - glyph.height()) / 2;
    if (!caption.isEmpty() && !glyph.isNull())
        glyphTop = (r.height() - glyph.height() - p.fontMetrics().height()) / 2;
    if (!glyph.isNull()) {
        // Only a single-image glyph is faded when disabled; with two or more images, the disabled
        // slice is drawn instead.
        if (!Enabled() && m_numGlyphs < 2)
            p.setOpacity(0.35);
        p.drawImage((r.width() - glyph.width()) / 2 + offset, glyphTop + offset, glyph);
        p.setOpacity(1.0);
    }
    if (!caption.isEmpty()) {
        p.setFont(Widget()->font());
        p.setPen(Enabled() ? Font()->QtColor() : ColorToQColor(clGrayText));
        QRect text = r.translated(offset, offset);
        // Below a glyph the text starts at the glyph's bottom and is top-aligned; without a glyph
        // it is centred vertically. TextShowMnemonic turns '&' into an underline.
        if (!glyph.isNull())
            text.setTop(glyphTop + glyph.height());
        p.drawText(text,
                   int(Qt::AlignHCenter | (glyph.isNull() ? Qt::AlignVCenter : Qt::AlignTop) |
                       Qt::TextShowMnemonic),
                   caption);
    }
}

} // namespace vyn
