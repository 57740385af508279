// Repairs a database of about 200 MB with one damaged table page and one damaged index page,
// table by table as Tavra does, and compares it with the sqlite3 shell's ".recover" piped into
// a new database (the shell's way to the same result) on a copy of the same damaged file.
// Each figure is the best of a few runs, since other work on the machine only ever slows a run.
//   bench_tavra [work directory] [megabytes] [runs] [sqlite3 shell]
// The comparison needs an sqlite3 shell whose ".recover" works: one built with the sqlite_dbpage
// table. Debian 12's shell (package "sqlite3") lacks it; the benchmark says so and then only
// reports its own figure.

#include "TextCollations.h"
#include "database.h"
#include "tablerepair.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

using namespace kqz;

namespace {

// Two tables with an index each, filled in SQL; rows of about 450 bytes.
void makeDatabase(const QString &dir, int megabytes)
{
    QSqlDatabase db = openDatabase(QStringLiteral("bench"), dir);
    execSql(db, QStringLiteral("CREATE TABLE Osebe (ID REAL NOT NULL PRIMARY KEY, Ime TEXT, Opis TEXT)"));
    execSql(db, QStringLiteral("CREATE INDEX Osebe_Ime ON Osebe (Ime)"));
    execSql(db, QStringLiteral("CREATE TABLE Dohodki (ID REAL NOT NULL PRIMARY KEY, ID_Osebe REAL, Znesek REAL, Opomba TEXT)"));
    execSql(db, QStringLiteral("CREATE INDEX Dohodki_Osebe ON Dohodki (ID_Osebe)"));
    const qint64 rows = qint64(megabytes) * 1024 * 1024 / 620;
    execSql(db, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                               "INSERT INTO Osebe SELECT x, 'Novak ' || x, hex(randomblob(100)) FROM c").arg(rows));
    execSql(db, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                               "INSERT INTO Dohodki SELECT x, x % 1000, x * 1.5, 'Obresti za leto 2013' FROM c").arg(rows));
    db = QSqlDatabase();
    closeDatabase(QStringLiteral("bench"));
}

int leafPage(const QString &dir, const QString &name, double at)
{
    QSqlDatabase db = openDatabase(QStringLiteral("bench"), dir);
    QList<int> pages;
    {
        QSqlQuery q = execSql(db, QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"), {name});
        while (q.next())
            pages << q.value(0).toInt();
    }
    db = QSqlDatabase();
    closeDatabase(QStringLiteral("bench"));
    return pages.at(int(pages.size() * at));
}

void damage(const QString &file, int page)
{
    QFile f(file);
    if (f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * 4096))
        f.write(QByteArray(4096, char(0xA5)));
}

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temp;
    const QString work = args.size() > 1 ? args.at(1) : temp.path();
    const int megabytes = args.size() > 2 ? args.at(2).toInt() : 200;
    const int runs = args.size() > 3 ? args.at(3).toInt() : 3;
    installTextCollations();

    const QString original = work + QStringLiteral("/original");
    QDir(original).removeRecursively();
    QDir().mkpath(original);
    makeDatabase(original, megabytes);
    const QString damagedFile = original + QStringLiteral("/") + databaseFileName();
    damage(damagedFile, leafPage(original, QStringLiteral("Osebe"), 0.5));
    damage(damagedFile, leafPage(original, QStringLiteral("Dohodki_Osebe"), 0.3));
    std::printf("database: %.1f MB, one table page and one index page damaged\n", double(QFileInfo(damagedFile).size()) / 1048576.0);

    QString sqlite3 = args.size() > 4 ? args.at(4) : QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QString why;
    if (sqlite3.isEmpty()) {
        why = QStringLiteral("no sqlite3 shell found: install the Debian package \"sqlite3\", or name a shell");
    } else {
        QProcess probe;
        probe.start(sqlite3, {QStringLiteral(":memory:"), QStringLiteral("SELECT count(*) FROM sqlite_dbpage")});
        probe.waitForFinished(-1);
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            why = QStringLiteral("the sqlite3 shell %1 cannot .recover (built without the sqlite_dbpage table, as Debian 12's is)").arg(sqlite3);
            sqlite3.clear();
        }
    }
    qint64 recoveredRows = 0;
    double best = 1e9, bestRecover = 1e9, bestRecoverOnly = 1e9;
    qint64 keptRows = 0;
    for (int run = 0; run < runs; ++run) {
        const QString dir = work + QStringLiteral("/run");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QFile::copy(damagedFile, dir + QStringLiteral("/") + databaseFileName());
        QElapsedTimer t;
        t.start();
        {
            TableRepair repair(dir);
            for (const QString &table : repair.tables()) {
                repair.repair(table);
                repair.openAndClose(table);
            }
        }
        best = std::min(best, seconds(t));
        QSqlDatabase db = openDatabase(QStringLiteral("count"), dir);
        keptRows = selectValue(db, QStringLiteral("SELECT count(*) FROM Osebe")).toLongLong();
        db = QSqlDatabase();
        closeDatabase(QStringLiteral("count"));

        if (sqlite3.isEmpty())
            continue;
        const QString out = work + QStringLiteral("/recovered.db");
        QFile::remove(out);
        QProcess recover, load;
        recover.setStandardOutputProcess(&load);
        t.start();
        recover.start(sqlite3, {damagedFile, QStringLiteral(".recover")});
        load.start(sqlite3, {out});
        recover.waitForFinished(-1);
        load.waitForFinished(-1);
        bestRecover = std::min(bestRecover, seconds(t));
        QSqlDatabase r = openDatabaseFile(QStringLiteral("recovered"), out);
        recoveredRows = selectValue(r, QStringLiteral("SELECT count(*) FROM Osebe")).toLongLong();
        r = QSqlDatabase();
        closeDatabase(QStringLiteral("recovered"));
        QProcess only;
        only.setStandardOutputFile(QProcess::nullDevice());
        t.start();
        only.start(sqlite3, {damagedFile, QStringLiteral(".recover")});
        only.waitForFinished(-1);
        bestRecoverOnly = std::min(bestRecoverOnly, seconds(t));
    }
    std::printf("table repair (check, index rebuild, salvage, swap): %.2f s, %lld rows of Osebe kept\n", best, keptRows);
    if (sqlite3.isEmpty()) {
        std::printf("no comparison: %s\n", qPrintable(why));
        return 0;
    }
    std::printf("sqlite3 .recover | sqlite3 new.db: %.2f s (ratio %.2f), %lld rows of Osebe kept\n", bestRecover, best / bestRecover, recoveredRows);
    std::printf("sqlite3 .recover to /dev/null:     %.2f s (ratio %.2f)\n", bestRecoverOnly, best / bestRecoverOnly);
    return 0;
}
