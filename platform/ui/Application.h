#pragma once

// The application and the screen: the program's lifetime, its forms and data modules, the
// active form and control, the modal entry point and the display of errors.

#include "platform/core/Exception.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QEventLoop;
class QTimer;

namespace vyn {

// The screen: the forms and data modules of the program, the active form and control, and
// the application-wide cursor.
class TScreen : public TComponent
{
    VYN_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    TCustomForm* ActiveForm() const { return m_activeForm; }
    // The control with the focus. It stays the control that had the focus while a modal
    // window is open.
    TWinControl* ActiveControl() const { return m_activeControl; }

    // Forms, the most recently active first; data modules in order of creation.
    int FormCount() const { return int(m_forms.size()); }
    // Modal windows open now (ShowModal, message boxes, dialogs), the innermost last.
    int ModalFormCount() const { return int(m_modalForms.size()); }
    // Whether a form of the program is shown.
    bool AnyFormShown() const;
    TCustomForm* Forms(int Index) const;
    int DataModuleCount() const { return int(m_dataModules.size()); }
    TDataModule* DataModules(int Index) const;
    int Width() const;
    int Height() const;

    // The application-wide cursor: crDefault lets each control show its own; any other cursor
    // (crHourGlass during long work) shows over every window of the program. A modal window
    // lifts it while it is up, so dialogs and message boxes show their normal cursors.
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor Value);

    // Fires whenever another form becomes the active form.
    TNotifyEvent OnActiveFormChange;
    TNotifyEvent OnActiveControlChange;
    // Asked for every form about to close (Sender), after the form's own OnCloseQuery let it:
    // CanClose false keeps the form open.
    TCloseQueryEvent OnCloseQuery;

private:
    friend class TCustomForm;
    friend class TDataModule;
    friend class TControl;
    friend class TWinControl;

    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void AddDataModule(TDataModule* Module);
    void RemoveDataModule(TDataModule* Module);
    void SetActiveForm(TCustomForm* Form);
    // After a form hid: the most recently active visible form, or Preferred when it is still
    // shown.
    void ActivateNext(TCustomForm* Preferred);
    void FocusChanged(QWidget* Now);
    void ControlFocused(TWinControl* Control);
    void ControlDestroyed(TControl* Control);
    void ApplyCursor();
    // ShowModal's lifting of the cursor: a lifted cursor is kept but not shown.
    void LiftCursor(bool Lift);

    std::vector<TCustomForm*> m_forms;
    std::vector<TDataModule*> m_dataModules;
    std::vector<TCustomForm*> m_modalForms;
    TCustomForm* m_activeForm = nullptr;
    TWinControl* m_activeControl = nullptr;
    std::unique_ptr<QObject> m_connections;
    TCursor m_cursor = crDefault;
    int m_cursorLifted = 0;
    bool m_cursorShown = false;
};

// Receives a modal window, acts on it as a user would (sets its controls, presses its
// buttons) and returns the modal result, or mrNone to take the one the window has. A window
// left without a result counts as closed by its close box (mrCancel).
using TModalDriver = std::function<TModalResult(TCustomForm* Form)>;
using TExceptionEvent = Event<void(TObject* Sender, const Exception& E)>;

// The program. Creating it starts the application (Application and Screen are set);
// destroying it ends the program: its forms and data modules are destroyed first, then the
// units are finalised.
class TApplication : public TComponent
{
    VYN_CLASS(TApplication, TComponent)
public:
    TApplication();
    ~TApplication() override;

    // Runs the units' initialisations (once).
    void Initialize();
    // Creates a form or data module owned by the application; the first form becomes the main
    // form.
    template <class T> void CreateForm(T*& Reference)
    {
        static_assert(std::is_base_of_v<TComponent, T>);
        Reference = nullptr;
        Initialize();
        T* instance = new T(this);
        Reference = instance;
        FormCreated(instance);
    }
    TCustomForm* MainForm() const { return m_mainForm; }

    // Shows the main form and runs the Qt event loop until the main form closes or Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    void ProcessMessages();

    QString ExeName() const;
    QString Title() const;
    void SetTitle(const QString& Value) { m_title = Value; }
    bool ShowMainForm() const { return m_showMainForm; }
    void SetShowMainForm(bool Value) { m_showMainForm = Value; }

    // The application's handling of an exception that left an event handler: OnException when
    // assigned, otherwise ShowException. EAbort is silent.
    void HandleException(TObject* Sender, const std::exception& E);
    // Shows the error's message in a message box (through the modal entry point).
    void ShowException(const std::exception& E);
    TExceptionEvent OnException;

    // Idle turns: the library's work done while the user is not busy (reading again what
    // other users changed). A handler added here runs at each turn and returns true to be run
    // again even when nothing else happens (a poll), false to wait until a turn is asked for
    // (RequestIdleTurn: as soon as IdleInterval has passed since the last turn). Turns are at
    // least IdleInterval ms apart and run only while a form is shown (again when one is). A poll
    // rides on the event loop's own wake-ups (a caret's blink, a repaint): its turn runs when
    // the loop has handled its events and is about to wait. Only when the loop has not woken by
    // itself does a coarse timer wake it, 300 ms after a turn of its own and 600 ms after one
    // that rode along (the loop then wakes by itself, and usually does before). Nested event
    // loops (a modal window's) run turns too: a handler decides what it may do then.
    int AddIdleHandler(std::function<bool()> Handler);
    void RemoveIdleHandler(int Id);
    void RequestIdleTurn();
    static int IdleInterval() { return 250; }
    // The turns run so far.
    int IdleTurns() const { return m_idleTurns; }

    const TModalDriver& ModalDriver() const { return m_modalDriver; }
    void SetModalDriver(TModalDriver Driver) { m_modalDriver = std::move(Driver); }
    // Popup menus go to this driver instead of the user while one is installed.
    const TPopupDriver& PopupDriver() const { return m_popupDriver; }
    void SetPopupDriver(TPopupDriver Driver) { m_popupDriver = std::move(Driver); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TCustomForm;
    void FormCreated(TComponent* Instance);
    // A form was shown: turns wanted while none was resume.
    void FormShown();
    // Rode: the turn came with a wake-up of the loop's own, not of the idle timer.
    void RunIdleTurn(bool Rode);
    void StartIdleTimer(int Milliseconds);

    std::unique_ptr<TScreen> m_screen;
    TCustomForm* m_mainForm = nullptr;
    bool m_terminated = false;
    bool m_showMainForm = true;
    bool m_quitOnLastWindowClosed = true;
    QString m_title;
    TModalDriver m_modalDriver;
    TPopupDriver m_popupDriver;
    QEventLoop* m_runLoop = nullptr;

    struct TIdleHandler
    {
        int Id;
        std::function<bool()> Handler;
    };
    std::vector<TIdleHandler> m_idleHandlers;
    int m_nextIdleHandler = 0;
    std::unique_ptr<QTimer> m_idleTimer;
    QElapsedTimer m_lastIdleTurn;
    bool m_idleWaiting = false; // a turn wanted while no form was shown
    bool m_idlePolling = false; // a handler asked to be run again
    int m_idleTurns = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

// The program's own path (argument 0). Tests point it elsewhere with SetProgramPath; an empty
// path returns to the real one.
QString ProgramPath();
void SetProgramPath(const QString& Path);

} // namespace vyn
