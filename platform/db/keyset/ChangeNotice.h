#pragma once

// What every engine's change notices share: the notices a table collects until its dataset takes
// them, the text a server's trigger sends with each changed row, and the board through which
// cursors that share one connection tell each other of their writes (an engine does not report
// a connection's own commits back to it).

#include "platform/db/Driver.h"

#include <vector>

namespace vyn::keyset {

// The notices of one table, collected until taken. Keys are listed up to a bound; beyond it
// (a storm of changes) only the fact that something changed is kept.
class NoticeQueue
{
public:
    static constexpr int MaxKeys = 64;

    // A row changed; its key as text, or none when the notice did not name one.
    void Add(const QString& key);
    void AddUnknown();
    bool Pending() const { return m_notice.Changed; }
    TChangeNotice Take();

private:
    TChangeNotice m_notice;
    bool m_overflow = false;
};

// The text a server's trigger sends with a changed row: the operation ("INSERT", "UPDATE",
// "DELETE", "TRUNCATE"), then, after a blank, the row's key values as a JSON array. Read back
// into the operation and the key as text (values ", "-joined; empty when none was sent).
struct NoticePayload
{
    QString operation;
    QString key;
};
NoticePayload ParseNoticePayload(const QByteArray& payload);

// Why a query's result does not watch for changes: it is read once.
QString ResultNotWatched();

// Cursors of one connection that watch for changes. A cursor that committed a write tells the
// others of its connection (identified by any address that stands for it) directly.
class NoticeBoard
{
public:
    static void Join(const void* connection, NoticeQueue* queue);
    static void Leave(const void* connection, NoticeQueue* queue);
    // Adds the notice to every queue of the connection but the writer's own.
    static void Tell(const void* connection, const NoticeQueue* writer, const QString& key);
};

} // namespace vyn::keyset
