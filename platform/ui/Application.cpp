/*
 * Implements the screen and application objects that the globals Application and Screen point to
 * while a TApplication exists; the constructor sets both, allows only one at a time, and the
 * destructor destroys components, then finalises units, then clears both. TScreen keeps its forms
 * in most-recently-active order and follows Qt's focus changes to update the active form and
 * control. It also counts the liftings of the application-wide cursor. Idle turns run the
 * registered handlers from a single-shot coarse timer or from the dispatcher's aboutToBlock
 * signal, only while a form is visible; a request made while none is visible is parked until
 * FormShown.
 */
#include "platform/ui/Application.h"

#include "platform/core/Layout.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/core/Unit.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace vyn {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// A function-local static, created on first use. While it is empty, ProgramPath falls back to Qt's
// own executable path.
QString& ProgramPathOverride()
{
    static QString path;
    return path;
}

// Erase-remove: drops every occurrence of the item, and does nothing when it is absent.
template <class T> void EraseFrom(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

QString ProgramPath()
{
    const QString& path = ProgramPathOverride();
    return path.isEmpty() ? QCoreApplication::applicationFilePath() : path;
}

void SetProgramPath(const QString& Path)
{
    ProgramPathOverride() = Path;
}

// ---------------------------------------------------------------------------------------------
// TScreen

const TClassInfo& TScreen::StaticClassInfo()
{
    static const TClassInfo info =
        TClassBuilder<TScreen>("TScreen")
            .Member("OnActiveFormChange", &TScreen::OnActiveFormChange)
            .Member("OnActiveControlChange", &TScreen::OnActiveControlChange)
            .Member("OnCloseQuery", &TScreen::OnCloseQuery)
            .Build();
    return info;
}

// m_connections is the context object of the focus connection, so the connection ends when the
// screen is destroyed. Focus is tracked only under a QApplication.
TScreen::TScreen(TComponent* AOwner)
    : TComponent(AOwner), m_connections(std::make_unique<QObject>())
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QApplication::focusChanged, m_connections.get(),
                         [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

// Pops any override cursor this screen pushed, so none outlives it.
TScreen::~TScreen()
{
    m_cursor = crDefault;
    ApplyCursor();
}

void TScreen::SetCursor(TCursor Value)
{
    m_cursor = Value;
    ApplyCursor();
}

// Calls must come in pairs; nested modal windows each add one, and the cursor shows only at zero.
void TScreen::LiftCursor(bool Lift)
{
    m_cursorLifted += Lift ? 1 : -1;
    ApplyCursor();
}

// Qt keeps override cursors on a stack. m_cursorShown ensures at most one entry of this screen is
// on it: it is popped before any new push, so changing cursors replaces the entry rather than
// stacking another.
void TScreen::ApplyCursor()
{
    const bool show = m_cursor != crDefault && m_cursorLifted == 0;
    if (m_cursorShown) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorShown = false;
    }
    if (show) {
        QGuiApplication::setOverrideCursor(QCursor(CursorToQt(m_cursor)));
        m_cursorShown = true;
    }
}

bool TScreen::AnyFormShown() const
{
    return std::any_of(m_forms.begin(), m_forms.end(),
                       [](const TCustomForm* f) { return f->Visible(); });
}

// Index 0 is the most recently active form, because SetActiveForm moves each newly active form to
// the front.
TCustomForm* TScreen::Forms(int Index) const
{
    if (Index < 0 || Index >= FormCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_forms[size_t(Index)];
}

TDataModule* TScreen::DataModules(int Index) const
{
    if (Index < 0 || Index >= DataModuleCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_dataModules[size_t(Index)];
}

int TScreen::Width() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 800;
}

int TScreen::Height() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 600;
}

void TScreen::AddForm(TCustomForm* Form)
{
    m_forms.push_back(Form);
}

// Clears every reference to the form, including the active control when it sits on that form, so
// none is left pointing at it.
void TScreen::RemoveForm(TCustomForm* Form)
{
    EraseFrom(m_forms, Form);
    EraseFrom(m_modalForms, Form);
    if (m_activeForm == Form)
        m_activeForm = nullptr;
    if (m_activeControl && GetParentForm(m_activeControl) == Form)
        m_activeControl = nullptr;
}

void TScreen::AddDataModule(TDataModule* Module)
{
    m_dataModules.push_back(Module);
}

void TScreen::RemoveDataModule(TDataModule* Module)
{
    EraseFrom(m_dataModules, Module);
}

// The order is: record the new form, move it to the front, update the active control, then call
// old Deactivate, OnActiveFormChange and new Activate.
void TScreen::SetActiveForm(TCustomForm* Form)
{
    if (Form == m_activeForm)
        return;
    TCustomForm* old = m_activeForm;
    m_activeForm = Form;
    if (Form) {
        EraseFrom(m_forms, Form);
        m_forms.insert(m_forms.begin(), Form);
    }
    if (m_modalForms.empty())
        ControlFocused(Form ? Form->ActiveControl() : nullptr);
    if (old)
        GuardEvent(old, [old] { old->Deactivate(); });
    GuardEvent(this, [this] { OnActiveFormChange(this); });
    // A handler called above may have activated another form; Activate then runs only for the form
    // that is still active.
    if (Form && m_activeForm == Form)
        GuardEvent(Form, [Form] { Form->Activate(); });
}

// Preferred is taken only if it is visible and still registered. Otherwise the first visible form
// in recency order is chosen; while a modal window is open, only the innermost modal form
// qualifies. With no candidate the active form becomes null.
void TScreen::ActivateNext(TCustomForm* Preferred)
{
    TCustomForm* target = nullptr;
    if (Preferred && Preferred->Visible() &&
        std::find(m_forms.begin(), m_forms.end(), Preferred) != m_forms.end()) {
        target = Preferred;
    } else {
        for (TCustomForm* f : m_forms)
            if (f->Visible() && (m_modalForms.empty() || f == m_modalForms.back())) {
                target = f;
                break;
            }
    }
    SetActiveForm(target);
    if (target) {
        // Brings Qt's active window and focus into line with the chosen form and its remembered
        // control.
        target->Widget()->activateWindow();
        if (TWinControl* c = target->ActiveControl())
            c->Widget()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TScreen::FocusChanged(QWidget* Now)
{
    // The dynamic_cast yields null for widgets whose control is not a TWinControl; such focus
    // changes are ignored.
    auto* control = dynamic_cast<TWinControl*>(TControl::FindControl(Now));
    if (!control || control->ComponentState().Contains(csDestroying))
        return;
    // A popup of the control (a combo box's list) is a window of its own: the focus in it
    // is no move between controls.
    if (Now->window() != control->Widget()->window())
        return;
    TCustomForm* form = GetParentForm(control);
    // Focus on the form itself is no control focus.
    if (!form || form == control || form->ComponentState().Contains(csDestroying))
        return;
    // The form remembers its focused control even while a modal window keeps it from becoming
    // active.
    form->m_activeControl = control;
    if (m_modalForms.empty() || m_modalForms.back() == form)
        SetActiveForm(form);
    ControlFocused(control);
}

void TScreen::ControlFocused(TWinControl* Control)
{
    // A modal window keeps the control behind it as the active control.
    if (!m_modalForms.empty() || m_activeControl == Control)
        return;
    m_activeControl = Control;
    GuardEvent(this, [this] { OnActiveControlChange(this); });
}

// Forms are told as well, so each can forget the control it remembers.
void TScreen::ControlDestroyed(TControl* Control)
{
    if (m_activeControl == Control)
        m_activeControl = nullptr;
    for (TCustomForm* f : m_forms)
        f->ControlDestroyed(Control);
}

// ---------------------------------------------------------------------------------------------
// TApplication

const TClassInfo& TApplication::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TApplication>("TApplication")
                                       .Member("OnException", &TApplication::OnException)
                                       .Build();
    return info;
}

TApplication::TApplication() : TComponent(nullptr)
{
    // A second instance throws before any global is touched.
    if (Application)
        throw EInvalidOperation(QStringLiteral("An application is already running"));
    Application = this;
    m_screen = std::make_unique<TScreen>(nullptr);
    Screen = m_screen.get();
    // Forms close through the application, not through Qt's last-window rule.
    m_quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Looks up "Root.Inner" names: Root is matched case-insensitively against data modules first,
    // then forms, and Inner is found within the match. For example, "Main.Button1" searches for
    // Button1 in the component named Main; a name with two or more dots returns null.
    SetFindGlobalComponent([](const QString& Name) -> TComponent* {
        const QString root = Name.section(QLatin1Char('.'), 0, 0);
        const QString inner = Name.section(QLatin1Char('.'), 1);
        if (!Screen || inner.contains(QLatin1Char('.')))
            return nullptr;
        auto match = [&](TComponent* c) -> TComponent* {
            return c->Name().compare(root, Qt::CaseInsensitive) == 0 ? c->FindComponent(inner)
                                                                     : nullptr;
        };
        for (int i = 0; i < Screen->DataModuleCount(); ++i)
            if (TComponent* found = match(Screen->DataModules(i)))
                return found;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (TComponent* found = match(Screen->Forms(i)))
                return found;
        return nullptr;
    });
}

TApplication::~TApplication()
{
    // Set first so RequestIdleTurn ignores requests made during teardown, and the idle timer is
    // dropped so no turn fires.
    m_terminated = true;
    m_idleTimer.reset();
    // Program end: forms and data modules first, while every unit is still there.
    DestroyComponents();
    m_mainForm = nullptr;
    try {
        // Failures are logged rather than thrown, so the remaining teardown still runs in the
        // destructor.
        FinalizeUnits();
    } catch (const std::exception& e) {
        qWarning("vyn: unit finalisation failed: %s", e.what());
    }
    SetFindGlobalComponent(nullptr);
    Screen = nullptr;
    m_screen.reset();
    QGuiApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
    Application = nullptr;
}

void TApplication::Initialize()
{
    InitializeUnits();
}

// Only the first TCustomForm becomes the main form; data modules never do.
void TApplication::FormCreated(TComponent* Instance)
{
    if (auto* form = dynamic_cast<TCustomForm*>(Instance); form && !m_mainForm)
        m_mainForm = form;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Keeps MainForm and Run from seeing a destroyed form.
    if (Operation == opRemove && AComponent == m_mainForm)
        m_mainForm = nullptr;
}

int TApplication::AddIdleHandler(std::function<bool()> Handler)
{
    // Ids start at 1 and increase with each handler; removal never reuses them.
    const int id = ++m_nextIdleHandler;
    m_idleHandlers.push_back({id, std::move(Handler)});
    RequestIdleTurn();
    return id;
}

// An unknown id is a no-op. When the last handler goes, the timer and the poll stop, so
// aboutToBlock runs no further turns.
void TApplication::RemoveIdleHandler(int Id)
{
    std::erase_if(m_idleHandlers, [Id](const TIdleHandler& h) { return h.Id == Id; });
    if (m_idleHandlers.empty() && m_idleTimer) {
        m_idleTimer->stop();
        m_idlePolling = false;
    }
}

void TApplication::StartIdleTimer(int Milliseconds)
{
    // Created once. Both connections use the timer as context, so they end when the destructor
    // resets it; start restarts a running timer.
    if (!m_idleTimer) {
        m_idleTimer = std::make_unique<QTimer>();
        m_idleTimer->setSingleShot(true);
        m_idleTimer->setTimerType(Qt::CoarseTimer);
        QObject::connect(m_idleTimer.get(), &QTimer::timeout, m_idleTimer.get(),
                         [this] { RunIdleTurn(false); });
        // A poll rides on the loop's own wake-ups: its turn runs as the loop is about to wait.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_idleTimer.get(),
                             [this] {
                                 if (m_idlePolling && m_lastIdleTurn.elapsed() >= IdleInterval())
                                     RunIdleTurn(true);
                             });
    }
    m_idleTimer->start(Milliseconds);
}

void TApplication::RequestIdleTurn()
{
    if (m_idleHandlers.empty() || m_terminated)
        return;
    if (!Screen || !Screen->AnyFormShown()) {
        m_idleWaiting = true;
        return;
    }
    // Waits out the rest of IdleInterval since the last turn: a turn 100 ms ago gives 150, and one
    // 300 ms ago or none at all gives 0.
    const int wait =
        m_lastIdleTurn.isValid() ? std::max(0, IdleInterval() - int(m_lastIdleTurn.elapsed())) : 0;
    // A timer already due as soon or sooner is kept; otherwise it is restarted with the shorter
    // wait.
    if (m_idleTimer && m_idleTimer->isActive() && m_idleTimer->remainingTime() <= wait)
        return;
    StartIdleTimer(wait);
}

void TApplication::FormShown()
{
    if (m_idleWaiting) {
        m_idleWaiting = false;
        RequestIdleTurn();
    }
}

void TApplication::RunIdleTurn(bool Rode)
{
    // Cleared first; it is set again only from the handlers' answers below.
    m_idlePolling = false;
    if (!Screen || !Screen->AnyFormShown()) {
        m_idleWaiting = true;
        if (m_idleTimer)
            m_idleTimer->stop();
        return;
    }
    m_lastIdleTurn.start();
    ++m_idleTurns;
    bool again = false;
    // A handler may add or remove handlers.
    const auto handlers = m_idleHandlers;
    for (const TIdleHandler& h : handlers) {
        try {
            // The call comes before the ||, so every handler runs even after one has asked to be
            // run again.
            again = h.Handler() || again;
        } catch (const std::exception& e) {
            qWarning("vyn: idle work failed: %s", e.what());
        }
    }
    // A poll continues only if some handler returned true and handlers remain.
    m_idlePolling = again && !m_idleHandlers.empty();
    // Woken by the timer: the loop does not wake by itself, so the timer comes again soon.
    // Woken by the loop: it will likely wake again before the timer.
    if (m_idlePolling)
        StartIdleTimer(Rode ? 600 : 300);
}

void TApplication::Run()
{
    if (!m_mainForm || m_terminated)
        return;
    if (m_showMainForm)
        m_mainForm->Show();
    QEventLoop loop;
    m_runLoop = &loop;
    // Clears m_runLoop however exec ends, so Terminate never quits a loop that is gone.
    auto done = Finally([this] { m_runLoop = nullptr; });
    // Terminate may have been called while the main form was being shown.
    if (!m_terminated)
        loop.exec();
}

void TApplication::Terminate()
{
    m_terminated = true;
    // Outside Run only the flag is set, which makes a later Run return at once.
    if (m_runLoop)
        m_runLoop->quit();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

QString TApplication::ExeName() const
{
    return ProgramPath();
}

QString TApplication::Title() const
{
    // With no title set, the file name without its last suffix is used: "/opt/app/editor.bin"
    // gives "editor".
    return m_title.isEmpty() ? QFileInfo(ProgramPath()).completeBaseName() : m_title;
}

void TApplication::HandleException(TObject* Sender, const std::exception& E)
{
    if (dynamic_cast<const EAbort*>(&E))
        return;
    if (OnException.Assigned()) {
        // Library exceptions pass as they are; any other std::exception is wrapped with its what()
        // text as the message.
        if (auto* e = dynamic_cast<const Exception*>(&E))
            OnException(Sender, *e);
        else
            OnException(Sender, Exception(QString::fromUtf8(E.what())));
        return;
    }
    ShowException(E);
}

void TApplication::ShowException(const std::exception& E)
{
    auto* e = dynamic_cast<const Exception*>(&E);
    QString message = e ? e->Message() : QString::fromUtf8(E.what());
    // As the toolkit does: a sentence ends with a full stop.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        message += QLatin1Char('.');
    // The box is destroyed when ShowModal returns and the function ends.
    std::unique_ptr<TMessageForm> box = CreateMessageForm(message, Title());
    box->ShowModal();
}

} // namespace vyn
