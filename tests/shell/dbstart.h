#pragma once
// What the tests of the database step of start-up share: a test home whose main data module goes
// before its directory, the first line of the second program (dbstart_helper), and a picture of
// a directory's files to tell whether anything was written.

#include "D022Osnova.h"
#include "U022Baze.h"
#include "database.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

namespace kqz::test {

struct DataEnvironment : TestEnvironment {
    ~DataEnvironment() { delete DM022Osnova; }
};

inline QString helperLine(QProcess &p)
{
    if (!p.waitForReadyRead(30000))
        return QStringLiteral("<no output>");
    return QString::fromUtf8(p.readLine()).trimmed();
}

// What the directory holds, byte for byte, with its times; the lock file only when asked.
inline QMap<QString, QString> snapshot(const QString &dir, bool withLock = true)
{
    QMap<QString, QString> out;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!withLock && fi.fileName() == DataDirectoryLock::lockFileName())
            continue;
        QFile f(fi.filePath());
        f.open(QIODevice::ReadOnly);
        out.insert(fi.fileName(), QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()) +
                                      QLatin1Char(' ') + QString::number(fi.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

// Persons with long names in the register of the program's open database, so that it spreads
// over many pages.
inline void addPersons(int count)
{
    QSqlDatabase db = openConnection(ImeBaze);
    // in memory until the commit: a spilled cache would sync the journal again and again
    execSql(db, QStringLiteral("PRAGMA cache_size = -400000"));
    execSql(db, QStringLiteral("PRAGMA temp_store = MEMORY"));
    Transaction t(db);
    execSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO posebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) "
                               "SELECT i, 'Oseba številka ' || i || ' z dolgim imenom, da zasede več strani', 'Kraj', '12345678', 'Z' FROM n"),
            {count});
    t.commit();
    execSql(db, QStringLiteral("PRAGMA cache_size = -2000"));
    execSql(db, QStringLiteral("PRAGMA temp_store = DEFAULT"));
}

// What the start said: its message and details, both empty when the register opened.
struct StartOutcome {
    QString text;
    QString details;
};

inline StartOutcome startOutcome(const QString &dir)
{
    try {
        StartDatabase(dir);
    } catch (const Error &e) {
        return {e.message(), e.details()};
    }
    return {};
}

} // namespace kqz::test
