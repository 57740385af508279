#pragma once
// Memory figures of the running benchmark process, where the system tells them.

#include <QByteArray>
#include <QFile>

namespace kqz::bench {

// A value in KiB of /proc/self/status ("VmHWM:" the peak resident memory, "VmRSS:" the
// current), or -1 where there is none.
inline qint64 statusValue(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace kqz::bench
