// What every engine's change notices share; see ChangeNotice.h.

#include "platform/db/keyset/ChangeNotice.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <map>

namespace vyn::keyset {

// Keeps each table's pending change notice in a NoticeQueue, and keeps a board (a function-local
// static map from a connection's address to its joined queues) through which Tell passes a
// writer's commit to every other queue of that connection. Take hands the notice over and starts
// afresh, and a queue goes on being reached by Tell until it Leaves.
void NoticeQueue::Add(const QString& key)
{
    // A notice that names no row could mean any row, so only the fact of a change is kept.
    if (key.isEmpty()) {
        AddUnknown();
        return;
    }
    m_notice.Changed = true;
    // After an overflow the keys stay dropped until Take, and a repeated key is listed once.
    if (m_overflow || m_notice.Keys.contains(key))
        return;
    // A 65th distinct key overflows and clears the list rather than keeping a partial one.
    if (m_notice.Keys.size() >= MaxKeys) {
        m_overflow = true;
        m_notice.Keys.clear();
        return;
    }
    m_notice.Keys << key;
}

void NoticeQueue::AddUnknown()
{
    m_notice.Changed = true;
    m_overflow = true;
    m_notice.Keys.clear();
}

TChangeNotice NoticeQueue::Take()
{
    TChangeNotice taken = std::move(m_notice);
    m_notice = TChangeNotice();
    m_overflow = false;
    return taken;
}

NoticePayload ParseNoticePayload(const QByteArray& payload)
{
    NoticePayload out;
    // Example: UPDATE [42,"x"] gives operation UPDATE and key "42, x"; a payload with no blank is
    // all operation.
    const int blank = int(payload.indexOf(' '));
    out.operation = QString::fromUtf8(blank < 0 ? payload : payload.left(blank));
    if (blank < 0)
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(payload.mid(blank + 1));
    QStringList values;
    // A JSON null adds an empty item, so [null,3] gives ", 3"; text that is not an array gives an
    // empty key.
    for (const QJsonValue& v : doc.array())
        values << (v.isNull() ? QString() : v.isString() ? v.toString() : v.toVariant().toString());
    out.key = values.join(QStringLiteral(", "));
    return out;
}

QString ResultNotWatched()
{
    return QCoreApplication::translate(
        "vyn::DB", "a query's result is read once; run it again to see changes");
}

namespace {

std::map<const void*, std::vector<NoticeQueue*>>& Board()
{
    static std::map<const void*, std::vector<NoticeQueue*>> board;
    return board;
}

} // namespace

void NoticeBoard::Join(const void* connection, NoticeQueue* queue)
{
    std::vector<NoticeQueue*>& queues = Board()[connection];
    if (std::find(queues.begin(), queues.end(), queue) == queues.end())
        queues.push_back(queue);
}

void NoticeBoard::Leave(const void* connection, NoticeQueue* queue)
{
    auto it = Board().find(connection);
    if (it == Board().end())
        return;
    std::erase(it->second, queue);
    if (it->second.empty())
        Board().erase(it);
}

void NoticeBoard::Tell(const void* connection, const NoticeQueue* writer, const QString& key)
{
    auto it = Board().find(connection);
    if (it == Board().end())
        return;
    for (NoticeQueue* q : it->second)
        if (q != writer)
            q->Add(key);
}

} // namespace vyn::keyset
