// Importing a VIR.DAT of 100 000 lines (or as many as asked) against the sqlite3 shell's .import
// of the same rows, in the same run.
//
// The database is built by the program's own schema builder and holds one payer and a quarter as
// many taxpayers as the file has lines. The file names half as many taxpayers as it has lines
// (half of them not in the register) with two income codes each, so every line becomes a row and
// a quarter as many taxpayers are added. Our side is the whole
// import: the file surveyed and read, every line decoded from code page 1250 and checked,
// taxpayers found or added, rows inserted, the file of imported lines written, the progress bar
// moved. The shell's side imports the finished rows (the same 100 000 income rows and 25 000
// persons, as CSV) into copies of VirDoh and POsebe, in a copy of the same database, with their
// columns and indexes (text indexes BINARY: the shell knows no SL_CI) but not the triggers that
// fit a written value to its column: a CSV file has no NULL, so they would rewrite every row with
// an empty field, and the rows are already as those triggers would leave them. Both start
// from a fresh copy each run. The floor is the raw write: the shell's .import of the same rows
// into tables with the same columns and no index, key or trigger.
// The sides run in rounds, each round starting with another side. Prints the best run of each
// side, the medians of the rounds' ratios ours / shell with their spread, how often the bar moved
// and the load.
//
//   bench_import [runs] [path of sqlite3] [lines, 100000 unless given]

#include "D022Osnova.h"
#include "F022Napake.h"
#include "UUvozVirDat.h"
#include "codepage.h"
#include "database.h"
#include "dialogs.h"
#include "pairedratio.h"
#include "silentdialogs.h"

#include "benchfiles.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace kqz;
using kqz::bench::PairedRatio;
using kqz::bench::loadAverage;
using kqz::bench::PerRound;

namespace {

const QString kMorvik = QStringLiteral("MORVIK");

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// Processor time (user and system) of this process or of its finished children, in seconds: on a
// loaded machine it tells the work apart from the wait for a processor.
double processorSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    const auto s = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The n-th valid tax number from 20000000 on.
QList<QString> taxNumbers(int count)
{
    QList<QString> out;
    for (int base = 2000000; out.size() < count; ++base) {
        const QString seven = QString::number(base);
        int sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += seven.at(i).digitValue() * (8 - i);
        const int r = sum % 11;
        if (r == 0)
            continue;
        out << seven + QString::number(r == 1 ? 0 : 11 - r);
    }
    return out;
}

QString amount(qint64 cents) { return QStringLiteral("%1 ").arg(cents, 11, 10, QLatin1Char('0')); }

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? args.at(1).toInt() : 3;
    const QString sqlite3 = args.size() > 2 && !args.at(2).isEmpty() ? args.at(2) : QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const int lineCount = args.size() > 3 ? std::max(4, args.at(3).toInt()) : 100000;
    const int fileTaxpayers = lineCount / 2, registered = lineCount / 4;
    QTemporaryDir tmp;
    qputenv("KQZ_REGISTRY", QFile::encodeName(tmp.filePath(QStringLiteral("registry.ini"))));
    bench::SilentDialogs dialogs;
    DialogService::install(&dialogs);
    FRM022Napake = new TFRM022Napake;

    // The database as the program builds it, with the payer and the registered taxpayers.
    const QString base = tmp.filePath(QStringLiteral("base"));
    QDir().mkpath(base);
    QElapsedTimer prep;
    prep.start();
    StartDatabase(base);
    QSqlDatabase db = openConnection(kMorvik);
    const QList<QString> numbers = taxNumbers(fileTaxpayers);
    {
        // The rows are written as the fitting triggers would leave them: the triggers stay out of
        // the preparation.
        ::sqlite3 *h = sqliteHandle(db);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        Transaction t(db);
        execSql(db, QStringLiteral("INSERT INTO POsebe (ID_POsebe, P_Oseba, Sedez, DavSt, PF) VALUES (1, 'PODJETJE d.o.o.', 'Ljubljana', '12345679', 'P')"));
        QSqlQuery person(db);
        person.prepare(QStringLiteral("INSERT INTO POsebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, ?, 'Ljubljana', ?, 'Z')"));
        for (int z = 0; z < registered; ++z) {
            person.addBindValue(2 + z);
            person.addBindValue(QStringLiteral("Janez%1").arg(z % 97));
            person.addBindValue(QStringLiteral("Čebašek%1").arg(z));
            person.addBindValue(numbers.at(z));
            person.exec();
        }
        t.commit();
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
    }
    QHash<QString, int> kinds;
    {
        QSqlQuery k = execSql(db, QStringLiteral("SELECT Sifra, ID_VrstaDoh FROM VrstaDoh"));
        while (k.next())
            kinds.insert(k.value(0).toString(), k.value(1).toInt());
    }
    // The shell's tables: VirDoh and POsebe again, with the same columns and indexes, without the
    // fitting triggers; the shell knows no SL_CI, so their text indexes are BINARY.
    QStringList shellSetup, rawSetup;
    {
        QSqlQuery m = execSql(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE lower(tbl_name) IN ('virdoh', 'posebe') AND sql IS NOT NULL "
                                                 "ORDER BY type = 'table' DESC"));
        while (m.next()) {
            QString sql = m.value(0).toString();
            sql.replace(QStringLiteral(" COLLATE SL_CI"), QString()).replace(QStringLiteral(" COLLATE SL"), QString());
            static const QRegularExpression name(QStringLiteral("\"(virdoh|posebe)"), QRegularExpression::CaseInsensitiveOption);
            sql.replace(name, QStringLiteral("\"Shell\\1"));
            // A CSV file has no NULL: the fitting triggers would rewrite every row.
            if (!sql.startsWith(QLatin1String("CREATE TRIGGER")))
                shellSetup << sql + QLatin1Char(';');
            // The raw write: the columns alone.
            if (sql.startsWith(QLatin1String("CREATE TABLE"))) {
                static const QRegularExpression key(QStringLiteral(",\\s*PRIMARY KEY\\s*\\([^)]*\\)|\\s+PRIMARY KEY"),
                                                    QRegularExpression::CaseInsensitiveOption);
                rawSetup << QString(sql).replace(key, QString()) + QLatin1Char(';');
            }
        }
    }
    delete DM022Osnova;
    DM022Osnova = nullptr;
    db = QSqlDatabase();
    closeDatabase(kMorvik);

    // The file, and the rows it makes as CSV for the shell.
    const QString file = tmp.filePath(QStringLiteral("VIR.DAT"));
    const QString csv = tmp.filePath(QStringLiteral("rows.csv"));
    const QString personsCsv = tmp.filePath(QStringLiteral("persons.csv"));
    {
        QFile out(file), rows(csv), persons(personsCsv);
        out.open(QIODevice::WriteOnly);
        rows.open(QIODevice::WriteOnly);
        persons.open(QIODevice::WriteOnly);
        QByteArray bytes, csvBytes, personBytes;
        int zapSt = 0, id = 0;
        const QStringList codes{QStringLiteral("1101"), QStringLiteral("1102")};
        for (int z = 0; z < fileTaxpayers; ++z) {
            const int key = z < registered ? 2 + z : 2 + registered + (z - registered);
            if (z >= registered)
                personBytes += QStringLiteral("%1,Tomaž%2,Šuštar%3,-,%4,,Z,0\n").arg(key).arg(z % 89).arg(z).arg(numbers.at(z)).toUtf8();
            for (const QString &code : codes) {
                const qint64 income = 100000 + (z * 37 + zapSt) % 900000;
                const qint64 contributions = income / 5, advance = income / 10;
                const QString line = QStringLiteral("13") + QStringLiteral("12345679") + QStringLiteral("%1").arg(++zapSt, 7, 10, QLatin1Char('0'))
                                     + numbers.at(z) + QStringLiteral("Tomaž%1").arg(z % 89).leftJustified(20)
                                     + QStringLiteral("Šuštar%1").arg(z).leftJustified(20) + code + amount(income) + amount(0)
                                     + amount(contributions) + amount(advance) + QStringLiteral("R ") + amount(0)
                                     + QString(14, QLatin1Char(' '));
                bytes += toCp1250(line) + "\r\n";
                csvBytes += QStringLiteral("%1,2013,1,%2,%3,%4,0,%5,0,%6,2013-12-31,,R\n")
                                .arg(++id)
                                .arg(key)
                                .arg(kinds.value(code))
                                .arg(double(income) / 100, 0, 'f', 2)
                                .arg(double(advance) / 100, 0, 'f', 2)
                                .arg(double(contributions) / 100, 0, 'f', 2)
                                .toUtf8();
            }
        }
        out.write(bytes);
        rows.write(csvBytes);
        persons.write(personBytes);
    }
    std::printf("database and file prepared in %.1f s; VIR.DAT of %d lines, %.1f MB\n", seconds(prep), lineCount,
                double(QFileInfo(file).size()) / 1048576.0);

    auto fresh = [&](const QString &name) {
        const QString dir = tmp.filePath(name);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QFile::copy(QDir(base).filePath(databaseFileName()), QDir(dir).filePath(databaseFileName()));
        return dir;
    };

    double best = 1e9, bestShell = 1e9, bestRaw = 1e9;
    double bestCpu = 1e9, bestShellCpu = 1e9, bestRawCpu = 1e9;
    int imported = 0, moves = 0;
    QProgressBar bar;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&] { ++moves; });
    bar.show();
    // The three sides in rounds, each round starting with another side; the ratios are taken
    // within a round.
    PerRound wall = kqz::bench::perRound(runs), cpuOurs = wall, wallShell = wall, cpuShell = wall, wallRaw = wall, cpuRaw = wall;
    bool failed = false;
    const auto importRun = [&](int r) {
        const QString dir = fresh(QStringLiteral("run"));
        openDatabase(kMorvik, dir);
        QFile::remove(tmp.filePath(QStringLiteral("VIR_uvozeni.dat")));
        moves = 0;
        QElapsedTimer t;
        const double cpu = processorSeconds(RUSAGE_SELF);
        t.start();
        {
            TUvozVirDat e;
            e.PB1 = &bar;
            imported = e.UvoziDatoteko(file, 1);
        }
        wall[r] = seconds(t);
        cpuOurs[r] = processorSeconds(RUSAGE_SELF) - cpu;
        best = std::min(best, wall[r]);
        bestCpu = std::min(bestCpu, cpuOurs[r]);
        std::printf("import run %d: %.2f s (processor %.2f s), %d lines imported, bar moved %d times, load %s\n", r + 1, wall[r],
                    cpuOurs[r], imported, moves, qPrintable(loadAverage()));
        std::fflush(stdout);
        closeDatabase(kMorvik);
    };
    // The shell's .import of the rows into a fresh copy whose tables `setup` makes; the database
    // file, or nothing where the shell failed.
    const auto shellImport = [&](const QString &name, const QStringList &setup, int r, PerRound &walls, PerRound &cpus, double &bestWall,
                                 double &bestCpuOfShell) -> QString {
        if (failed)
            return {};
        const QString dbFile = QDir(fresh(name)).filePath(databaseFileName());
        QProcess make;
        make.start(sqlite3, {dbFile, setup.join(QLatin1Char('\n'))});
        make.waitForFinished(-1);
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        const double childCpu = processorSeconds(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
        shell.start(sqlite3, {dbFile, QStringLiteral(".import --csv ") + personsCsv + QStringLiteral(" ShellPOsebe"),
                              QStringLiteral(".import --csv ") + csv + QStringLiteral(" ShellVirDoh")});
        shell.waitForFinished(-1);
        walls[r] = seconds(t);
        cpus[r] = processorSeconds(RUSAGE_CHILDREN) - childCpu;
        bestWall = std::min(bestWall, walls[r]);
        bestCpuOfShell = std::min(bestCpuOfShell, cpus[r]);
        if (shell.exitCode() != 0 || make.exitCode() != 0) {
            std::printf("sqlite3 failed: %s%s\n", make.readAllStandardError().constData(), shell.readAllStandardError().constData());
            failed = true;
            return {};
        }
        return dbFile;
    };
    const auto shellRun = [&](int r) {
        const QString dbFile = shellImport(QStringLiteral("shell"), shellSetup, r, wallShell, cpuShell, bestShell, bestShellCpu);
        if (dbFile.isEmpty())
            return;
        QProcess check;
        check.start(sqlite3, {dbFile, QStringLiteral("SELECT (SELECT COUNT(*) FROM ShellVirDoh), (SELECT COUNT(*) FROM ShellPOsebe WHERE PF = 'Z'), "
                                                     "(SELECT COUNT(*) FROM sqlite_master WHERE lower(tbl_name) IN ('shellvirdoh', 'shellposebe'));")});
        check.waitForFinished(-1);
        std::printf("shell run %d: %.2f s (processor %.2f s; rows, persons, table objects: %s)\n", r + 1, wallShell[r], cpuShell[r],
                    check.readAllStandardOutput().trimmed().constData());
    };
    // The raw write: the same rows into tables without index, key or trigger.
    const auto rawRun = [&](int r) {
        if (!shellImport(QStringLiteral("raw"), rawSetup, r, wallRaw, cpuRaw, bestRaw, bestRawCpu).isEmpty())
            std::printf("raw write run %d: %.2f s (processor %.2f s)\n", r + 1, wallRaw[r], cpuRaw[r]);
    };
    if (sqlite3.isEmpty())
        kqz::bench::interleave(runs, {importRun});
    else
        kqz::bench::interleave(runs, {importRun, shellRun, rawRun});
    if (failed)
        return 1;
    std::printf("import (survey, checks, taxpayers, rows, report file): %.2f s (best of %d; processor %.2f s)\n", best, runs, bestCpu);
    if (sqlite3.isEmpty()) {
        std::printf("no comparison: no sqlite3 shell found (Debian package \"sqlite3\")\n");
        return 0;
    }
    std::printf("sqlite3 shell, .import of the same %d rows and %d persons:  %.2f s (processor %.2f s)\n", lineCount,
                fileTaxpayers - registered, bestShell, bestShellCpu);
    std::printf("raw write (.import into the columns alone, no index, key or trigger):  %.2f s (processor %.2f s)\n", bestRaw, bestRawCpu);
    std::printf("ratios, median of the rounds' ratios (spread):\n");
    std::printf("  import / shell:      %s; processor %s\n", qPrintable(PairedRatio(wall, wallShell).text()),
                qPrintable(PairedRatio(cpuOurs, cpuShell).text()));
    std::printf("  import / raw write:  %s; processor %s\n", qPrintable(PairedRatio(wall, wallRaw).text()),
                qPrintable(PairedRatio(cpuOurs, cpuRaw).text()));
    std::printf("load %s\n", qPrintable(loadAverage()));
    return 0;
}
