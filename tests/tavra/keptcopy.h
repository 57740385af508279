#pragma once
// A repair never writes the file it was given: the copy it keeps of a damaged database is that
// file byte for byte, and a database it did not rebuild is left as it was.

#include "database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace kqz::test {

inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// The hash of the directory's database: taken just before the repair, after the damage.
inline QByteArray databaseHash(const QString &dir) { return fileHash(QDir(dir).filePath(databaseFileName())); }

// What is wrong with the copy a repair kept of the directory's database, given the hash of the
// file it was given; empty when there is exactly one kept copy and it is that file. With
// `rebuilt` false the database must instead be untouched and no copy kept.
inline QString keptCopyMismatch(const QString &dir, const QByteArray &given, bool rebuilt = true)
{
    // A kept copy is a file of its own: a link at such a name is none.
    QStringList kept = QDir(dir).entryList({databaseFileName() + QStringLiteral(".pred-obnovo-*")}, QDir::Files | QDir::NoSymLinks);
    // The logs the damaged file had go with it.
    kept.removeIf([](const QString &name) {
        return name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
    });
    if (!rebuilt) {
        if (!kept.isEmpty())
            return QStringLiteral("a copy was kept of a database that was not rebuilt: ") + kept.join(QStringLiteral(", "));
        return databaseHash(dir) == given ? QString() : QStringLiteral("the database was written");
    }
    if (kept.size() != 1)
        return QStringLiteral("%1 kept copies in %2").arg(kept.size()).arg(dir);
    if (fileHash(QDir(dir).filePath(kept.first())) != given)
        return QStringLiteral("the kept copy %1 is not the file the repair was given").arg(kept.first());
    return QString();
}

} // namespace kqz::test

#define KQZ_VERIFY_KEPT_COPY(dir, given, ...)                                                                                     \
    do {                                                                                                                          \
        const QString kqzKeptCopyWrong = kqz::test::keptCopyMismatch((dir), (given) __VA_OPT__(, ) __VA_ARGS__);                      \
        QVERIFY2(kqzKeptCopyWrong.isEmpty(), qPrintable(kqzKeptCopyWrong));                                                       \
    } while (false)
