#pragma once

// Automatic re-reading of the datasets whose tables other users change (a dataset's
// AutoRefresh): the open datasets that watch their tables' change notices, what holds their
// re-reading back, and the check that the application's idle turns run.

#include <QLoggingCategory>
#include <functional>

namespace vyn {

class TCursorDataSet;

// The log of automatic re-reading, category "vyn.autorefresh": a dataset whose table cannot
// tell of changes (auto-refresh is off for it), and a re-read that failed. Warnings are on by
// default; QT_LOGGING_RULES="vyn.autorefresh.warning=false" silences them.
Q_DECLARE_LOGGING_CATEGORY(VynAutoRefreshLog)

class TAutoRefresh
{
public:
    // Takes the notices of every watching dataset and re-reads those whose tables changed and
    // that may be re-read now (TDataSet::RereadWindow), each at most once; the others keep
    // their notices for a later turn. The number of datasets re-read. A dataset may be re-read
    // in browse state with its controls enabled, while nothing holds re-reading back and every
    // gate lets it.
    static int Check();
    // Whether an open dataset watches (idle turns are wanted), and whether one of them must
    // be asked at each turn (its notices arrive on no socket, and no file the file system
    // reports changes of tells of them).
    static bool Watching();
    static bool Polling();
    // Whether a watching dataset holds a notice it could not be re-read for yet.
    static bool Pending();

    // Holds automatic re-reading back while it lives: the library's walks through records,
    // its clones and refreshes. Notices wait for a turn after it.
    class THold
    {
    public:
        THold();
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;
    };
    static bool Held();

    // A condition of the layers above (no modal window open, no library message on screen):
    // every gate must return true for a re-read. Returns an id for RemoveGate.
    static int AddGate(std::function<bool()> Gate);
    static void RemoveGate(int Id);

    // Called when a dataset starts watching or a notice arrives unasked (a socket, a
    // statement's result): the application's next idle turn should come soon.
    static void SetWakeup(std::function<void()> Wakeup);

private:
    friend class TCursorDataSet;
    static void Add(TCursorDataSet* DataSet);
    static void Remove(TCursorDataSet* DataSet);
    static void WatchSockets();
    static void WatchFiles();
    static void Wake();
};

} // namespace vyn
