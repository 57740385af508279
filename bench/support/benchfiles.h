#pragma once
// What every benchmark reports beside its figures, and the copies of a database it starts from.

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace kqz::bench {

// The machine's load average over 1, 5 and 15 minutes, as the figures are read against it.
inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}

// A database file copied over `to`, with no journal of an earlier run left beside it.
inline void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        std::exit(1);
    }
}

} // namespace kqz::bench
