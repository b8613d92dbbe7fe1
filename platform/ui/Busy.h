#pragma once

// Long work on the GUI thread that stays usable: a small progress indication that never takes
// the activation, and a turn of the event loop that lets windows paint and hears Escape while
// every other input is refused.

#include <QString>
#include <memory>

class QWidget;
class QProgressBar;

namespace vyn {

// A small frameless window over the active form, showing "done / total" in a bar. It never
// activates and never takes the focus.
class TProgressIndicator
{
public:
    TProgressIndicator();
    ~TProgressIndicator();
    TProgressIndicator(const TProgressIndicator&) = delete;
    TProgressIndicator& operator=(const TProgressIndicator&) = delete;

    // Shows the window (once) and paints the new figures at once.
    void Show(int Done, int Total);
    void Hide();
    bool Visible() const;
    int Done() const;
    int Total() const;
    QWidget* Window() const;

private:
    std::unique_ptr<QWidget> m_window;
    QProgressBar* m_bar = nullptr;
};

// Runs what is pending in the event loop with input held back: windows paint; Escape pressed
// anywhere is taken and reported (true); every other key, mouse, wheel and close request is
// dropped; posted messages wait (THoldPostedMessages) until the caller's hold ends.
bool ProcessPaintAndEscape();

} // namespace vyn
