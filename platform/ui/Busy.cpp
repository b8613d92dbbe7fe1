/*
 * Provides a floating progress window that shows Done of Total without taking the focus, and a
 * helper that processes pending events with user input blocked and reports whether Escape was
 * pressed. The window is built on the first Show and reused afterwards; it is centred only when it
 * becomes visible.
 */
#include "platform/ui/Busy.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

namespace vyn {

TProgressIndicator::TProgressIndicator() = default;

TProgressIndicator::~TProgressIndicator() = default;

void TProgressIndicator::Show(int Done, int Total)
{
    if (!m_window) {
        // The flags and WA_ShowWithoutActivating are set so showing the window leaves the active
        // form and its focused control in place.
        m_window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                          Qt::WindowStaysOnTopHint |
                                                          Qt::WindowDoesNotAcceptFocus);
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        m_window->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(m_window.get());
        layout->setContentsMargins(6, 6, 6, 6);
        m_bar = new QProgressBar(m_window.get());
        m_bar->setFormat(QStringLiteral("%v / %m"));
        m_bar->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(m_bar);
        m_window->resize(260, 36);
    }
    // The maximum is at least Done, so an overshoot still fits: Done 12 of Total 10 gives a range
    // of 0 to 12, shown by the format as "12 / 12".
    m_bar->setRange(0, std::max(Total, Done));
    m_bar->setValue(Done);
    if (!m_window->isVisible()) {
        // Over the middle of the active form, else of the screen.
        QRect over;
        if (Screen && Screen->ActiveForm())
            over = Screen->ActiveForm()->Widget()->frameGeometry();
        else if (const QScreen* s = QGuiApplication::primaryScreen())
            over = s->availableGeometry();
        m_window->move(over.center() - m_window->rect().center());
        m_window->show();
    }
    // Paints at once, since the caller is busy and the event loop may not run soon.
    m_window->repaint();
}

void TProgressIndicator::Hide()
{
    if (m_window)
        m_window->hide();
}

bool TProgressIndicator::Visible() const
{
    return m_window && m_window->isVisible();
}

int TProgressIndicator::Done() const
{
    // Done and Total return 0 before the first Show.
    return m_bar ? m_bar->value() : 0;
}

int TProgressIndicator::Total() const
{
    return m_bar ? m_bar->maximum() : 0;
}

QWidget* TProgressIndicator::Window() const
{
    return m_window.get();
}

namespace {

// Swallows keyboard, mouse, wheel, touch, drag, context menu, input method, close and quit events,
// and lets all others, such as paints and timers, through.
class InputGate : public QObject
{
public:
    bool escape = false;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            // Escape is recorded only on KeyPress. Its ShortcutOverride is swallowed as well, so
            // no shortcut reacts to it.
            if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape &&
                Event->type() == QEvent::KeyPress)
                escape = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
        case QEvent::Quit:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

bool ProcessPaintAndEscape()
{
    // The gate lives on the stack and filters only this single processEvents pass; events it
    // swallows are dropped, not deferred.
    InputGate gate;
    QCoreApplication::instance()->installEventFilter(&gate);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&gate);
    return gate.escape;
}

} // namespace vyn
