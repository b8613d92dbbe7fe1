// Automatic re-reading of datasets whose tables changed elsewhere; see AutoRefresh.h.

#include "platform/db/AutoRefresh.h"

#include "platform/db/DBTables.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace vyn {

Q_LOGGING_CATEGORY(VynAutoRefreshLog, "vyn.autorefresh", QtWarningMsg)

namespace {

// The shared state of automatic re-reading: the watch list, the count of living THold objects, the
// gates by id, the wakeup callback, and the socket and file watches that WatchSockets and
// WatchFiles rebuild from the watch list.
struct State
{
    std::vector<TCursorDataSet*> watchers;
    int holds = 0;
    std::map<int, std::function<bool()>> gates;
    int nextGate = 0;
    std::function<void()> wakeup;
    // One notifier per socket that notices arrive on.
    std::map<int, std::unique_ptr<QSocketNotifier>> sockets;
    // The files whose changes the file system reports, and those it does not take.
    std::unique_ptr<QFileSystemWatcher> files;
    QStringList unwatchedFiles;
};

State& The()
{
    static State state;
    return state;
}

bool IsWatching(TCursorDataSet* DataSet)
{
    const auto& w = The().watchers;
    return std::find(w.begin(), w.end(), DataSet) != w.end();
}

QString Describe(const TCursorDataSet* DataSet)
{
    QString what = DataSet->Name().isEmpty() ? DataSet->ClassName() : DataSet->Name();
    if (auto* table = dynamic_cast<const TTable*>(DataSet))
        what += QStringLiteral(" (table \"%1\" in \"%2\")")
                    .arg(table->TableName(), table->DatabaseName());
    return what;
}

} // namespace

TAutoRefresh::THold::THold()
{
    ++The().holds;
}

TAutoRefresh::THold::~THold()
{
    --The().holds;
}

bool TAutoRefresh::Held()
{
    return The().holds > 0;
}

int TAutoRefresh::AddGate(std::function<bool()> Gate)
{
    // Ids start at 1 and only grow, so a removed gate's id is not handed out again.
    const int id = ++The().nextGate;
    The().gates[id] = std::move(Gate);
    return id;
}

void TAutoRefresh::RemoveGate(int Id)
{
    The().gates.erase(Id);
}

void TAutoRefresh::SetWakeup(std::function<void()> Wakeup)
{
    The().wakeup = std::move(Wakeup);
}

void TAutoRefresh::Wake()
{
    if (The().wakeup)
        The().wakeup();
}

bool TAutoRefresh::Watching()
{
    return !The().watchers.empty();
}

bool TAutoRefresh::Polling()
{
    // A dataset must be asked each turn when it has no cursor, or its cursor has no change socket
    // and either names no change files or names one the file watcher did not take. Example: socket
    // -1 with files {"a.db"}, where "a.db" is in unwatchedFiles, gives true.
    for (TCursorDataSet* ds : The().watchers) {
        if (!ds->m_cursor)
            return true;
        if (ds->m_cursor->ChangeSocket() >= 0)
            continue;
        const QStringList files = ds->m_cursor->ChangeFiles();
        if (files.isEmpty() || std::any_of(files.begin(), files.end(), [](const QString& f) {
                return The().unwatchedFiles.contains(f);
            }))
            return true;
    }
    return false;
}

bool TAutoRefresh::Pending()
{
    return std::any_of(The().watchers.begin(), The().watchers.end(),
                       [](const TCursorDataSet* ds) { return ds->m_noticePending; });
}

void TAutoRefresh::Add(TCursorDataSet* DataSet)
{
    if (IsWatching(DataSet))
        return;
    // Notices a driver reads unasked call for a turn soon.
    static const bool arrivals = (SetChangeNoticeArrived([] { Wake(); }), true);
    (void)arrivals;
    // Duplicates are refused above, so each dataset appears in the list once. The change-notice
    // callback is registered only on the first Add, through the static's initialiser.
    The().watchers.push_back(DataSet);
    // Rebuilding the watches covers the new dataset's socket and files; Wake asks for a turn so
    // its first notices are taken soon.
    WatchSockets();
    Wake();
}

void TAutoRefresh::Remove(TCursorDataSet* DataSet)
{
    std::erase(The().watchers, DataSet);
    // A socket or file that no remaining dataset uses loses its watch here.
    WatchSockets();
}

// A notifier per socket; a socket that signalled is read at once (so it does not signal on)
// and listened to again after the next turn.
void TAutoRefresh::WatchSockets()
{
    State& s = The();
    // The map keeps each socket once, so datasets sharing a socket share one notifier.
    std::map<int, bool> wanted;
    for (TCursorDataSet* ds : s.watchers)
        if (ds->m_cursor)
            if (const int fd = ds->m_cursor->ChangeSocket(); fd >= 0)
                wanted[fd] = true;
    for (auto it = s.sockets.begin(); it != s.sockets.end();)
        it = wanted.count(it->first) ? std::next(it) : s.sockets.erase(it);
    // Without an application object neither new notifiers nor the file watcher are created.
    if (!QCoreApplication::instance())
        return;
    WatchFiles();
    for (const auto& [fd, yes] : wanted) {
        std::unique_ptr<QSocketNotifier>& n = s.sockets[fd];
        if (!n) {
            n = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
            // The handler captures the socket number, not the notifier, and looks it up again,
            // since the notifier may have been erased meanwhile.
            QObject::connect(n.get(), &QSocketNotifier::activated, n.get(), [socket = fd] {
                State& st = The();
                if (auto it = st.sockets.find(socket); it != st.sockets.end())
                    it->second->setEnabled(false);
                // A copy is walked because reading notices may change the watch list; IsWatching
                // skips datasets removed meanwhile.
                for (TCursorDataSet* ds : std::vector<TCursorDataSet*>(st.watchers)) {
                    if (!IsWatching(ds) || !ds->m_cursor || ds->m_cursor->ChangeSocket() != socket)
                        continue;
                    try {
                        ds->m_noticePending |= ds->m_cursor->TakeChanges().Changed;
                    } catch (const std::exception&) {
                        // A failed read still marks the dataset pending, so Check tries it again
                        // and logs the error there.
                        ds->m_noticePending = true;
                    }
                }
                Wake();
            });
        }
        // Each rebuild enables every wanted notifier again, including those disabled when they
        // signalled.
        n->setEnabled(true);
    }
}

// A file the file system reports a change of wakes a turn, which asks its tables whether a
// commit changed them.
void TAutoRefresh::WatchFiles()
{
    State& s = The();
    QStringList wanted;
    for (TCursorDataSet* ds : s.watchers)
        if (ds->m_cursor)
            for (const QString& f : ds->m_cursor->ChangeFiles())
                if (!wanted.contains(f))
                    wanted << f;
    // With no files the watcher is destroyed and the unwatched list cleared, so Polling goes by
    // sockets alone.
    if (wanted.isEmpty()) {
        s.files.reset();
        s.unwatchedFiles.clear();
        return;
    }
    if (!s.files) {
        s.files = std::make_unique<QFileSystemWatcher>();
        QObject::connect(s.files.get(), &QFileSystemWatcher::fileChanged, s.files.get(),
                         [] { Wake(); });
    }
    const QStringList watched = s.files->files();
    for (const QString& f : watched)
        if (!wanted.contains(f))
            s.files->removePath(f);
    s.unwatchedFiles.clear();
    // A file is left unwatched when it does not exist or the watcher refuses it; files already
    // watched are not added again. Polling then asks its datasets each turn.
    for (const QString& f : wanted)
        if (!watched.contains(f) && (!QFileInfo::exists(f) || !s.files->addPath(f)))
            s.unwatchedFiles << f;
}

int TAutoRefresh::Check()
{
    State& s = The();
    int reread = 0;
    const auto mayReread = [&s](TCursorDataSet* ds) {
        // Every condition is checked per dataset, so a gate that turns false halfway through the
        // loop stops the remaining re-reads.
        if (ds->State() != dsBrowse || ds->ControlsDisabled() || s.holds > 0)
            return false;
        for (const auto& [id, gate] : s.gates)
            if (!gate())
                return false;
        return true;
    };
    // A copy is walked because a re-read may run handlers that close or remove datasets.
    for (TCursorDataSet* ds : std::vector<TCursorDataSet*>(s.watchers)) {
        // A handler run by an earlier re-read may have closed this one.
        if (!IsWatching(ds) || !ds->m_cursor)
            continue;
        try {
            // The |= keeps an earlier notice even when this read finds none; a failed read only
            // logs and leaves the flag as it was.
            ds->m_noticePending |= ds->m_cursor->TakeChanges().Changed;
        } catch (const std::exception& e) {
            qCWarning(VynAutoRefreshLog).noquote()
                << QStringLiteral("%1: change notices not read: %2")
                       .arg(Describe(ds), QString::fromUtf8(e.what()));
        }
        if (!ds->m_noticePending || !mayReread(ds))
            continue;
        // The flag is cleared before re-reading, so a failed re-read is logged and waits for a new
        // notice instead of being retried each turn.
        ds->m_noticePending = false;
        try {
            if (ds->RereadWindow())
                ++reread;
        } catch (const std::exception& e) {
            qCWarning(VynAutoRefreshLog).noquote()
                << QStringLiteral("%1: not read again: %2")
                       .arg(Describe(ds), QString::fromUtf8(e.what()));
        }
    }
    // Re-enables the notifiers disabled by socket signals and follows cursors that handlers opened
    // or closed.
    WatchSockets();
    return reread;
}

} // namespace vyn
