// A register of the program's own shape (VIR.DAT rows, a quarter as many persons and VIRVDC rows)
// as it is after a repair that lost the tables' schema markers, against its floors measured side
// by side in the same run:
//
//  - rebuild: the program's own preparation of the database at start (PripraviBaze), which then
//    rebuilds every table with its rows, against the sqlite3 library copying the same rows of
//    the three large tables into the same schema without triggers (INSERT INTO new SELECT ...,
//    indexes created after), both in one transaction on a fresh copy of the file;
//  - start-up: the program's first start (runMorvik2013, the function main() calls) after the
//    repair of one zeroed leaf page of the income table, as Tavra repairs it, on the file as
//    Tavra leaves it and on the same file with every marker gone, against the same register's
//    normal start; each until its main window is exposed and its check of the whole file has
//    ended, with the process's peak memory;
//  - the fitting triggers: single-row inserts into four tables of the register (virdoh, posebe,
//    vir41, virpn2; 10 000 and one million rows), and as many single-row updates of each, with
//    the program's triggers against the same table without them; and saves as the program makes them, each statement with its commit;
//  - the upgrade: the program's first start (as above) on a register whose fitting triggers an
//    earlier version made, which it makes anew in place, against the same register's normal start;
//  - memory (not run unless named): the peak memory of the start that copies every table of a
//    register with a tenth as many taxpayers as income rows, against the file and a normal start.
//
// The cases run in rounds, each round starting with another; each ratio is the median of the
// rounds' ratios, with its spread.
//
//   bench_rebuild [rounds] [work directory] [VIR.DAT rows, comma-separated (76000,380000: about 40 and 200 MB)]
//                 [trigger rows, comma-separated (10000,1000000)] [cases: rebuild,triggers,saves,start,upgrade,memory]
// Run it offscreen (QT_QPA_PLATFORM=offscreen) or under Xvfb.

#include "D022Osnova.h"
#include "F015TVRA.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "TextCollations.h"
#include "U022Baze.h"
#include "U022Katalog.h"
#include "database.h"
#include "benchmemory.h"
#include "childenv.h"
#include "pairedratio.h"
#include "tables.h"
#include "tavrarepair.h"

#include "benchfiles.h"
#include "cataloguetables.h"
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

using namespace kqz;
using namespace kqz::bench;

namespace {

QElapsedTimer g_clock;
bool g_child = false;
bool g_done = false;

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

const QStringList kLarge{QStringLiteral("virdoh"), QStringLiteral("posebe"), QStringLiteral("VirVdc")};

// ---- the register ------------------------------------------------------------------------------

// What a row of the table holds, as SQL over the row number x: keys, amounts, dates and strings
// filled to their size (with Slovene letters), as a full register holds them.
QString generated(const TableDef &def)
{
    QStringList values;
    int k = 0;
    for (const FieldDef &f : def.fields) {
        ++k;
        switch (f.type) {
        case FieldType::Float: values << (k == 1 ? QStringLiteral("x") : QStringLiteral("x * 10.25 + %1").arg(k)); break;
        case FieldType::Integer: values << QStringLiteral("x % 1000 + %1").arg(k); break;
        case FieldType::Date: values << QStringLiteral("date('2013-01-01', '+' || (x % 365) || ' days')"); break;
        case FieldType::String:
            values << QStringLiteral("substr('Šč' || x || '-' || '%1', 1, %2)").arg(QString(f.size, QChar(u'a' + k % 26))).arg(f.size);
            break;
        default: values << QStringLiteral("NULL"); break;
        }
    }
    return values.join(QStringLiteral(", "));
}

// `persons` taxpayers (a quarter of the income rows when negative).
void makeRegister(const QString &file, int income, int persons = -1)
{
    QFile::remove(file);
    QSqlDatabase db = openDatabaseFile(QStringLiteral("make"), file);
    execSql(db, QStringLiteral("PRAGMA synchronous = OFF"));
    {
        Transaction t(db);
        for (const CatalogueTable &c : SchemaCatalogue()) {
            const QStringList statements = createStatements(c.definition);
            execSql(db, statements.first());
            if (!c.builtInRows.isEmpty())
                insertRows(db, c.definition, c.builtInRows);
            const int rows = c.definition.name == kLarge.at(0)                  ? income
                             : c.definition.name == kLarge.at(1) && persons >= 0 ? persons
                             : kLarge.contains(c.definition.name)                ? income / 4
                                                                                 : 0;
            if (rows > 0)
                execSql(db, QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) INSERT INTO %2 SELECT %3 FROM n")
                                .arg(rows)
                                .arg(quoteIdentifier(c.definition.name), generated(c.definition)));
            for (qsizetype i = 1; i < statements.size(); ++i)
                execSql(db, statements.at(i));
            writeMarker(db, c.definition.name, c.definition.marker);
        }
        t.commit();
    }
    db = QSqlDatabase();
    closeDatabase(QStringLiteral("make"));
}

void removeMarkers(const QString &file)
{
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("markers"), file);
        execSql(db, QStringLiteral("DELETE FROM kqz_tables"));
    }
    closeDatabase(QStringLiteral("markers"));
}

// ---- rebuild against the library's copy ---------------------------------------------------------

double programRebuild(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    {
        openDatabase(ImeBaze, dir);
        PripraviBaze(dir);
    }
    const double s = seconds(t);
    closeDatabase(ImeBaze);
    return s;
}

// The same rows of the three large tables into the same schema, without triggers, indexes after.
double libraryCopy(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = openDatabase(QStringLiteral("floor"), dir);
        Transaction all(db);
        for (const QString &name : kLarge) {
            const TableDef &def = FindCatalogueTable(name)->definition;
            const QString fresh = name + QStringLiteral("__new");
            QStringList statements = createStatements(def);
            QStringList columns;
            for (const FieldDef &f : def.fields)
                columns << quoteIdentifier(f.name);
            execSql(db, statements.first().replace(quoteIdentifier(name), quoteIdentifier(fresh)));
            execSql(db, QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3").arg(quoteIdentifier(fresh), columns.join(QStringLiteral(", ")), quoteIdentifier(name)));
            execSql(db, QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(name)));
            execSql(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(fresh), quoteIdentifier(name)));
            for (const QString &s : statements)
                if (s.startsWith(QLatin1String("CREATE INDEX")))
                    execSql(db, s);
        }
        all.commit();
    }
    const double s = seconds(t);
    closeDatabase(QStringLiteral("floor"));
    return s;
}

bool sameRows(const QString &a, const QString &b)
{
    bool same = true;
    {
        QSqlDatabase da = openDatabaseFile(QStringLiteral("a"), a), dbb = openDatabaseFile(QStringLiteral("b"), b);
        for (const QString &name : kLarge) {
            const QString sql = QStringLiteral("SELECT count(*), total(ID_%1), group_concat(length(%2)) FROM %3")
                                    .arg(name == QLatin1String("virdoh") ? QStringLiteral("VIRDOH") : name == QLatin1String("posebe") ? QStringLiteral("POsebe") : QStringLiteral("VirVdc"))
                                    .arg(quoteIdentifier(FindCatalogueTable(name)->definition.fields.at(1).name), quoteIdentifier(name));
            same = same && selectValue(da, sql).toString() == selectValue(dbb, sql).toString() &&
                   selectValue(da, QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(name)).toLongLong() > 0;
        }
    }
    closeDatabase(QStringLiteral("a"));
    closeDatabase(QStringLiteral("b"));
    return same;
}

void rebuildCase(const QString &work, int income, int rounds)
{
    const QString original = work + QStringLiteral("/register.db");
    makeRegister(original, income);
    removeMarkers(original);
    const double mb = double(QFileInfo(original).size()) / 1048576.0;
    const QString dirA = work + QStringLiteral("/program"), dirB = work + QStringLiteral("/floor");
    QDir().mkpath(dirA);
    QDir().mkpath(dirB);
    PerRound program = perRound(rounds), floor = perRound(rounds);
    interleave(rounds, {[&](int r) {
                            copyFile(original, QDir(dirA).filePath(databaseFileName()));
                            program[r] = programRebuild(dirA);
                        },
                        [&](int r) {
                            copyFile(original, QDir(dirB).filePath(databaseFileName()));
                            floor[r] = libraryCopy(dirB);
                        }});
    const PairedRatio ratio(program, floor);
    std::printf("register of %.1f MB (%d VIR.DAT rows, %d persons, %d VIRVDC rows), markers gone; load %s\n", mb, income, income / 4, income / 4,
                qPrintable(loadAverage()));
    std::printf("  %-54s %8.2f s\n", "program: preparing the database (every table rebuilt)", median(program));
    std::printf("  %-54s %8.2f s\n", "sqlite3 library: INSERT INTO new SELECT, indexes after", median(floor));
    std::printf("  ratio %s   (%s)\n", qPrintable(ratio.text()), qPrintable(ratio.verdict(2)));
    std::fflush(stdout);
    std::printf("  the rebuilt tables hold the rows the library's copy holds: %s\n\n",
                sameRows(QDir(dirA).filePath(databaseFileName()), QDir(dirB).filePath(databaseFileName())) ? "yes" : "NO");
}

// ---- the fitting triggers --------------------------------------------------------------------

// A value of the field for row i, as a bookkeeper's row holds it.
QVariant fieldValue(const FieldDef &f, int k, int i)
{
    switch (f.type) {
    case FieldType::Float: return k == 0 ? double(i) : i * 1.25 + k;
    case FieldType::Integer:
    case FieldType::Boolean: return i % 1000;
    case FieldType::String: return QStringLiteral("R");
    case FieldType::Date: return QStringLiteral("2013-01-02");
    default: return QVariant();
    }
}

// Whether an index of the table names the field.
bool indexed(const TableDef &def, const FieldDef &f)
{
    for (const IndexDef &ix : def.indexes)
        if (ix.fields.contains(f.name, Qt::CaseInsensitive))
            return true;
    return false;
}

void triggerCase(const QString &work, const QString &table, int rows, int rounds)
{
    const TableDef &def = FindCatalogueTable(table)->definition;
    QStringList columns, marks;
    // an update as a form makes it: an amount and a mark, neither of them indexed, by the key
    QString amount, mark;
    for (const FieldDef &f : def.fields) {
        columns << quoteIdentifier(f.name);
        marks << QStringLiteral("?");
        if (f.type == FieldType::Float && amount.isEmpty() && !indexed(def, f))
            amount = f.name;
        if (f.type == FieldType::String && !indexed(def, f))
            mark = f.name;
    }
    const auto run = [&](bool triggers, double &insertS, double &updateS) {
        const QString dir = work + QStringLiteral("/triggers");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        {
            QSqlDatabase db = openDatabase(QStringLiteral("trig"), dir);
            for (const QString &s : createStatements(def))
                if (triggers || !s.startsWith(QLatin1String("CREATE TRIGGER")))
                    execSql(db, s);
            Transaction t(db);
            QSqlQuery insert(db), update(db);
            insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdentifier(def.name), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
            QElapsedTimer clock;
            clock.start();
            for (int i = 1; i <= rows; ++i) {
                int k = 0;
                for (const FieldDef &f : def.fields) {
                    insert.bindValue(k, fieldValue(f, k, i));
                    ++k;
                }
                if (!insert.exec()) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(def.name), qPrintable(insert.lastError().text()));
                    std::exit(2);
                }
            }
            insertS = seconds(clock);
            update.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                               .arg(quoteIdentifier(def.name), quoteIdentifier(amount), quoteIdentifier(mark), quoteIdentifier(def.fields.first().name)));
            clock.start();
            for (int i = 1; i <= rows; ++i) {
                update.bindValue(0, i * 2.5);
                update.bindValue(1, QStringLiteral("N"));
                update.bindValue(2, double(i));
                if (!update.exec()) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(def.name), qPrintable(update.lastError().text()));
                    std::exit(3);
                }
            }
            updateS = seconds(clock);
            t.commit();
        }
        closeDatabase(QStringLiteral("trig"));
    };
    PerRound ins[2] = {perRound(rounds), perRound(rounds)}, upd[2] = {perRound(rounds), perRound(rounds)};
    interleave(rounds, {[&](int r) { run(true, ins[0][r], upd[0][r]); }, [&](int r) { run(false, ins[1][r], upd[1][r]); }});
    std::printf("fitting triggers, %d single-row statements on %s in one transaction (updates of %s and %s); load %s\n", rows, qPrintable(def.name),
                qPrintable(amount), qPrintable(mark), qPrintable(loadAverage()));
    const PairedRatio insRatio(ins[0], ins[1]), updRatio(upd[0], upd[1]);
    std::printf("  %-16s %8.3f s with triggers, %8.3f s without; ratio %s   (%s)\n", "inserts", median(ins[0]), median(ins[1]),
                qPrintable(insRatio.text()), qPrintable(insRatio.verdict(1.5)));
    std::printf("  %-16s %8.3f s with triggers, %8.3f s without; ratio %s   (%s)\n\n", "updates by key", median(upd[0]), median(upd[1]),
                qPrintable(updRatio.text()), qPrintable(updRatio.verdict(1.5)));
    std::fflush(stdout);
}

// A save as the program makes it: one statement and its commit, each waiting for the disk.
void saveCase(const QString &work, int saves, int rounds)
{
    const TableDef &def = FindCatalogueTable(QStringLiteral("virdoh"))->definition;
    const auto run = [&](bool triggers) {
        const QString dir = work + QStringLiteral("/saves");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        double s = 0;
        {
            QSqlDatabase db = openDatabase(QStringLiteral("saves"), dir);
            for (const QString &sql : createStatements(def))
                if (triggers || !sql.startsWith(QLatin1String("CREATE TRIGGER")))
                    execSql(db, sql);
            QElapsedTimer clock;
            clock.start();
            for (int i = 1; i <= saves; ++i) {
                Transaction t(db);
                execSql(db, QStringLiteral("INSERT INTO virdoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Rezident) VALUES (?, '2013', 1, 2, 3, ?, 'R')"),
                        {double(i), i * 1.25});
                t.commit();
                Transaction u(db);
                execSql(db, QStringLiteral("UPDATE virdoh SET Znesek = ?, Rezident = 'N' WHERE ID_VIRDOH = ?"), {i * 2.5, double(i)});
                u.commit();
            }
            s = seconds(clock);
        }
        closeDatabase(QStringLiteral("saves"));
        return s;
    };
    PerRound with = perRound(rounds), without = perRound(rounds);
    interleave(rounds, {[&](int r) { with[r] = run(true); }, [&](int r) { without[r] = run(false); }});
    std::printf("saves as the program makes them (statement and commit), %d inserts and %d updates; load %s\n", saves, saves, qPrintable(loadAverage()));
    std::printf("  %8.2f s with triggers, %8.2f s without; ratio %s\n\n", median(with), median(without), qPrintable(PairedRatio(with, without).text()));
    std::fflush(stdout);
}

// ---- the program's start -----------------------------------------------------------------------

// In the child: the main window exposed, then the check of the whole file ended.
void whenChecked()
{
    if (g_done)
        return;
    if (DM022Osnova && (DM022Osnova->CheckIsPending() || DM022Osnova->CheckRunning())) {
        QTimer::singleShot(5, qApp, whenChecked);
        return;
    }
    g_done = true;
    std::printf("%f %lld\n", g_clock.nsecsElapsed() / 1e6, statusValue("VmHWM:"));
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, [] { EndAsExitCommand(); });
}

class Watcher : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (g_child && !m_shown && e->type() == QEvent::Expose && o->isWindowType() && static_cast<QWindow *>(o)->isExposed() && FRM022XMni &&
            FRM022XMni->windowHandle() == o) {
            m_shown = true;
            QTimer::singleShot(0, qApp, whenChecked);
        }
        return false;
    }

private:
    bool m_shown = false;
};

void installWatcher()
{
    auto *w = new Watcher;
    w->setParent(qApp);
    qApp->installEventFilter(w);
}
Q_COREAPP_STARTUP_FUNCTION(installWatcher)

double runChild(const QString &dir, double *peakMiB = nullptr)
{
    QProcess child;
    child.setProcessEnvironment(environmentOf(dir));
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    if (!child.waitForFinished(3600000)) {
        child.kill();
        child.waitForFinished();
    }
    const QString out = QString::fromLatin1(child.readAllStandardOutput()).trimmed();
    if (child.exitCode() != 0 || out.isEmpty()) {
        std::fprintf(stderr, "start failed: %s\n", child.readAllStandardError().constData());
        return std::nan("");
    }
    const QStringList last = out.section(QLatin1Char('\n'), -1).split(QLatin1Char(' '));
    if (peakMiB)
        *peakMiB = last.value(1).toDouble() / 1024.0;
    return last.value(0).toDouble() / 1000.0;
}

QString databaseOf(const QString &dir)
{
    QDirIterator it(dir + QStringLiteral("/data"), {databaseFileName()}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// A new environment of the program's first start, which makes the data directory and its
// registry; the database it made.
QString firstStart(const QString &env)
{
    QDir(env).removeRecursively();
    QDir().mkpath(env);
    runChild(env);
    const QString live = databaseOf(env);
    if (live.isEmpty()) {
        std::fprintf(stderr, "the first start made no database in %s\n", qPrintable(env));
        std::exit(1);
    }
    return live;
}

// The program started on a copy of `file` put in the environment's place (`live`): its time,
// and its peak memory in *peakMiB.
double startOn(const QString &env, const QString &file, const QString &live, double *peakMiB = nullptr)
{
    copyFile(file, live);
    return runChild(env, peakMiB);
}

// `file` as a register is after its first start: started once, and kept as that start left it.
void startOnce(const QString &env, const QString &file, const QString &live)
{
    startOn(env, file, live);
    copyFile(live, file);
}

void startCase(const QString &work, int income, int rounds)
{
    const QString env = work + QStringLiteral("/start");
    const QString live = firstStart(env);
    const QString normal = work + QStringLiteral("/normal.db");
    makeRegister(normal, income);
    // one leaf page of the income table zeroed, repaired as Tavra repairs it, markers gone
    const QString scratch = work + QStringLiteral("/repair");
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    const QString damaged = QDir(scratch).filePath(databaseFileName());
    copyFile(normal, damaged);
    int page = 0;
    {
        QSqlDatabase db = openDatabaseFile(QStringLiteral("pages"), damaged);
        QList<int> pages;
        QSqlQuery q = execSql(db, QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'virdoh' AND pagetype = 'leaf' ORDER BY path"));
        while (q.next())
            pages << q.value(0).toInt();
        page = pages.at(pages.size() / 2);
    }
    closeDatabase(QStringLiteral("pages"));
    {
        QFile f(damaged);
        if (f.open(QIODevice::ReadWrite) && f.seek(qint64(page - 1) * 4096))
            f.write(QByteArray(4096, '\0'));
    }
    QElapsedTimer t;
    t.start();
    repairAsTavra(scratch);
    const double repairS = seconds(t);
    // as Tavra leaves the file, and the same with every marker gone
    const QString asLeft = work + QStringLiteral("/repaired.db"), repaired = work + QStringLiteral("/repaired-nomarkers.db");
    copyFile(damaged, asLeft);
    copyFile(damaged, repaired);
    removeMarkers(repaired);
    // the normal file once started, as a register is after its first start
    startOnce(env, normal, live);

    PerRound normalS = perRound(rounds), leftS = perRound(rounds), afterS = perRound(rounds);
    PerRound normalM = perRound(rounds), leftM = perRound(rounds), afterM = perRound(rounds);
    interleave(rounds, {[&](int r) {
                            normalS[r] = startOn(env, normal, live, &normalM[r]);
                        },
                        [&](int r) {
                            leftS[r] = startOn(env, asLeft, live, &leftM[r]);
                        },
                        [&](int r) {
                            afterS[r] = startOn(env, repaired, live, &afterM[r]);
                        }});
    const PairedRatio ratio(afterS, normalS), leftRatio(leftS, normalS);
    std::printf("program start, register of %.1f MB, to the main window with the whole-file check ended; load %s\n",
                double(QFileInfo(normal).size()) / 1048576.0, qPrintable(loadAverage()));
    std::printf("  %-54s %8.2f s\n", "Tavra's repair of a zeroed income leaf page", repairS);
    std::printf("  %-54s %8.2f s %8.1f MiB peak\n", "normal start", median(normalS), median(normalM));
    std::printf("  %-54s %8.2f s %8.1f MiB peak\n", "first start after the repair, file as Tavra leaves it", median(leftS), median(leftM));
    std::printf("    ratio %s   (%s)\n", qPrintable(leftRatio.text()), qPrintable(leftRatio.verdict(3)));
    std::printf("  %-54s %8.2f s %8.1f MiB peak\n", "first start after the repair, every marker gone", median(afterS), median(afterM));
    // Every table is copied here: its floor is the rebuild's above, not a start that only reads.
    std::printf("    ratio %s   (no goal: every table is copied, as measured against its floor above)\n\n", qPrintable(ratio.text()));
}

// The first start after an update of the program that makes the fitting triggers anew: the
// register as an earlier version left it (its triggers in that version's text), against the same
// register's normal start; each until the main window is exposed and the check of the whole file
// has ended.
void upgradeCase(const QString &work, int income, int rounds)
{
    const QString env = work + QStringLiteral("/upgrade");
    const QString live = firstStart(env);
    const QString normal = work + QStringLiteral("/upgrade-normal.db"), earlier = work + QStringLiteral("/upgrade-earlier.db");
    makeRegister(normal, income);
    // started once, as a register is after its first start
    startOnce(env, normal, live);
    copyFile(normal, earlier);
    // the triggers the previous version made
    test::installEarlierFitTriggers(openDatabaseFile(QStringLiteral("earlier"), earlier), -1);
    closeDatabase(QStringLiteral("earlier"));

    PerRound normalS = perRound(rounds), earlierS = perRound(rounds);
    PerRound normalM = perRound(rounds), earlierM = perRound(rounds);
    bool renewed = true;
    interleave(rounds, {[&](int r) {
                            normalS[r] = startOn(env, normal, live, &normalM[r]);
                        },
                        [&](int r) {
                            earlierS[r] = startOn(env, earlier, live, &earlierM[r]);
                            // the start made every trigger anew
                            {
                                QSqlDatabase db = openDatabaseFile(QStringLiteral("renewed"), live);
                                for (const CatalogueTable &c : SchemaCatalogue())
                                    renewed = renewed && outdatedObjects(c.definition, storedObjects(db, c.definition.name)).isEmpty();
                            }
                            closeDatabase(QStringLiteral("renewed"));
                        }});
    const PairedRatio ratio(earlierS, normalS);
    std::printf("program start, register of %.1f MB, to the main window with the whole-file check ended; load %s\n",
                double(QFileInfo(normal).size()) / 1048576.0, qPrintable(loadAverage()));
    std::printf("  %-54s %8.2f s %8.1f MiB peak\n", "normal start", median(normalS), median(normalM));
    std::printf("  %-54s %8.2f s %8.1f MiB peak\n", "first start on the earlier version's triggers", median(earlierS), median(earlierM));
    std::printf("    ratio %s   (%s)\n", qPrintable(ratio.text()), qPrintable(ratio.verdict(1.5)));
    std::printf("    every trigger made anew: %s\n\n", renewed ? "yes" : "NO");
    std::fflush(stdout);
}

// The start on a register of `income` rows and a tenth as many taxpayers with every marker gone
// (each table copied with its rows), until its main window is exposed and its check of the whole
// file has ended: its peak memory against the file's size and against the same register's normal
// start. The environment stays in the work directory ("memory", its database the register
// without markers) for a start under a bound of the address space (ulimit -v).
void memoryCase(const QString &work, int income, int rounds)
{
    const QString env = work + QStringLiteral("/memory");
    const QString live = firstStart(env);
    const QString normal = work + QStringLiteral("/memory-normal.db"), bare = work + QStringLiteral("/memory-nomarkers.db");
    makeRegister(normal, income, income / 10);
    startOnce(env, normal, live);
    copyFile(normal, bare);
    removeMarkers(bare);

    PerRound normalS = perRound(rounds), bareS = perRound(rounds);
    PerRound normalM = perRound(rounds), bareM = perRound(rounds);
    interleave(rounds, {[&](int r) {
                            normalS[r] = startOn(env, normal, live, &normalM[r]);
                        },
                        [&](int r) {
                            bareS[r] = startOn(env, bare, live, &bareM[r]);
                        }});
    const double fileMiB = double(QFileInfo(normal).size()) / 1048576.0;
    std::printf("program start, register of %d income rows and %d taxpayers (%.1f MiB), every marker gone; load %s\n", income, income / 10,
                fileMiB, qPrintable(loadAverage()));
    std::printf("  %-54s %8.2f s %8.1f MiB peak\n", "normal start", median(normalS), median(normalM));
    std::printf("  %-54s %8.2f s %8.1f MiB peak (%.2f of the file)\n", "start that copies every table", median(bareS), median(bareM),
                median(bareM) / fileMiB);
    copyFile(bare, live);
    std::printf("  environment %s, its database the register without markers\n\n", qPrintable(env));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    g_clock.start();
    if (argc >= 2 && QByteArray(argv[1]) == "--child") {
        g_child = true;
        alarm(3000);
        char *args[] = {argv[0], nullptr};
        return runMorvik2013(1, args);
    }
    QApplication app(argc, argv);
    installTextCollations();
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 3;
    QTemporaryDir temp;
    const QString work = args.size() > 2 ? args.at(2) : temp.path();
    QList<int> sizes{76000, 380000};
    if (args.size() > 3) {
        sizes.clear();
        for (const QString &s : args.at(3).split(QLatin1Char(',')))
            sizes << s.toInt();
    }
    QList<int> triggerRows{10000, 1000000};
    if (args.size() > 4) {
        triggerRows.clear();
        for (const QString &s : args.at(4).split(QLatin1Char(',')))
            triggerRows << s.toInt();
    }
    const QStringList cases = args.size() > 5 ? args.at(5).split(QLatin1Char(',')) : QStringList{"rebuild", "triggers", "saves", "start", "upgrade"};
    QDir().mkpath(work);
    if (cases.contains(QLatin1String("rebuild")))
        for (int income : sizes)
            rebuildCase(work, income, rounds);
    if (cases.contains(QLatin1String("triggers")))
        for (int rows : std::as_const(triggerRows))
            for (const QString &table : {QStringLiteral("virdoh"), QStringLiteral("posebe"), QStringLiteral("vir41"), QStringLiteral("virpn2")})
                triggerCase(work, table, rows, rounds);
    if (cases.contains(QLatin1String("saves")))
        saveCase(work, 500, rounds);
    if (cases.contains(QLatin1String("start")))
        startCase(work, sizes.last(), rounds);
    if (cases.contains(QLatin1String("upgrade")))
        upgradeCase(work, sizes.last(), rounds);
    if (cases.contains(QLatin1String("memory")))
        memoryCase(work, sizes.last(), rounds);
    return 0;
}
