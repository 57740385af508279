// The carry-over of last year's VIR.DAT income rows (the dialog's hidden option), as the user
// waits for it after "Prepiši označene podatke", against its floor: the sqlite3 library copying
// the same rows between two files of the same schema with INSERT INTO ... SELECT in one
// transaction. Both sides write into a copy of this year's database as the program's first start
// makes it (its tables, indexes and fitting triggers), from last year's file in the program's
// own form. The sides run in rounds, each round starting with the other side; the ratio is the
// median of the rounds' ratios, with its spread.
//
//   bench_carryover [rounds (5)] [income rows (100000)] [work directory]
// Run it offscreen (QT_QPA_PLATFORM=offscreen) or under Xvfb.

#include "BeriReg.h"
#include "F022KPrp.h"
#include "TextCollations.h"
#include "U022Baze.h"
#include "U022Katalog.h"
#include "database.h"
#include "pairedratio.h"
#include "registry.h"
#include "tables.h"

#include "benchfiles.h"
#include "cataloguetables.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace kqz;
using namespace kqz::bench;

namespace {

const QString kColumns = QStringLiteral("ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Stroski, AkontacijaRS, Prispevki, Datum, UpoVzd");

// Last year's database in the program's own form with `rows` income rows of last year's kinds.
void makeLastYear(const QString &dir, int rows)
{
    QDir().mkpath(dir);
    QFile::remove(QDir(dir).filePath(databaseFileName()));
    {
        QSqlDatabase db = openDatabase(QStringLiteral("make"), dir);
        execSql(db, QStringLiteral("PRAGMA synchronous = OFF"));
        Transaction t(db);
        kqz::test::createCatalogueTables(db);
        execSql(db, QStringLiteral("INSERT INTO posebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (1, 'Ana', 'Čuk', 'Kraj', '12345678', 'Z')"));
        // the kinds of last year that this year's kinds take over, in turn
        execSql(db, QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                   "INSERT INTO virdoh (%2, Rezident) SELECT x, '2012', x % 500 + 1, x % 20000 + 1000, "
                                   "CASE x % 17 WHEN 0 THEN 9 WHEN 1 THEN 10 WHEN 2 THEN 11 WHEN 3 THEN 12 WHEN 4 THEN 13 WHEN 5 THEN 15 "
                                   "WHEN 6 THEN 16 WHEN 7 THEN 19 WHEN 8 THEN 20 WHEN 9 THEN 34 WHEN 10 THEN 35 WHEN 11 THEN 51 WHEN 12 THEN 52 "
                                   "WHEN 13 THEN 54 WHEN 14 THEN 55 WHEN 15 THEN 61 ELSE 62 END, "
                                   "x * 10.25, x % 100 * 1.5, x * 2.5, x % 1000 * 0.75, date('2012-01-01', '+' || (x % 365) || ' days'), NULL, 'R' "
                                   "FROM n")
                            .arg(rows)
                            .arg(kColumns));
        t.commit();
    }
    closeDatabase(QStringLiteral("make"));
}

// This year's database as the first start leaves it.
void makeThisYear(const QString &dir)
{
    QDir().mkpath(dir);
    QFile::remove(QDir(dir).filePath(databaseFileName()));
    openDatabase(ImeBaze, dir);
    PripraviBaze(dir);
    closeDatabase(ImeBaze);
}

qint64 incomeRows(const QString &file)
{
    qint64 n = 0;
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("count"), file);
        n = selectValue(db, QStringLiteral("SELECT count(*) FROM virdoh")).toLongLong();
    }
    closeDatabase(QStringLiteral("count"));
    return n;
}

// The program's carry-over of the income rows alone, from the click to the dialog's end.
double programCarryOver(const QString &dir, const QString &lastYear)
{
    openDatabase(ImeBaze, dir);
    double s = 0;
    {
        TFrm022KPrp dialog;
        dialog.DBStara = lastYear;
        dialog.OdpriStaroBazo();
        if (dialog.StaraBazaNeuporabna) {
            std::fprintf(stderr, "last year's database cannot be opened\n");
            std::exit(1);
        }
        dialog.CBPosebe->setChecked(false);
        dialog.CBViri->setChecked(true);
        QElapsedTimer t;
        t.start();
        dialog.BtnOKClick();
        s = double(t.nsecsElapsed()) / 1e9;
    }
    closeDatabase(ImeBaze);
    return s;
}

// The same rows between the two files by the library, triggers and indexes in place.
double libraryCopy(const QString &dir, const QString &lastYear)
{
    double s = 0;
    {
        QSqlDatabase db = openDatabase(QStringLiteral("floor"), dir);
        QElapsedTimer t;
        t.start();
        execSql(db, QStringLiteral("ATTACH DATABASE ? AS lani"), {QDir(lastYear).filePath(databaseFileName())});
        {
            Transaction all(db);
            execSql(db, QStringLiteral("INSERT INTO main.virdoh (%1) SELECT %1 FROM lani.virdoh").arg(kColumns));
            all.commit();
        }
        execSql(db, QStringLiteral("DETACH DATABASE lani"));
        s = double(t.nsecsElapsed()) / 1e9;
    }
    closeDatabase(QStringLiteral("floor"));
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temp;
    const QStringList raw = [&] {
        QStringList a;
        for (int i = 0; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    const QString work = raw.size() > 3 ? raw.at(3) : temp.path();
    QDir().mkpath(work);
    // settings of the benchmark's own: the log goes below the work directory
    qputenv("KQZ_REGISTRY", QFile::encodeName(work + QStringLiteral("/registry.ini")));
    QApplication app(argc, argv);
    installTextCollations();
    const int rounds = raw.size() > 1 ? std::max(1, raw.at(1).toInt()) : 5;
    const int rows = raw.size() > 2 ? raw.at(2).toInt() : 100000;

    const QString appDir = work + QStringLiteral("/program");
    QDir().mkpath(appDir);
    Registry::instance().writeString(ProgramKey + QStringLiteral("\\Direktoriji"), QStringLiteral("Aplikacija"), appDir);
    BeriReg = new TBeriReg(ProgramKey);

    const QString lastYear = work + QStringLiteral("/lani"), fresh = work + QStringLiteral("/letos");
    makeLastYear(lastYear, rows);
    makeThisYear(fresh);
    const QString freshFile = QDir(fresh).filePath(databaseFileName());
    const QString dirA = work + QStringLiteral("/program-db"), dirB = work + QStringLiteral("/floor-db");
    QDir().mkpath(dirA);
    QDir().mkpath(dirB);
    const QString fileA = QDir(dirA).filePath(databaseFileName()), fileB = QDir(dirB).filePath(databaseFileName());

    PerRound program = perRound(rounds), floor = perRound(rounds);
    interleave(rounds, {[&](int r) {
                            copyFile(freshFile, fileA);
                            program[r] = programCarryOver(dirA, lastYear);
                        },
                        [&](int r) {
                            copyFile(freshFile, fileB);
                            floor[r] = libraryCopy(dirB, lastYear);
                        }});
    const PairedRatio ratio(program, floor);
    std::printf("carry-over of %d VIR.DAT income rows from last year's database (%.1f MB); load %s\n", rows,
                double(QFileInfo(QDir(lastYear).filePath(databaseFileName())).size()) / 1048576.0, qPrintable(loadAverage()));
    std::printf("  %-58s %8.2f s\n", "program: the carry-over dialog's copy of the income rows", median(program));
    std::printf("  %-58s %8.2f s\n", "sqlite3 library: INSERT INTO ... SELECT between the files", median(floor));
    std::printf("  ratio %s   (%s)\n", qPrintable(ratio.text()), qPrintable(ratio.verdict(2)));
    const qint64 a = incomeRows(fileA), b = incomeRows(fileB);
    std::printf("  rows carried: program %lld, library %lld%s\n", a, b, a == b && a == rows ? "" : "   DIFFERENT");
    delete BeriReg;
    BeriReg = nullptr;
    return 0;
}
