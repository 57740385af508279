// Repairs a database of about 200 MB with one damaged table page and one damaged index page,
// table by table as Tavra does, and compares it with the sqlite3 shell's ".recover" piped into
// a new database (the shell's way to the same result) on a copy of the same damaged file.
// Each time is the best of a few runs, since other work on the machine only ever slows a run;
// the sides run in rounds, each round starting with another, and each ratio is the median of
// the rounds' ratios.
//   bench_tavra [work directory] [megabytes] [runs] [sqlite3 shell]
//
// Then the damage a failing disk or a cut copy leaves in the program's own database (per 120 000
// income rows 30 000 persons and 30 000 capital-gains rows: about 64 MB; 370 000 make about
// 200 MB), each repaired as Tavra repairs it, in a process of its own; for each the rows kept
// against the rows that sat on intact leaf pages (the floor every repair must reach), whether
// every kept row equals its original, whether the program's start check passes afterwards, the
// time and the repair's peak memory (VmHWM) against the file's size.
//   bench_tavra --damage [work directory] [income rows, comma-separated: 120000,370000]
//                        [sqlite3 shell] [rounds: 1]
// With a shell that can ".recover", each damaged file is also recovered by it into a new file
// ("-readonly damaged .recover | new.db", the engine's own way to the same end), in rounds with
// the repair: its time, the larger of the two shells' peak memory, the rows it put in the filled
// tables, and the repair's time against it (the median of the rounds' ratios; the goal, at most
// 2, is judged on the zeroed leaf page of the income table). The program's tables name its
// collations SL and SL_CI: the shells load stand-ins for them from sl_collations.so beside the
// benchmark, or the module KQZ_SQLITE_COLLATIONS names (without, the new file takes no row).
//
// Then the shape whose work grew with the square of the file: every row of a table runs
// through one and the same chain of overflow pages, half the file long. Repaired as Tavra
// repairs it at 4, 16 and 64 MB: time, peak memory and the size of the rebuilt file; the time
// may grow at most about 2.5 times per doubling of the file.
//   bench_tavra --shared [work directory] [megabytes, comma-separated: 4,16,64]
// The comparison needs an sqlite3 shell whose ".recover" works: one built with the sqlite_dbpage
// table. Debian 12's shell (package "sqlite3") lacks it; the benchmark says so and then only
// reports its own figure.

#include "TextCollations.h"
#include "U022Katalog.h"
#include "database.h"
#include "benchmemory.h"
#include "pagebytes.h"
#include "pairedratio.h"
#include "F015TVRA.h"
#include "tables.h"
#include "tavrarepair.h"

#include "cataloguetables.h"
#include <QCoreApplication>
#include <QDate>
#include <QSqlRecord>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace kqz;
using kqz::bench::PairedRatio;
using kqz::bench::PerRound;
using kqz::bench::repairAsTavra;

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

// The rows of Osebe on a connection just opened, which is closed then.
qint64 osebeRows(QSqlDatabase db)
{
    const QString connection = db.connectionName();
    const qint64 rows = selectValue(db, QStringLiteral("SELECT count(*) FROM Osebe")).toLongLong();
    db = QSqlDatabase();
    closeDatabase(connection);
    return rows;
}


// ---------------------------------------------------------------------------------------------
// Damage to the program's own database

struct Filled {
    QString table;
    int rows;
};

void makeProgramDatabase(const QString &dir, const QList<Filled> &filled)
{
    QSqlDatabase db = openDatabaseFile(QStringLiteral("program"), QDir(dir).filePath(databaseFileName()));
    execSql(db, QStringLiteral("PRAGMA cache_size = -262144"));
    {
        Transaction t(db);
        kqz::test::createCatalogueTables(db);
        // The rows are made by the engine itself, in one statement a table; the triggers of the
        // filled tables are made after them, which they need not see.
        QStringList names, triggers;
        for (const Filled &f : filled) {
            QSqlQuery q = execSql(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE"), {f.table});
            while (q.next()) {
                names << q.value(0).toString();
                triggers << q.value(1).toString();
            }
        }
        for (const QString &n : std::as_const(names))
            execSql(db, QStringLiteral("DROP TRIGGER ") + quoteIdentifier(n));
        for (const Filled &f : filled) {
            const TableDef &def = FindCatalogueTable(f.table)->definition;
            QStringList columns, values;
            int k = 0;
            for (const FieldDef &field : def.fields) {
                ++k;
                columns << quoteIdentifier(field.name);
                switch (field.type) {
                case FieldType::Float: values << (k == 1 ? QStringLiteral("x * 1.0") : QStringLiteral("x * 10.25 + %1").arg(k)); break;
                case FieldType::Integer: values << QStringLiteral("x % 1000 + %1").arg(k); break;
                case FieldType::Date: values << QStringLiteral("date('2013-01-01', '+' || (x % 365) || ' days')"); break;
                case FieldType::String:
                    values << QStringLiteral("substr('Šč' || x || '-' || '%1', 1, %2)").arg(QString(field.size, QChar(u'a' + k % 26))).arg(field.size);
                    break;
                default: values << QStringLiteral("NULL"); break;
                }
            }
            execSql(db, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) INSERT INTO %2 (%3) SELECT %4 FROM c")
                            .arg(f.rows)
                            .arg(quoteIdentifier(def.name), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        }
        for (const QString &sql : std::as_const(triggers))
            execSql(db, sql);
        t.commit();
    }
    db = QSqlDatabase();
    closeDatabase(QStringLiteral("program"));
}

QSet<QString> rowsOf(const QString &dir, const QString &table)
{
    QSet<QString> out;
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("rows"), QDir(dir).filePath(databaseFileName()));
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT rowid, * FROM ") + quoteIdentifier(table))) {
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < q.record().count(); ++i)
                    v << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                out.insert(v.join(QLatin1Char('|')));
            }
        }
    }
    closeDatabase(QStringLiteral("rows"));
    return out;
}

QList<QPair<int, int>> pagesOf(const QString &dir, const QString &name, const QString &type)
{
    QList<QPair<int, int>> out;
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("pages"), QDir(dir).filePath(databaseFileName()));
        QSqlQuery q = execSql(db, QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY path"), {name, type});
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toInt()});
    }
    closeDatabase(QStringLiteral("pages"));
    return out;
}

void writeAt(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    if (f.open(QIODevice::ReadWrite) && f.seek(offset))
        f.write(bytes);
}

// The highest memory the process has held so far, in bytes.
qint64 peakMemory()
{
    const qint64 kib = bench::statusValue("VmHWM:");
    return kib < 0 ? -1 : kib * 1024;
}

struct Run {
    double seconds = -1;
    qint64 peak = -1;   // bytes
    qint64 before = -1; // the process's memory before the repair began
    QString failure;
};

// Repairs the directory in a process of its own, so that its peak memory is the repair's.
Run repairInProcess(const QString &dir)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--repair"), dir});
    child.waitForFinished(-1);
    Run run;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split('\n').constLast().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || words.size() < 3) {
        run.failure = QStringLiteral("the repair process failed");
        return run;
    }
    run.seconds = words.at(0).toDouble();
    run.before = words.at(1).toLongLong();
    run.peak = words.at(2).toLongLong();
    if (words.size() > 3)
        run.failure = QString::fromUtf8(words.mid(3).join(' '));
    return run;
}

int repairChild(const QString &dir)
{
    const qint64 before = peakMemory();
    QElapsedTimer t;
    t.start();
    QString failure;
    try {
        repairAsTavra(dir);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what()).simplified();
    }
    std::printf("%.3f %lld %lld %s\n", seconds(t), before, peakMemory(), qPrintable(failure));
    return 0;
}

double megabytes(qint64 bytes) { return double(bytes) / 1048576.0; }

// The single number a query answers on the file, opened read-only; `otherwise` when it answers
// none.
qint64 countOf(const QString &file, const char *sql, qint64 otherwise)
{
    qint64 n = otherwise;
    sqlite3 *db = nullptr;
    sqlite3_stmt *q = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return n;
}

// The sqlite3 shell named (or the one on the path) when its ".recover" works; else empty, with
// the reason.
QString recoverShell(const QString &named, QString *why)
{
    const QString shell = named.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("sqlite3")) : named;
    if (shell.isEmpty()) {
        *why = QStringLiteral("no sqlite3 shell found: install the Debian package \"sqlite3\", or name a shell");
        return QString();
    }
    QProcess probe;
    probe.start(shell, {QStringLiteral(":memory:"), QStringLiteral("SELECT count(*) FROM sqlite_dbpage")});
    probe.waitForFinished(-1);
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        *why = QStringLiteral("the sqlite3 shell %1 cannot .recover (built without the sqlite_dbpage table, as Debian 12's is)").arg(shell);
        return QString();
    }
    return shell;
}

// The shell's ".recover" of `file` piped into a new file `out`, in a process of its own, so that
// the peak memory of its children is the shells'.
Run recoverInProcess(const QString &shell, const QString &file, const QString &out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--recover"), shell, file, out});
    child.waitForFinished(-1);
    Run run;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split('\n').constLast().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || words.size() < 2) {
        run.failure = QStringLiteral("the recover process failed");
        return run;
    }
    run.seconds = words.at(0).toDouble();
    run.peak = words.at(1).toLongLong();
    return run;
}

int recoverChild(const QString &shell, const QString &file, const QString &out)
{
    QFile::remove(out);
    QProcess recover, load;
    recover.setStandardOutputProcess(&load);
    recover.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    // The program's tables name its collations, which a stock shell lacks: an extension that
    // gives it stand-ins is loaded into both shells when the environment names one.
    QString path = qEnvironmentVariable("KQZ_SQLITE_COLLATIONS");
    if (path.isEmpty())
        path = QCoreApplication::applicationDirPath() + QStringLiteral("/sl_collations.so");
    QStringList extension;
    if (QFileInfo::exists(path))
        extension = {QStringLiteral("-cmd"), QStringLiteral(".load ") + path};
    recover.start(shell, extension + QStringList{QStringLiteral("-readonly"), file, QStringLiteral(".recover")});
    load.start(shell, extension + QStringList{out});
    recover.waitForFinished(-1);
    load.waitForFinished(-1);
    const double elapsed = seconds(t);
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%.3f %lld\n", elapsed, qint64(usage.ru_maxrss) * 1024);
    return 0;
}

bool damageCasesOfSize(const QString &work, int income, const QString &shell, int rounds);

int damageCases(const QStringList &args)
{
    QTemporaryDir temp;
    const QString work = args.size() > 2 ? args.at(2) : temp.path();
    const QStringList sizes = (args.size() > 3 ? args.at(3) : QStringLiteral("120000,370000")).split(QLatin1Char(','));
    QString why;
    const QString shell = recoverShell(args.size() > 4 ? args.at(4) : QString(), &why);
    const int rounds = std::max(1, args.size() > 5 ? args.at(5).toInt() : 1);
    if (shell.isEmpty())
        std::printf("no comparison with .recover: %s\n", qPrintable(why));
    bool met = true;
    for (const QString &size : sizes)
        met = damageCasesOfSize(work, size.toInt(), shell, rounds) && met;
    return met ? 0 : 1;
}

bool damageCasesOfSize(const QString &work, int income, const QString &shell, int rounds)
{
    const QList<Filled> filled{{QStringLiteral("virdoh"), income}, {QStringLiteral("posebe"), income / 4}, {QStringLiteral("VirVdc"), income / 4}};
    const QString original = work + QStringLiteral("/program");
    QDir(original).removeRecursively();
    QDir().mkpath(original);
    QElapsedTimer t;
    t.start();
    makeProgramDatabase(original, filled);
    const QString originalFile = QDir(original).filePath(databaseFileName());
    const int pageSize = 4096;
    const int pages = int(QFileInfo(originalFile).size() / pageSize);
    std::printf("\nprogram database: %.1f MB, %d pages, %d income rows, built in %.1f s\n", double(QFileInfo(originalFile).size()) / 1048576.0, pages, income, seconds(t));
    QHash<QString, QSet<QString>> before;
    QHash<QString, QList<QPair<int, int>>> leaves;
    qint64 total = 0;
    for (const Filled &f : filled) {
        before.insert(f.table, rowsOf(original, f.table));
        leaves.insert(f.table, pagesOf(original, f.table, QStringLiteral("leaf")));
        total += before.value(f.table).size();
    }
    const QList<QPair<int, int>> incomeInterior = pagesOf(original, QStringLiteral("virdoh"), QStringLiteral("internal"));
    const QList<QPair<int, int>> schemaLeaves = pagesOf(original, QStringLiteral("sqlite_schema"), QStringLiteral("leaf"));
    const QList<QPair<int, int>> incomeLeaves = leaves.value(QStringLiteral("virdoh"));

    struct Case {
        const char *name;
        QSet<int> zeroed;
        int keepPages;     // the file is cut to this many pages
        bool header;       // bytes 16-99 overwritten
        bool goal = false; // the case the comparison with .recover is judged on
    };
    const QList<Case> cases{
        {"interior page of the income table zeroed", {incomeInterior.last().first}, pages, false},
        {"leaf page of the income table zeroed", {incomeLeaves.at(incomeLeaves.size() / 2).first}, pages, false, true},
        {"header bytes 16-99 damaged", {}, pages, true},
        {"schema page zeroed", {schemaLeaves.size() > 1 ? schemaLeaves.at(1).first : 1}, pages, false},
        {"first page zeroed", {1}, pages, false},
        {"file cut to 60 % of its pages", {}, pages * 6 / 10, false},
    };
    const qint64 fileSize = QFileInfo(originalFile).size();
    std::printf("%-44s %9s %9s %9s %8s %9s %9s %6s %6s %6s", "damage", "kept", "on intact", "all rows", "time s", "peak MB", "at start", "/file",
                "equal", "start");
    if (!shell.isEmpty())
        std::printf(" %9s %9s %9s  %s", "recover s", "peak MB", "kept", "time / recover");
    std::printf("\n");
    bool floorMet = true, peakMet = true;
    PairedRatio leafRatio;
    for (const Case &c : cases) {
        const QString damagedFile = work + QStringLiteral("/damaged.db");
        QFile::remove(damagedFile);
        QFile::copy(originalFile, damagedFile);
        for (int page : c.zeroed)
            writeAt(damagedFile, qint64(page - 1) * pageSize, QByteArray(pageSize, '\0'));
        if (c.header)
            writeAt(damagedFile, 16, QByteArray(84, char(0xA5)));
        if (c.keepPages < pages)
            QFile::resize(damagedFile, qint64(c.keepPages) * pageSize);
        qint64 intact = 0;
        for (const Filled &f : filled)
            for (const auto &[page, cells] : leaves.value(f.table))
                if (!c.zeroed.contains(page) && page <= c.keepPages)
                    intact += cells;
        const QString dir = work + QStringLiteral("/damaged");
        const QString file = QDir(dir).filePath(databaseFileName());
        const QString recovered = work + QStringLiteral("/recovered.db");
        // The repair and the recovery in rounds, each round starting with the other; the result
        // checked is the last repair's (each does the same).
        Run run, recover;
        PerRound repairTimes = kqz::bench::perRound(rounds), recoverTimes = repairTimes;
        const auto repairRun = [&](int r) {
            QDir(dir).removeRecursively();
            QDir().mkpath(dir);
            QFile::copy(damagedFile, file);
            const Run one = repairInProcess(dir);
            repairTimes[r] = one.failure.isEmpty() ? one.seconds : std::nan("");
            if (run.seconds < 0 || one.seconds < run.seconds || !one.failure.isEmpty())
                run = one;
            else
                run.peak = std::max(run.peak, one.peak);
        };
        const auto recoverRun = [&](int r) {
            const Run one = recoverInProcess(shell, damagedFile, recovered);
            recoverTimes[r] = one.failure.isEmpty() ? one.seconds : std::nan("");
            if (recover.seconds < 0 || one.seconds < recover.seconds)
                recover = one;
        };
        if (shell.isEmpty())
            kqz::bench::interleave(rounds, {repairRun});
        else
            kqz::bench::interleave(rounds, {repairRun, recoverRun});
        const QString failure = run.failure;
        peakMet = peakMet && run.peak >= 0 && run.peak <= fileSize * 3 / 2;
        qint64 kept = 0;
        bool equal = true;
        for (const Filled &f : filled) {
            const QSet<QString> after = rowsOf(dir, f.table);
            kept += after.size();
            equal = equal && before.value(f.table).contains(after);
        }
        bool startOk = false;
        {
            QSqlDatabase db = openDatabaseFile(QStringLiteral("start"), file);
            try {
                startOk = quickCheck(db).isEmpty();
            } catch (const DatabaseError &) {
            }
        }
        closeDatabase(QStringLiteral("start"));
        floorMet = floorMet && kept >= intact && equal && startOk;
        std::printf("%-44s %9lld %9lld %9lld %8.2f %9.1f %9.1f %6.2f %6s %6s", c.name, kept, intact, total, run.seconds, megabytes(run.peak),
                    megabytes(run.before), double(run.peak) / double(fileSize), equal ? "yes" : "NO", startOk ? "ok" : "FAILS");
        if (!shell.isEmpty()) {
            qint64 recoveredRows = 0;
            for (const Filled &f : filled)
                recoveredRows += std::max<qint64>(0, countOf(recovered, qPrintable(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(f.table)), 0));
            const PairedRatio ratio(repairTimes, recoverTimes);
            if (c.goal)
                leafRatio = ratio;
            std::printf(" %9.2f %9.1f %9lld  %s", recover.seconds, megabytes(recover.peak), recoveredRows, qPrintable(ratio.text()));
        }
        std::printf("%s\n", failure.isEmpty() ? "" : qPrintable(QStringLiteral("  (") + failure + QLatin1Char(')')));
    }
    if (!shell.isEmpty())
        std::printf("repair against .recover on the zeroed leaf page of the income table: %s (%s)\n", qPrintable(leafRatio.text()),
                    qPrintable(leafRatio.verdict(2.0)));
    std::printf(floorMet ? "every row on an intact leaf page kept, each equal to its original\n"
                         : "FLOOR MISSED: rows on intact leaf pages lost, a row changed or the start check fails\n");
    std::printf(peakMet ? "peak memory at most 1.5 times the file (%.1f MB) in every case\n"
                        : "MEMORY GOAL MISSED: a repair's peak memory exceeds 1.5 times the file (%.1f MB)\n",
                megabytes(fileSize));
    return floorMet && peakMet;
}


// ---------------------------------------------------------------------------------------------
// Rows that share one overflow chain

int sharedChainCases(const QStringList &args)
{
    QTemporaryDir temp;
    const QString work = args.size() > 2 ? args.at(2) : temp.path();
    const QStringList sizes = (args.size() > 3 ? args.at(3) : QStringLiteral("4,16,64")).split(QLatin1Char(','));
    std::printf("%8s %10s %10s %9s %9s %9s %6s %9s %6s %13s\n", "file MB", "rows", "kept", "time s", "peak MB", "at start", "/file", "new MB",
                "/file", "time/doubling");
    double lastSeconds = 0;
    qint64 lastSize = 0;
    bool met = true;
    for (const QString &size : sizes) {
        const QString dir = work + QStringLiteral("/shared");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        const QString file = QDir(dir).filePath(databaseFileName());
        if (test::makeSharedChainFileOfSize(file, 4096, size.toLongLong() * 1048576).isEmpty()) {
            std::printf("%8s: the file could not be made\n", qPrintable(size));
            return 1;
        }
        const qint64 damaged = QFileInfo(file).size();
        const qint64 rows = countOf(file, "SELECT count(*) FROM t INDEXED BY t_name", 0);
        const Run run = repairInProcess(dir);
        const qint64 kept = countOf(file, "SELECT count(*) FROM t", -1);
        const qint64 rebuilt = QFileInfo(file).size();
        QString perDoubling = QStringLiteral("-");
        if (lastSize > 0 && run.seconds > 0) {
            const double doublings = std::log2(double(damaged) / double(lastSize));
            const double factor = std::pow(run.seconds / lastSeconds, 1.0 / doublings);
            perDoubling = QString::number(factor, 'f', 2);
            met = met && factor <= 2.5;
        }
        met = met && run.failure.isEmpty() && kept == rows && rebuilt <= damaged * 11 / 10 && run.peak <= damaged * 3 / 2 + 64 * 1048576;
        std::printf("%8.1f %10lld %10lld %9.2f %9.1f %9.1f %6.2f %9.1f %6.2f %13s%s\n", megabytes(damaged), rows, kept, run.seconds,
                    megabytes(run.peak), megabytes(run.before), double(run.peak) / double(damaged), megabytes(rebuilt), double(rebuilt) / double(damaged), qPrintable(perDoubling),
                    run.failure.isEmpty() ? "" : qPrintable(QStringLiteral("  (") + run.failure + QLatin1Char(')')));
        lastSeconds = run.seconds;
        lastSize = damaged;
    }
    std::printf(met ? "every row kept; time grows at most 2.5 times per doubling; memory and the rebuilt file stay about the file's size\n"
                    : "GOAL MISSED: see the table\n");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each line as soon as it is measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    installTextCollations();
    if (args.size() > 2 && args.at(1) == QLatin1String("--repair"))
        return repairChild(args.at(2));
    if (args.size() > 4 && args.at(1) == QLatin1String("--recover"))
        return recoverChild(args.at(2), args.at(3), args.at(4));
    if (args.size() > 1 && args.at(1) == QLatin1String("--damage"))
        return damageCases(args);
    if (args.size() > 1 && args.at(1) == QLatin1String("--shared"))
        return sharedChainCases(args);
    QTemporaryDir temp;
    const QString work = args.size() > 1 ? args.at(1) : temp.path();
    const int megabytes = args.size() > 2 ? args.at(2).toInt() : 200;
    const int runs = args.size() > 3 ? args.at(3).toInt() : 3;

    const QString original = work + QStringLiteral("/original");
    QDir(original).removeRecursively();
    QDir().mkpath(original);
    makeDatabase(original, megabytes);
    const QString damagedFile = original + QStringLiteral("/") + databaseFileName();
    damage(damagedFile, leafPage(original, QStringLiteral("Osebe"), 0.5));
    damage(damagedFile, leafPage(original, QStringLiteral("Dohodki_Osebe"), 0.3));
    std::printf("database: %.1f MB, one table page and one index page damaged\n", double(QFileInfo(damagedFile).size()) / 1048576.0);

    QString why;
    const QString sqlite3 = recoverShell(args.size() > 4 ? args.at(4) : QString(), &why);
    // Tavra and the shell's two ways in rounds, each round starting with another; the ratios
    // are taken within a round.
    qint64 recoveredRows = 0;
    double best = 1e9, bestRecover = 1e9, bestRecoverOnly = 1e9;
    PerRound repairs = kqz::bench::perRound(runs), recovers = repairs, recoversOnly = repairs;
    qint64 keptRows = 0;
    const auto repairRun = [&](int r) {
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
        repairs[r] = seconds(t);
        best = std::min(best, repairs[r]);
        keptRows = osebeRows(openDatabase(QStringLiteral("count"), dir));
    };
    const auto recoverRun = [&](int r) {
        const QString out = work + QStringLiteral("/recovered.db");
        QFile::remove(out);
        QProcess recover, load;
        recover.setStandardOutputProcess(&load);
        QElapsedTimer t;
        t.start();
        recover.start(sqlite3, {damagedFile, QStringLiteral(".recover")});
        load.start(sqlite3, {out});
        recover.waitForFinished(-1);
        load.waitForFinished(-1);
        recovers[r] = seconds(t);
        bestRecover = std::min(bestRecover, recovers[r]);
        recoveredRows = osebeRows(openDatabaseFile(QStringLiteral("recovered"), out));
    };
    const auto recoverOnlyRun = [&](int r) {
        QProcess only;
        only.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        only.start(sqlite3, {damagedFile, QStringLiteral(".recover")});
        only.waitForFinished(-1);
        recoversOnly[r] = seconds(t);
        bestRecoverOnly = std::min(bestRecoverOnly, recoversOnly[r]);
    };
    if (sqlite3.isEmpty())
        kqz::bench::interleave(runs, {repairRun});
    else
        kqz::bench::interleave(runs, {repairRun, recoverRun, recoverOnlyRun});
    std::printf("table repair (check, index rebuild, salvage, swap): %.2f s, %lld rows of Osebe kept\n", best, keptRows);
    if (sqlite3.isEmpty()) {
        std::printf("no comparison: %s\n", qPrintable(why));
        return 0;
    }
    std::printf("sqlite3 .recover | sqlite3 new.db: %.2f s, %lld rows of Osebe kept; ratio %s\n", bestRecover, recoveredRows,
                qPrintable(PairedRatio(repairs, recovers).text()));
    std::printf("sqlite3 .recover to /dev/null:     %.2f s; ratio %s\n", bestRecoverOnly, qPrintable(PairedRatio(repairs, recoversOnly).text()));
    std::printf("(times: the best of %d runs; ratios: the median of the rounds' ratios, with their spread)\n", runs);
    return 0;
}
