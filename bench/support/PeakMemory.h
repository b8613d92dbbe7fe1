#pragma once

// The process's peak resident memory. It only grows within a process, so each measured size
// runs in a child process of its own.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace vyn::bench {

// Peak resident set size of this process, in KB (0 where /proc is not readable).
inline long PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The peak of a child run of this benchmark program: it is started with "--child-walk <rows>"
// (and the kind of walk, when a program has several), does the walk and prints PeakKb().
inline long ChildPeakKb(int Rows, const QString& Kind = QString())
{
    QProcess child;
    QStringList args{QStringLiteral("--child-walk"), QString::number(Rows)};
    if (!Kind.isEmpty())
        args << Kind;
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace vyn::bench
