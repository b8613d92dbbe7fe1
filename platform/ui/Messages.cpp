/*
 * Carries window messages to controls. A posted message becomes a queued call on its widget. When
 * that call runs it is either parked, while any THoldPostedMessages lives, or performed on the
 * widget's control under GuardEvent. The last hold to end queues the parked messages again in
 * order, skipping those whose widget is gone. SendMessage performs at once.
 */
#include "platform/ui/Messages.h"

#include "platform/ui/Controls.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace vyn {

namespace {

TControl* ControlOfWindow(HWND hWnd)
{
    // A control found for the widget counts only when that widget is its own.
    TControl* control = TControl::FindControl(hWnd);
    return control && control->Widget() == hWnd ? control : nullptr;
}

struct HeldMessage
{
    // The QPointer turns null when the widget is destroyed, which lets the release skip it.
    QPointer<QWidget> window;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Holds nest, and only the count going back to zero releases the parked messages.
int g_holds = 0;
std::vector<HeldMessage>& Held()
{
    static std::vector<HeldMessage> held;
    return held;
}

void Queue(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // The widget is the call's context: Qt drops the call when the widget is destroyed first.
    QMetaObject::invokeMethod(
        hWnd,
        [hWnd, Msg, wParam, lParam] {
            if (g_holds > 0) {
                Held().push_back({hWnd, Msg, wParam, lParam});
                return;
            }
            if (TControl* control = ControlOfWindow(hWnd))
                GuardEvent(control, [&] { control->Perform(Msg, wParam, lParam); });
        },
        Qt::QueuedConnection);
}

} // namespace

THoldPostedMessages::THoldPostedMessages()
{
    ++g_holds;
}

THoldPostedMessages::~THoldPostedMessages()
{
    if (--g_holds > 0)
        return;
    std::vector<HeldMessage> held;
    // The swap empties the list before the messages are queued again, so later holds start fresh.
    held.swap(Held());
    for (const HeldMessage& m : held)
        if (m.window)
            Queue(m.window, m.msg, m.wParam, m.lParam);
}

bool PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return false;
    Queue(hWnd, Msg, wParam, lParam);
    return true;
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    TControl* control = hWnd ? ControlOfWindow(hWnd) : nullptr;
    return control ? control->Perform(Msg, wParam, lParam) : 0;
}

} // namespace vyn
