/*
 * Replaces Qt's message handler while a LogCapture lives, keeping each message's type, category
 * and text. Captures nest: the constructor remembers the capture and handler that were current,
 * and the destructor puts both back. Captures must therefore end in the reverse order they began,
 * and a message reaches only the innermost one.
 */
#pragma once

// Collects what Qt's log receives while it lives, in place of the terminal.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace vyn::test {

class LogCapture
{
public:
    struct Entry
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogCapture() : m_outer(Current())
    {
        Current() = this;
        m_previous = qInstallMessageHandler(&Receive);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        Current() = m_outer;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& Entries() const { return m_entries; }
    // The texts of one category's messages of the given type.
    QStringList Texts(const QString& Category, QtMsgType Type = QtWarningMsg) const
    {
        QStringList out;
        for (const Entry& e : m_entries)
            if (e.category == Category && e.type == Type)
                out << e.text;
        return out;
    }

private:
    static LogCapture*& Current()
    {
        static LogCapture* current = nullptr;
        return current;
    }
    static void Receive(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
    {
        // A message whose context has no category is stored with an empty category.
        Current()->m_entries.push_back(
            {Type, QString::fromLatin1(Context.category ? Context.category : ""), Text});
    }

    LogCapture* m_outer;
    QtMessageHandler m_previous = nullptr;
    std::vector<Entry> m_entries;
};

} // namespace vyn::test
