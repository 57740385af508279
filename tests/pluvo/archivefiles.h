#pragma once
// Files for the archive tests: read whole, written with a date the archive keeps exactly,
// random content from a seed.

#include "UBackPro.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

namespace kqz::test {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file with an even-second modification time (the archive keeps two-second precision).
inline void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified = QDateTime(QDate(2013, 3, 5), QTime(10, 20, 30)))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.flush();
    f.setFileTime(modified, QFileDevice::FileModificationTime);
    f.close();
}

inline QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

// The disk archive A121326 of the include lines, written into dir, for comparing with what
// another medium holds; the archive marks of the files are kept.
inline QByteArray diskArchive(const QStringList &include, TCompressData compression, const QString &dir)
{
    TUBackPro d;
    d.RunInBackground = false;
    d.VerifyDuringBackup = false;
    d.KeepArchiveFlags = true;
    d.RecurseSubDir = true;
    d.CompressData = compression;
    d.IncludeNames = include;
    d.BackupDestination = dir;
    d.ArchiveBaseName = QStringLiteral("A121326");
    if (d.Backup() != 0)
        return {};
    return readAll(dir + QStringLiteral("/A121326"));
}

} // namespace kqz::test
