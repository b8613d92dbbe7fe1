/*
 * Implements TControl and TWinControl over Qt widgets. Each control owns one widget, registered in
 * a global widget-to-control map and watched by a TControlFilter. The filter passes mouse,
 * context-menu, key and focus events through GuardEvent into virtual handlers that raise OnClick,
 * OnMouseDown, OnKeyDown and the rest. TWinControl keeps the child list and a separate tab list,
 * lays children out by Align in Realign, and rebuilds Qt's tab chain from the tab lists of the
 * whole top-level tree. Font, colour and ShowHint flow down to children whose Parent flags are
 * set. While loading, tab sorting, the chain and alignment wait for Loaded.
 */
#include "platform/ui/Controls.h"

#include "platform/core/Exception.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace vyn {

// Built once; the name and value pairs let the property system read and write ModalResult values
// by their identifiers.
const TIdentMap& ModalResultIdents()
{
    static const TIdentMap idents = {
        {QStringLiteral("mrNone"), mrNone},         {QStringLiteral("mrOk"), mrOk},
        {QStringLiteral("mrCancel"), mrCancel},     {QStringLiteral("mrAbort"), mrAbort},
        {QStringLiteral("mrRetry"), mrRetry},       {QStringLiteral("mrIgnore"), mrIgnore},
        {QStringLiteral("mrYes"), mrYes},           {QStringLiteral("mrNo"), mrNo},
        {QStringLiteral("mrAll"), mrAll},           {QStringLiteral("mrNoToAll"), mrNoToAll},
        {QStringLiteral("mrYesToAll"), mrYesToAll},
    };
    return idents;
}

// With an Application, the error goes to it and the function returns. If showing it throws, that
// second error is logged and the first is then logged too, unless it is an EAbort. Without an
// Application, only a non-EAbort error is logged.
void HandleEventException(TObject* Sender, const std::exception& E)
{
    // Showing the error may itself fail (a test's driver with no answer left): it is logged,
    // never thrown into Qt.
    try {
        if (Application) {
            Application->HandleException(Sender, E);
            return;
        }
    } catch (const std::exception& again) {
        qWarning("vyn: error while showing an error: %s", again.what());
    }
    if (!dynamic_cast<const EAbort*>(&E))
        qWarning("vyn: unhandled error in an event handler: %s", E.what());
}

namespace {

// Entries are added in TControl's constructor and removed in its destructor, so a lookup only
// finds controls that still exist.
QHash<const QWidget*, TControl*>& ControlMap()
{
    static QHash<const QWidget*, TControl*> map;
    return map;
}

// Clears only the ClickFocus bit and keeps the others. Focus on click is then given by MouseEvent,
// through m_clickFocus.
constexpr Qt::FocusPolicy WithoutClickFocus(Qt::FocusPolicy p)
{
    return Qt::FocusPolicy(p & ~Qt::ClickFocus);
}

} // namespace

// Hands a watched widget's events to its control.
class TControlFilter : public QObject
{
public:
    explicit TControlFilter(TControl* Control) : m_control(Control) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Returning true stops Qt from delivering the event to the widget; objects that are not
        // widgets always pass through.
        return Watched->isWidgetType() &&
               m_control->FilterEvent(static_cast<QWidget*>(Watched), Event);
    }

private:
    TControl* m_control;
};

// ---------------------------------------------------------------------------------------------
// TControl

const TClassInfo& TControl::StaticClassInfo()
{
    using C = TControl;
    // Built once; Idents attaches the identifier table to the property just before it.
    static const TClassInfo info =
        TClassBuilder<C>("TControl")
            .Property("Left", &C::Left, &C::SetLeft)
            .Property("Top", &C::Top, &C::SetTop)
            .Property("Width", &C::Width, &C::SetWidth)
            .Property("Height", &C::Height, &C::SetHeight)
            .Property("Align", &C::Align, &C::SetAlign)
            .Property("Color", &C::Color, &C::SetColor)
            .Idents(&ColorIdents())
            .Property("Cursor", &C::Cursor, &C::SetCursor)
            .Idents(&CursorIdents())
            .Property("DragMode", &C::DragMode, &C::SetDragMode)
            .Property("Enabled", &C::Enabled, &C::SetEnabled)
            .Property("Font", &C::Font, &C::SetFont)
            .Property("Hint", &C::Hint, &C::SetHint)
            .Property("ParentColor", &C::ParentColor, &C::SetParentColor)
            .Property("ParentFont", &C::ParentFont, &C::SetParentFont)
            .Property("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint)
            .Property("PopupMenu", &C::PopupMenu, &C::SetPopupMenu)
            .Property("ShowHint", &C::ShowHint, &C::SetShowHint)
            .Property("Visible", &C::Visible, &C::SetVisible)
            .Member("OnClick", &C::OnClick)
            .Member("OnMouseDown", &C::OnMouseDown)
            .Member("OnMouseUp", &C::OnMouseUp)
            .Member("OnEndDrag", &C::OnEndDrag)
            .Build();
    return info;
}

// The control takes ownership of AWidget and deletes it in its destructor. The starting width and
// height are read from the widget, so they match its default size.
TControl::TControl(TComponent* AOwner, QWidget* AWidget)
    : TComponent(AOwner), m_widget(AWidget), m_font(std::make_unique<TFont>())
{
    ControlMap().insert(m_widget, this);
    // The control under the mouse gets the click; it never travels on to the parent control.
    m_widget->setAttribute(Qt::WA_NoMousePropagation);
    // The filter is owned by the control and installed on the outer widget; inner widgets are
    // added through WatchWidget.
    m_filter = std::make_unique<TControlFilter>(this);
    m_widget->installEventFilter(m_filter.get());
    // Every change to the font object goes through FontObjectChanged, which drops ParentFont
    // unless the change is the copy of the parent's font.
    m_font->OnChange = [this](TObject*) { FontObjectChanged(); };
    m_width = m_widget->width();
    m_height = m_widget->height();
    // Called as TControl::ApplyFont explicitly, which is also what a virtual call would reach
    // during base construction.
    TControl::ApplyFont();
}

TControl::~TControl()
{
    // Teardown order: Screen and the parent form are told first, then the control leaves its
    // parent's lists, then leaves the map. The filter and the widget are deleted last.
    Destroying();
    if (Screen)
        Screen->ControlDestroyed(this);
    // A form is never told of its own destruction.
    if (TCustomForm* form = GetParentForm(this); form && form != this)
        form->ControlDestroyed(this);
    if (m_parent)
        m_parent->RemoveControl(this);
    // The map entry goes before the widget is deleted, so lookups made while Qt deletes the widget
    // no longer find this control.
    ControlMap().remove(m_widget);
    m_filter.reset();
    delete m_widget;
}

TControl* TControl::FindControl(const QWidget* Widget)
{
    const auto& map = ControlMap();
    // Walks up the widget parents, so an inner widget with no control of its own resolves to the
    // nearest enclosing control.
    for (const QWidget* w = Widget; w; w = w->parentWidget())
        if (TControl* c = map.value(w))
            return c;
    return nullptr;
}

void TControl::WatchWidget(QWidget* Inner)
{
    // Removing first leaves a single installation when the same widget is watched again.
    if (Inner && Inner != m_widget) {
        Inner->removeEventFilter(m_filter.get());
        Inner->installEventFilter(m_filter.get());
    }
}

void TControl::SetParent(TWinControl* AParent)
{
    if (m_parent == AParent)
        return;
    // Refuses a cycle: if this control appears anywhere in AParent's chain, the call throws before
    // anything changes.
    for (TWinControl* p = AParent; p; p = p->Parent())
        if (p == this)
            throw EInvalidOperation(
                QStringLiteral("Control '%1' cannot be a parent of itself").arg(Name()));
    // A form may only have no parent. A null AParent just detaches the control.
    if (AParent && dynamic_cast<TCustomForm*>(this))
        throw EInvalidOperation(QStringLiteral("A form cannot be placed in another control"));
    if (m_parent)
        m_parent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Negative sizes clamp to 0.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    // The early return on unchanged bounds also keeps the parent's Realign, which calls SetBounds
    // on each aligned child, from looping.
    if (ALeft == m_left && ATop == m_top && AWidth == m_width && AHeight == m_height)
        return;
    m_left = ALeft;
    m_top = ATop;
    m_width = AWidth;
    m_height = AHeight;
    ApplyBounds();
    // Only aligned controls make the parent lay out again; a control with alNone just moves.
    if (m_parent && m_align != alNone)
        m_parent->Realign();
}

void TControl::ApplyBounds()
{
    m_widget->setGeometry(m_left, m_top, m_width, m_height);
}

void TControl::SetVisible(bool Value)
{
    if (m_visible == Value)
        return;
    m_visible = Value;
    ApplyVisible();
    if (m_parent && m_align != alNone)
        m_parent->Realign();
}

// The widget's visibility also depends on having a parent.
void TControl::ApplyVisible()
{
    // A control without a parent never becomes a window of its own.
    m_widget->setVisible(m_visible && m_parent);
}

void TControl::SetEnabled(bool Value)
{
    m_enabled = Value;
    m_widget->setEnabled(Value);
}

void TControl::SetHint(const QString& Value)
{
    m_hint = Value;
    ApplyHint();
}

void TControl::SetShowHint(bool Value)
{
    // An explicit ShowHint cuts the tie to the parent; direct children re-read it only if their
    // own ParentShowHint is set.
    m_showHint = Value;
    m_parentShowHint = false;
    ApplyHint();
    if (auto* self = dynamic_cast<TWinControl*>(this))
        for (TControl* c : self->m_controls)
            c->ParentShowHintChanged();
}

void TControl::SetParentShowHint(bool Value)
{
    m_parentShowHint = Value;
    if (Value)
        ParentShowHintChanged();
}

void TControl::ParentShowHintChanged()
{
    if (m_parentShowHint && m_parent) {
        m_showHint = m_parent->m_showHint;
        ApplyHint();
    }
}

void TControl::ApplyHint()
{
    // "short|long": the short part is the tooltip.
    m_widget->setToolTip(m_showHint ? m_hint.section(QLatin1Char('|'), 0, 0) : QString());
}

void TControl::SetCursor(TCursor Value)
{
    m_cursor = Value;
    // crDefault unsets the cursor, so the widget shows its parent widget's cursor.
    if (Value == crDefault)
        m_widget->unsetCursor();
    else
        m_widget->setCursor(QCursor(CursorToQt(Value)));
}

void TControl::SetColor(TColor Value)
{
    // An explicit colour cuts the tie to the parent.
    m_parentColor = false;
    m_color = Value;
    ApplyColor();
}

void TControl::SetParentColor(bool Value)
{
    // Turning ParentColor off reapplies the current colour, which now switches auto-fill back on
    // for the Window role.
    m_parentColor = Value;
    if (Value)
        ParentColorChanged();
    else
        ApplyColor();
}

void TControl::ParentColorChanged()
{
    if (m_parentColor && m_parent) {
        m_color = m_parent->m_color;
        ApplyColor();
    }
}

void TControl::ApplyColor()
{
    const QPalette::ColorRole role = ColorRole();
    // A control whose role is NoRole, such as TSpeedButton, ignores Color entirely.
    if (role == QPalette::NoRole)
        return;
    QPalette p = m_widget->palette();
    p.setColor(role, ColorToQColor(m_color));
    m_widget->setPalette(p);
    // A control painted in its parent's colour lets the parent show through.
    if (role == QPalette::Window)
        m_widget->setAutoFillBackground(!m_parentColor);
}

void TControl::SetParentFont(bool Value)
{
    m_parentFont = Value;
    if (Value)
        ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!m_parentFont || !m_parent)
        return;
    // The flag keeps the OnChange raised by Assign from clearing ParentFont; Finally resets it
    // even if Assign throws.
    m_copyingParentFont = true;
    auto done = Finally([this] { m_copyingParentFont = false; });
    m_font->Assign(m_parent->Font());
}

void TControl::FontObjectChanged()
{
    if (!m_copyingParentFont)
        m_parentFont = false;
    ApplyFont();
}

void TControl::ApplyFont()
{
    m_widget->setFont(m_font->ToQFont());
    QPalette p = m_widget->palette();
    const QColor c = m_font->QtColor();
    // The font colour goes into all three text roles, so labels, editors and buttons all use it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, c);
    m_widget->setPalette(p);
}

void TControl::SetAlign(TAlign Value)
{
    if (m_align == Value)
        return;
    // Unlike SetBounds, any change of Align makes the parent lay out again, including a change to
    // alNone.
    m_align = Value;
    if (m_parent)
        m_parent->Realign();
}

void TControl::SetText(const QString& Value)
{
    // The same text does nothing; otherwise the widget is updated before TextChanged runs.
    if (m_text == Value)
        return;
    m_text = Value;
    ApplyText();
    TextChanged();
}

void TControl::BeginDrag(bool Immediate, int Threshold)
{
    // A negative Threshold means Qt's platform start-drag distance. Immediate skips the pending
    // state.
    m_dragThreshold = Threshold >= 0 ? Threshold : QApplication::startDragDistance();
    m_drag = Immediate ? DragState::Dragging : DragState::Pending;
}

void TControl::EndDrag(bool Drop)
{
    if (m_drag == DragState::None)
        return;
    // A drag that was still pending ends silently. A real drag raises OnEndDrag with the press
    // position on a drop, or 0,0 otherwise.
    const bool wasDragging = m_drag == DragState::Dragging;
    m_drag = DragState::None;
    if (wasDragging && !EventsSilenced())
        OnEndDrag(this, nullptr, Drop ? m_pressPos.x() : 0, Drop ? m_pressPos.y() : 0);
}

void TControl::Invalidate()
{
    m_widget->update();
}

void TControl::Repaint()
{
    m_widget->repaint();
}

void TControl::BringToFront()
{
    m_widget->raise();
}

void TControl::Loaded()
{
    TComponent::Loaded();
}

void TControl::SetPopupMenu(TPopupMenu* Value)
{
    if (Value == m_popupMenu)
        return;
    // A shared menu with no owner tells the control of its end too.
    ChangeReference(m_popupMenu, Value);
    m_popupMenu = Value;
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Clears the reference when the menu is removed, so the control never keeps a pointer to a
    // menu that is gone.
    if (Operation == opRemove && AComponent == m_popupMenu)
        m_popupMenu = nullptr;
}

bool TControl::ShowPopupMenu(QPoint ScreenPos)
{
    TPopupMenu* menu = m_popupMenu;
    // Returns false when there is no menu or AutoPopup is off, so the caller can let the widget or
    // a parent show its own menu.
    if (!menu || !menu->AutoPopup())
        return false;
    // The component is set before Popup, so the menu's handlers can tell which control opened it.
    menu->SetPopupComponent(this);
    menu->Popup(ScreenPos.x(), ScreenPos.y());
    return true;
}

bool TControl::ContextMenuEvent(QContextMenuEvent* Event)
{
    if (!m_popupMenu || !m_popupMenu->AutoPopup())
        return false; // the widget's own menu, or a parent's
    if (Event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key reached the focused control's key pipeline first, which opened it.
        if (auto* self = dynamic_cast<TWinControl*>(this); self && self->Focused())
            return true;
        return ShowPopupMenu(m_widget->mapToGlobal(m_widget->rect().center()));
    }
    return ShowPopupMenu(Event->globalPos());
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Result starts at 0, so a message that WndProc does not handle returns 0.
    TMessage message{Msg, WParam, LParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage&) {}

void TControl::Click()
{
    if (!EventsSilenced())
        OnClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!EventsSilenced())
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!EventsSilenced())
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::WMLButtonDown(TWMMouse& Message)
{
    // dmAutomatic starts a pending drag, which MouseEvent turns into a real drag once the mouse
    // has moved past the threshold.
    if (m_dragMode == dmAutomatic)
        BeginDrag(false);
    MouseDown(mbLeft, Message.Keys, Message.XPos, Message.YPos);
    // An override that leaves DefaultHandling false makes MouseEvent consume the press, with no
    // focus change and no widget handling.
    Message.DefaultHandling = true;
}

bool TControl::FilterEvent(QWidget* Watched, QEvent* Event)
{
    // While the control is being destroyed, events go straight to the widget.
    if (ComponentState().Contains(csDestroying))
        return false;
    bool consumed = false;
    // A handler that fails has had its say: the event goes no further.
    if (!GuardEvent(this, [&] { consumed = WidgetEvent(Watched, Event); }))
        consumed = true;
    return consumed;
}

bool TControl::WidgetEvent(QWidget* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return MouseEvent(Watched, static_cast<QMouseEvent*>(Event));
    case QEvent::ContextMenu:
        return ContextMenuEvent(static_cast<QContextMenuEvent*>(Event));
    default:
        return false;
    }
}

bool TControl::MouseEvent(QWidget* Watched, QMouseEvent* Event)
{
    // A disabled control lets every mouse event through untouched.
    if (!m_enabled)
        return false;
    QPoint pos = Event->position().toPoint();
    // Events from an inner widget are mapped into the outer widget's coordinates, so handlers
    // always get control coordinates.
    if (Watched != m_widget)
        pos = Watched->mapTo(m_widget, pos);
    TShiftState shift = ShiftStateOf(Event->modifiers());
    if (Event->buttons() & Qt::LeftButton)
        shift.Include(ssLeft);
    if (Event->buttons() & Qt::RightButton)
        shift.Include(ssRight);
    if (Event->buttons() & Qt::MiddleButton)
        shift.Include(ssMiddle);
    // Anything other than right or middle, including no button on a move, counts as left.
    const TMouseButton button = Event->button() == Qt::RightButton    ? mbRight
                                : Event->button() == Qt::MiddleButton ? mbMiddle
                                                                      : mbLeft;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A press of another button only raises MouseDown and leaves the press to the widget.
        if (Event->button() != Qt::LeftButton) {
            MouseDown(button, shift, pos.x(), pos.y());
            return false;
        }
        m_pressPos = pos;
        m_pressed = true;
        TWMMouse message{pos.x(), pos.y(), shift + ssLeft, false};
        WMLButtonDown(message);
        if (!message.DefaultHandling)
            return true;
        // Focus on click is given here, because WithoutClickFocus removes Qt's own focus on click
        // from the inner widgets.
        if (auto* self = dynamic_cast<TWinControl*>(this);
            self && self->m_clickFocus && !self->Focused() && self->CanFocus())
            self->SetFocus();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (Event->button() == Qt::LeftButton) {
            if (m_drag == DragState::Pending)
                m_drag = DragState::None;
            else if (m_drag == DragState::Dragging)
                EndDrag(true);
            // A click needs a left press on this control, m_clicksOnRelease, and a release inside
            // the widget, so dragging off the control cancels it. Click runs before MouseUp.
            const bool click = m_pressed && m_clicksOnRelease && m_widget->rect().contains(pos);
            m_pressed = false;
            if (click)
                Click();
        }
        MouseUp(button, shift, pos.x(), pos.y());
        return false;
    }
    case QEvent::MouseMove:
        // Uses Manhattan distance. Example: threshold 10, press at (0,0), move to (6,5) gives 11,
        // so the drag starts.
        if (m_drag == DragState::Pending && (Event->buttons() & Qt::LeftButton) &&
            (pos - m_pressPos).manhattanLength() >= m_dragThreshold)
            m_drag = DragState::Dragging;
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TWinControl

const TClassInfo& TWinControl::StaticClassInfo()
{
    using C = TWinControl;
    static const TClassInfo info = TClassBuilder<C>("TWinControl")
                                       .Property("TabOrder", &C::TabOrder, &C::SetTabOrder)
                                       .Property("TabStop", &C::TabStop, &C::SetTabStop)
                                       .Member("OnKeyDown", &C::OnKeyDown)
                                       .Member("OnKeyPress", &C::OnKeyPress)
                                       .Member("OnEnter", &C::OnEnter)
                                       .Member("OnExit", &C::OnExit)
                                       .Build();
    return info;
}

TWinControl::TWinControl(TComponent* AOwner, QWidget* AWidget) : TControl(AOwner, AWidget)
{
    UpdateFocusPolicy();
}

TWinControl::~TWinControl()
{
    Destroying();
    // Child controls go first, while this control's widget still holds theirs.
    while (!m_controls.empty())
        delete m_controls.back();
}

TControl* TWinControl::Controls(int Index) const
{
    // Any index outside 0..ControlCount()-1 throws EListError.
    if (Index < 0 || Index >= ControlCount())
        throw EListError(QStringLiteral("Control index out of bounds (%1)").arg(Index));
    return m_controls[size_t(Index)];
}

bool TWinControl::ContainsControl(const TControl* Control) const
{
    // Walks up from Control, so a control counts as containing itself.
    for (const TControl* c = Control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

void TWinControl::InsertControl(TControl* AControl)
{
    if (!AControl || AControl->m_parent == this)
        return;
    if (AControl->m_parent)
        AControl->m_parent->RemoveControl(AControl);
    m_controls.push_back(AControl);
    AControl->m_parent = this;
    AControl->m_widget->setParent(m_widget);
    if (auto* wc = dynamic_cast<TWinControl*>(AControl)) {
        m_tabList.push_back(wc);
        // A new child goes to the end of the tab order. While it loads, its stored TabOrder is
        // kept for SortTabList in Loaded.
        if (!wc->Loading())
            wc->m_tabOrder = int(m_tabList.size()) - 1;
    }
    // Inherited font, colour and hint are taken before the bounds and visibility are applied;
    // ApplyVisible needs m_parent, which is set above.
    AControl->ParentFontChanged();
    AControl->ParentColorChanged();
    AControl->ParentShowHintChanged();
    AControl->ApplyBounds();
    AControl->ApplyVisible();
    if (!Loading()) {
        Realign();
        UpdateTabChain();
    }
}

void TWinControl::RemoveControl(TControl* AControl)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), AControl);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    // Compared as controls: a control removed from its base destructor is no longer a
    // TWinControl to dynamic_cast.
    const auto tabIt = std::find_if(m_tabList.begin(), m_tabList.end(), [AControl](TWinControl* c) {
        return static_cast<TControl*>(c) == AControl;
    });
    if (tabIt != m_tabList.end()) {
        m_tabList.erase(tabIt);
        // The remaining tab orders are renumbered 0..n-1 with no gaps.
        for (size_t i = 0; i < m_tabList.size(); ++i)
            m_tabList[i]->m_tabOrder = int(i);
    }
    AControl->m_parent = nullptr;
    // The widget of a child being destroyed stays parented, since it is deleted anyway; layout is
    // skipped while this control is itself being destroyed.
    if (!AControl->ComponentState().Contains(csDestroying))
        AControl->m_widget->setParent(nullptr);
    if (!ComponentState().Contains(csDestroying))
        Realign();
}

void TWinControl::AdoptChild(TComponent* Child)
{
    if (auto* control = dynamic_cast<TControl*>(Child))
        control->SetParent(this);
}

void TWinControl::SetTabOrder(int Value)
{
    // During loading, or without a parent, only the number is stored; SortTabList places it later.
    if (Loading() || !Parent()) {
        m_tabOrder = Value;
        return;
    }
    auto& list = Parent()->m_tabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Example: in a list of 3, SetTabOrder(10) removes the control, leaving 2, clamps 10 to 2 and
    // puts it last with order 2. A negative value puts it first.
    const int at = std::clamp(Value, 0, int(list.size()));
    list.insert(list.begin() + at, this);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->m_tabOrder = int(i);
    UpdateTabChain();
}

void TWinControl::SetTabStop(bool Value)
{
    const bool changed = m_tabStop != Value;
    m_tabStop = Value;
    UpdateFocusPolicy();
    // A control that becomes a stop takes its place in the chain (the radio button that is
    // turned on).
    if (changed && Parent() && !Loading())
        UpdateTabChain();
}

void TWinControl::UpdateFocusPolicy()
{
    QWidget* w = Widget();
    // Inner widgets that belong to this control, or to no control, lose focus on click; widgets of
    // child controls keep their own policies.
    for (QWidget* inner : w->findChildren<QWidget*>()) {
        // A widget whose focus goes to a proxy (an editor's viewport) would pass its policy on
        // to that proxy and take the control out of the Tab chain.
        if (inner->focusProxy())
            continue;
        if (!FindControl(inner) || FindControl(inner) == this)
            inner->setFocusPolicy(WithoutClickFocus(inner->focusPolicy()));
    }
    // The outer widget takes only Tab focus, or none, following TabStop.
    w->setFocusPolicy(m_tabStop ? Qt::TabFocus : Qt::NoFocus);
}

void TWinControl::SortTabList()
{
    // Negative orders sort last, and the stable sort keeps ties in insertion order. Example:
    // orders [2, -1, 0] become [0, 2, -1] and are renumbered 0, 1, 2.
    std::stable_sort(m_tabList.begin(), m_tabList.end(), [](TWinControl* a, TWinControl* b) {
        const int ka = a->m_tabOrder < 0 ? INT_MAX : a->m_tabOrder;
        const int kb = b->m_tabOrder < 0 ? INT_MAX : b->m_tabOrder;
        return ka < kb;
    });
    for (size_t i = 0; i < m_tabList.size(); ++i)
        m_tabList[i]->m_tabOrder = int(i);
}

TWinControl* TWinControl::TopParent()
{
    TWinControl* top = this;
    while (top->Parent())
        top = top->Parent();
    return top;
}

void TWinControl::CollectTabOrder(std::vector<TWinControl*>& Out) const
{
    // Depth-first: each control is followed by its own descendants before the next sibling.
    for (TWinControl* c : m_tabList) {
        Out.push_back(c);
        c->CollectTabOrder(Out);
    }
}

void TWinControl::UpdateTabChain()
{
    // The chain is rebuilt for the whole top-level tree, and not built at all while the top
    // control is loading.
    TWinControl* top = TopParent();
    if (top->Loading())
        return;
    std::vector<TWinControl*> order;
    top->CollectTabOrder(order);
    // Qt chains only widgets that take the focus: a group box or panel, which never does, would
    // break the chain where its children should come.
    QWidget* previous = nullptr;
    for (TWinControl* c : order) {
        QWidget* w = c->Widget();
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void TWinControl::Loaded()
{
    // Stored tab orders are sorted before the chain is built from them; layout comes last.
    TControl::Loaded();
    SortTabList();
    UpdateTabChain();
    Realign();
}

bool TWinControl::CanFocus() const
{
    // Any invisible or disabled control on the way up refuses focus.
    for (const TWinControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const
{
    const QWidget* f = QApplication::focusWidget();
    // Focus on any inner widget counts as focus on this control.
    return f && (f == Widget() || Widget()->isAncestorOf(f));
}

void TWinControl::SetFocus()
{
    // Inside a form, the form's FocusControl does the work; a form, or a control without one,
    // focuses its widget directly and throws if it cannot.
    if (TCustomForm* form = GetParentForm(this); form && form != this) {
        form->FocusControl(this);
        return;
    }
    if (!CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    Widget()->setFocus(Qt::OtherFocusReason);
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop) const
{
    std::vector<TWinControl*> order;
    CollectTabOrder(order);
    if (order.empty())
        return nullptr;
    const int n = int(order.size());
    auto it = std::find(order.begin(), order.end(), CurControl);
    // The search is cyclic. An unknown CurControl makes the forward search start at the first
    // control and the backward search at the last. Example: n=4, forward from index 3 gives
    // ((3+1)%4+4)%4 = 0; backward from 0 gives ((0-1)%4+4)%4 = 3.
    int start = it == order.end() ? (GoForward ? n - 1 : 0) : int(it - order.begin());
    for (int step = 1; step <= n; ++step) {
        const int i = ((GoForward ? start + step : start - step) % n + n) % n;
        TWinControl* c = order[size_t(i)];
        if (c == CurControl)
            continue;
        // Controls whose m_clickFocus is off are never chosen, even when they are tab stops.
        if ((!CheckTabStop || c->TabStop()) && c->CanFocus() && c->m_clickFocus)
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop))
        next->SetFocus();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Measured before the base call, with the same clamping, so only a real change of size lays
    // out the children; the base call only lays out the parent.
    const bool resized = std::max(AWidth, 0) != Width() || std::max(AHeight, 0) != Height();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized)
        Realign();
}

void TWinControl::Realign()
{
    // m_aligning blocks re-entry from the children's SetBounds; Finally clears it even if a
    // SetBounds throws.
    if (m_aligning || Loading() || ComponentState().Contains(csDestroying))
        return;
    m_aligning = true;
    auto done = Finally([this] { m_aligning = false; });
    int l = 0, t = 0, r = ClientWidth(), b = ClientHeight();
    // Each pass takes from the rectangle left by the ones before. Example: client 200x100, a top
    // child of height 20, a left child of width 50, a client child: (0,0,200,20), (0,20,50,80),
    // (50,20,150,80). Several client children all get the same rectangle.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : m_controls) {
            if (c->Align() != a || !c->Visible())
                continue;
            switch (a) {
            case alTop:
                c->SetBounds(l, t, r - l, c->Height());
                t += c->Height();
                break;
            case alBottom:
                c->SetBounds(l, b - c->Height(), r - l, c->Height());
                b -= c->Height();
                break;
            case alLeft:
                c->SetBounds(l, t, c->Width(), b - t);
                l += c->Width();
                break;
            case alRight:
                c->SetBounds(r - c->Width(), t, c->Width(), b - t);
                r -= c->Width();
                break;
            case alClient:
                c->SetBounds(l, t, r - l, b - t);
                break;
            default:
                break;
            }
        }
    }
}

void TWinControl::ApplyFont()
{
    TControl::ApplyFont();
    // Only children with ParentFont take the new font; the rest ignore the call.
    for (TControl* c : m_controls)
        c->ParentFontChanged();
}

void TWinControl::ApplyColor()
{
    TControl::ApplyColor();
    for (TControl* c : m_controls)
        c->ParentColorChanged();
}

void TWinControl::ParentShowHintChanged()
{
    TControl::ParentShowHintChanged();
    // The value passes on to grandchildren only while this control inherits it; SetShowHint
    // handles the explicit case.
    if (ParentShowHint())
        for (TControl* c : m_controls)
            c->ParentShowHintChanged();
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift)
{
    if (!EventsSilenced())
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(QChar& Key)
{
    if (!EventsSilenced())
        OnKeyPress(this, Key);
}

bool TWinControl::WantsKey(Word) const
{
    // False by default, so Return and Escape go to the form's DialogKey.
    return false;
}

void TWinControl::DoEnter()
{
    if (!EventsSilenced())
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (!EventsSilenced())
        OnExit(this);
}

bool TWinControl::WidgetEvent(QWidget* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress:
        return KeyEvent(Watched, static_cast<QKeyEvent*>(Event));
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Switching windows or opening a popup is no move of the focus between controls.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
        // Focus moves on inner widgets are ignored; only the outer widget raises OnEnter and
        // OnExit.
        if (Watched != Widget() || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::PopupFocusReason)
            return false;
        if (Event->type() == QEvent::FocusIn)
            DoEnter();
        else
            DoExit();
        return false;
    }
    default:
        return TControl::WidgetEvent(Watched, Event);
    }
}

void TWinControl::WndProc(TMessage& Message)
{
    if (Message.Msg != WM_KEYDOWN) {
        TControl::WndProc(Message);
        return;
    }
    // Only WM_KEYDOWN is turned into a Qt key event with the current modifiers, and it passes
    // through this control's filter into KeyEvent. A key with no Qt equivalent is dropped.
    const TQtKey k = QtKeyOf(Word(Message.WParam), ShiftStateOf(QApplication::keyboardModifiers()));
    if (k.Key == 0)
        return;
    QKeyEvent event(QEvent::KeyPress, k.Key, k.Modifiers, k.Text);
    QCoreApplication::sendEvent(Widget(), &event);
}

bool TWinControl::IsMenuKey(Word Key, TShiftState Shift)
{
    // The popup menus of this control and of every ancestor are checked; a shortcut match makes
    // KeyEvent take the key before KeyDown sees it.
    for (TControl* c = this; c; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(Key, Shift))
            return true;
    return false;
}

// The steps are: menu shortcut, then KeyDown (which may set Key to 0 to take the key), then the
// menu key or Shift+F10 popup, then Return or Escape to DialogKey, then KeyPress. Example:
// KeyPress turns 'a' into 'A', so the widget gets the key with text "A". If KeyDown takes a key
// whose character is 'x', the widget gets only Key_unknown with "x".
bool TWinControl::KeyEvent(QWidget* Watched, QKeyEvent* Event)
{
    Word key = VirtualKeyOf(Event);
    const TShiftState shift = ShiftStateOf(Event->modifiers());
    if (key != 0 && IsMenuKey(key, shift)) {
        Event->accept();
        return true;
    }
    bool keyTaken = false;
    if (key != 0) {
        KeyDown(key, shift);
        if (key == 0) {
            keyTaken = true;
        } else if ((key == VK_APPS && shift == TShiftState()) ||
                   (key == VK_F10 && shift == TShiftState{ssShift})) {
            if (ShowPopupMenu(Widget()->mapToGlobal(Widget()->rect().center()))) {
                Event->accept();
                return true;
            }
        } else if ((key == VK_RETURN || key == VK_ESCAPE) && !shift.Contains(ssCtrl) &&
                   !shift.Contains(ssAlt) && !WantsKey(key)) {
            TCustomForm* form = GetParentForm(this);
            if (form && form->DialogKey(key))
                return true;
        }
    }
    const QChar original = KeyCharOf(Event);
    QChar ch = original;
    if (!ch.isNull())
        KeyPress(ch);
    // The key ends with this control: one its widget ignores does not travel on to the
    // parent control (a read-only memo's Enter is no press of the default button).
    Event->accept();
    if (!keyTaken && ch == original) {
        // event() is called on the widget directly, so the filter does not see the event a second
        // time.
        static_cast<QObject*>(Watched)->event(Event);
    } else if (!ch.isNull() && !(keyTaken && ch.unicode() < 32)) {
        // What is left for the widget: the character alone when KeyDown took the key, or the
        // key with the character KeyPress gave.
        QKeyEvent rest(QEvent::KeyPress, keyTaken ? int(Qt::Key_unknown) : Event->key(),
                       keyTaken ? Qt::NoModifier : Event->modifiers(), QString(ch));
        static_cast<QObject*>(Watched)->event(&rest);
    }
    Event->accept();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Accessible names

namespace {

// Names of the dynamic Qt properties kept on the widget.
constexpr const char* LabelledBy = "vynLabelledBy";
constexpr const char* OwnName = "vynOwnAccessibleName";

} // namespace

void SetAccessibleLabel(TControl* Control, QLabel* Label)
{
    QWidget* w = Control ? Control->Widget() : nullptr;
    if (!w)
        return;
    w->setProperty(LabelledBy, Label != nullptr);
    // A null Label restores the name kept by SetAccessibleOwnName.
    w->setAccessibleName(Label ? Label->text() : w->property(OwnName).toString());
}

void SetAccessibleOwnName(TControl* Control, const QString& Name)
{
    QWidget* w = Control ? Control->Widget() : nullptr;
    // Called as each record is shown: nothing to do while the name stays.
    if (!w || w->property(OwnName).toString() == Name)
        return;
    // The name is always recorded, but it becomes the accessible name only while no label names
    // the control.
    w->setProperty(OwnName, Name);
    if (!w->property(LabelledBy).toBool())
        w->setAccessibleName(Name);
}

} // namespace vyn
