// The program with a register of 100 000 taxpayers, as its user waits for it, against its floors
// measured side by side in the same run:
//
//  - start-up: the program's own start-up (runMorvik2013, the function main() calls), with an
//    empty register and with 100 000 taxpayers (and as many VIR.DAT rows), against an empty
//    QMainWindow of the same Qt in the same binary; time and peak memory of each process, the
//    cases run in rounds and each ratio the median of the rounds' ratios, with its spread. The
//    clock runs as the user waits: from the exec of the process (the moment this benchmark
//    starts it) until its main window is first exposed on a display, so loading the program,
//    connecting to the display and mapping the window count as well;
//  - the VIR.DAT entry window opened through the main window's enter command, until it is
//    exposed, and a taxpayer's name typed into its taxpayer lookup, key by key, until the lookup
//    shows that taxpayer (the slowest key and all keys);
//  - the VIR.DAT review list (100 000 rows) through the main window's review command until its
//    grid is first painted, against the sqlite3 shell running the list's own SQL until it has
//    written its first 40 rows, alternately first, the ratio the median of the pairs' ratios;
//    memory when the list is open and after reading every row.
//
// The entry and list runs give their command as a user would: once the main window is activated
// and a short pause has passed. Each measured run is a process of its own, and its windows go to
// a display: the one DISPLAY names, or, when there is none, an Xvfb (1920x1080, 24 bits) that the
// benchmark starts for its runs. Never offscreen: there an empty window does no display work, and
// the floor would not be one.
//
//   bench_startup [repetitions] [work directory, whose environments a later run reuses] [sqlite3]

#include "F000Sxxx.h"
#include "D022Osnova.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "TextCollations.h"
#include "benchmemory.h"
#include "childenv.h"
#include "display.h"
#include "pairedratio.h"
#include "syllables.h"
#include "database.h"
#include "dbwidgets.h"
#include "records.h"

#include "benchfiles.h"
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <unistd.h>

using namespace kqz;
using namespace kqz::bench;

namespace {

QString g_mode;
QString g_name;
double g_openMs = 0;

bool g_done = false;

// The name of the variable that carries the moment a run was started to the run.
constexpr char kExecVariable[] = "KQZ_BENCH_EXEC_NS";

// The system's monotonic clock, which the benchmark and its runs share.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// When the benchmark started this process (when the process began, run by hand).
qint64 g_execNs = 0;

double msSinceExec() { return double(monotonicNs() - g_execNs) / 1e6; }

// How long after the main window shows a user's first command comes, at the earliest.
constexpr int kUserPauseMs = 300;

// The run's figures; then the program ends as its user ends it ("Izhod"), so that the next start
// finds an orderly end (a killed run makes the next start check the whole file first).
void finish(const QString &line)
{
    if (g_done)
        return;
    g_done = true;
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    if (g_mode == QLatin1String("floor") || !FRM022XMni)
        _exit(0);
    QTimer::singleShot(0, qApp, [] { EndAsExitCommand(); });
}

QWidget *topLevelOf(QObject *o)
{
    if (!o->isWindowType())
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == o)
            return w;
    return nullptr;
}

// Sends one typed character as the keyboard does and lets the program answer it.
void typeKey(QWidget *target, QChar c)
{
    const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

// Watches the windows of the run: the main window (or the floor's window) exposed ends a
// start-up run; the entry and list runs go on from there.
class Watcher : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (g_done)
            return false;
        if (e->type() == QEvent::Expose && !m_mainShown) {
            QWidget *w = topLevelOf(o);
            if (w && static_cast<QWindow *>(o)->isExposed() &&
                (QByteArray(w->metaObject()->className()).contains("TFRM022XMni") || (g_mode == QLatin1String("floor") && qobject_cast<QMainWindow *>(w)))) {
                m_mainShown = true;
                const double ms = msSinceExec();
                if (g_mode == QLatin1String("program") || g_mode == QLatin1String("floor")) {
                    finish(QStringLiteral("%1 %2").arg(ms).arg(statusValue("VmHWM:")));
                    return false;
                }
                QTimer::singleShot(0, qApp, [this] { whenSettled(); });
            }
        }
        if (e->type() == QEvent::Expose && m_started && !m_windowShown) {
            QWidget *w = topLevelOf(o);
            if (w && static_cast<QWindow *>(o)->isExposed() && w != FRM022XMni) {
                m_windowShown = true;
                g_openMs = m_window.nsecsElapsed() / 1e6;
                if (g_mode == QLatin1String("entry") || g_mode == QLatin1String("shot"))
                    QTimer::singleShot(0, qApp, [w] { typeName(w); });
            }
        }
        if (e->type() == QEvent::Paint && m_started && !m_painted && g_mode == QLatin1String("list")) {
            // the first paint of a list window's grid, whichever class the kind's list has
            auto *grid = o->parent() ? qobject_cast<DBGrid *>(o->parent()) : nullptr;
            if (!grid || o != grid->viewport() || !qobject_cast<TFRM000Sxxx *>(grid->window()))
                return false;
            m_grid = grid;
            m_painted = true;
            QTimer::singleShot(0, qApp, [this] { listPainted(); });
        }
        return false;
    }

private:
    // As a user does: the command comes once the start-up's own steps after the first paint
    // (the activation, the whole-file check beside the windows) had their moment.
    void whenSettled()
    {
        if (!FRM022XMni->Activated()) {
            QTimer::singleShot(10, qApp, [this] { whenSettled(); });
            return;
        }
        QTimer::singleShot(kUserPauseMs, qApp, [this] { startWindow(); });
    }

    void startWindow()
    {
        m_started = true;
        m_window.start();
        if (g_mode == QLatin1String("entry") || g_mode == QLatin1String("shot")) {
            FRM022XMni->Vnos(QStringLiteral("VIR.DAT"));
        } else {
            FRM022XMni->Pregled(QStringLiteral("VIR.DAT"));
        }
    }

    static void typeName(QWidget *entry)
    {
        auto *combo = entry->findChild<DBLookupCombo *>(QStringLiteral("DBComboZavezanec"));
        if (!combo) {
            finish(QStringLiteral("no taxpayer lookup"));
            return;
        }
        combo->setFocus();
        double slowest = 0;
        QElapsedTimer all;
        all.start();
        for (QChar c : g_name) {
            QElapsedTimer one;
            one.start();
            typeKey(combo, c);
            slowest = std::max(slowest, one.nsecsElapsed() / 1e6);
        }
        const double total = all.nsecsElapsed() / 1e6;
        const bool found = combo->currentText() == g_name;
        if (g_mode == QLatin1String("shot")) {
            // the screen as the user sees it, the taxpayer's list open at the person found
            combo->showPopup();
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 500)
                QCoreApplication::processEvents();
            const QString png = qEnvironmentVariable("BENCH_SHOT", QStringLiteral("entry.png"));
            QGuiApplication::primaryScreen()->grabWindow(0).save(png);
            finish(QStringLiteral("%1 %2 %3").arg(found ? 1 : 0).arg(png).arg(combo->currentText()));
            return;
        }
        finish(QStringLiteral("%1 %2 %3 %4 %5").arg(g_openMs).arg(slowest).arg(total).arg(found ? 1 : 0).arg(statusValue("VmHWM:")));
    }

    void listPainted()
    {
        const double paintMs = m_window.nsecsElapsed() / 1e6;
        const qint64 open = statusValue("VmRSS:");
        DataSet *ds = m_grid->dataSet();
        const QString sql = ds->SQL.join(QLatin1Char('\n'));
        QStringList params;
        for (auto it = ds->Params.constBegin(); it != ds->Params.constEnd(); ++it)
            params << it.key() + QLatin1Char('\x1f') + it.value().toString();
        ds->last();
        const qint64 all = statusValue("VmRSS:");
        QFile f(g_name);
        if (f.open(QIODevice::WriteOnly)) {
            f.write((sql + QStringLiteral("\n\x1e") + params.join(QLatin1Char('\x1d'))).toUtf8());
            f.close();   // finish() leaves without destructors
        }
        finish(QStringLiteral("%1 %2 %3 %4").arg(paintMs).arg(open).arg(all).arg(ds->fetchedCount()));
    }

    bool m_mainShown = false, m_started = false, m_windowShown = false, m_painted = false;
    QElapsedTimer m_window;
    QPointer<DBGrid> m_grid;
};

void installWatcher()
{
    auto *w = new Watcher;
    w->setParent(qApp);
    qApp->installEventFilter(w);
}
Q_COREAPP_STARTUP_FUNCTION(installWatcher)

// ---- the environments -------------------------------------------------------------------------

// The display of every run's windows.
WindowDisplay g_display;

QStringList runChild(const QString &dir, const QStringList &args, double *wallMs = nullptr)
{
    QProcess child;
    QProcessEnvironment env = environmentOf(dir);
    g_display.applyTo(env);
    QElapsedTimer t;
    env.insert(QString::fromLatin1(kExecVariable), QString::number(monotonicNs()));
    child.setProcessEnvironment(env);
    t.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
    }
    if (wallMs)
        *wallMs = t.nsecsElapsed() / 1e6;
    const QStringList v = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (child.exitCode() != 0 || v.isEmpty())
        std::fprintf(stderr, "run %s failed: %s\n", qPrintable(args.join(' ')), child.readAllStandardError().constData());
    return v;
}

QString databaseOf(const QString &dir)
{
    QDirIterator it(dir + QStringLiteral("/data"), {QStringLiteral("morvik.db")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// An environment whose first start built the database; with `taxpayers`, that many taxpayers
// and one VIR.DAT row each (ten payers, the working year 2013). Returns the name of one taxpayer
// deep in the list, as the lookup shows it.
QString prepare(const QString &dir, int taxpayers)
{
    const QString marker = dir + QStringLiteral("/ready");
    QFile ready(marker);
    if (ready.open(QIODevice::ReadOnly))
        return QString::fromUtf8(ready.readAll());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    runChild(dir, {QStringLiteral("--child"), QStringLiteral("program")});
    const QString file = databaseOf(dir);
    if (file.isEmpty()) {
        std::fprintf(stderr, "the first start made no database in %s\n", qPrintable(dir));
        std::exit(1);
    }
    QString typed;
    if (taxpayers > 0) {
        installTextCollations();
        QSqlDatabase db = openDatabaseFile(QStringLiteral("FILL"), file);
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // the two tables' indexes and triggers go while the rows go in, and come back as they were
        QStringList again;
        q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL "
                              "AND lower(tbl_name) IN ('posebe', 'virdoh')"));
        QStringList drop;
        while (q.next()) {
            drop << QStringLiteral("DROP %1 \"%2\"").arg(q.value(0).toString(), q.value(1).toString());
            again << q.value(2).toString();
        }
        for (const QString &d : drop)
            q.exec(d);
        auto fill = std::make_unique<Transaction>(db);
        q.prepare(QStringLiteral("INSERT INTO POsebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, ?, ?, ?, ?)"));
        quint32 seed = 7;
        for (int i = 1; i <= 10; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Izplačevalec %1 d.o.o.").arg(i));
            q.addBindValue(QVariant(QMetaType::fromType<QString>()));
            q.addBindValue(QStringLiteral("Ljubljana"));
            q.addBindValue(QString::number(20000000 + i));
            q.addBindValue(QStringLiteral("P"));
            if (!q.exec())
                throw toDatabaseError(q.lastError());
        }
        for (int i = 0; i < taxpayers; ++i) {
            const QString first = syllables(seed, 2), last = syllables(seed, 3);
            if (i == taxpayers * 7 / 10)
                typed = last + QLatin1Char(' ') + first;
            q.addBindValue(1000 + i);
            q.addBindValue(first);
            q.addBindValue(last);
            q.addBindValue(syllables(seed, 2) + QStringLiteral(" ") + QString::number(i % 97 + 1));
            q.addBindValue(QString::number(10000000 + i));
            q.addBindValue(QStringLiteral("Z"));
            if (!q.exec())
                throw toDatabaseError(q.lastError());
        }
        QSqlQuery codes(db);
        codes.exec(QStringLiteral("SELECT ID_VRSTADOH FROM VRSTADOH ORDER BY SIFRA"));
        QVariantList codeKeys;
        while (codes.next())
            codeKeys << codes.value(0);
        q.prepare(QStringLiteral("INSERT INTO VirDoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Stroski, AkontacijaRS, "
                                 "AkontacijaEU, Prispevki, Rezident) VALUES (?, '2013', ?, ?, ?, ?, 0, ?, 0, 0, 'R')"));
        for (int i = 0; i < taxpayers; ++i) {
            q.addBindValue(i + 1);
            q.addBindValue(1 + i % 10);
            q.addBindValue(1000 + i);
            q.addBindValue(codeKeys.value(i % std::max(1, int(codeKeys.size()))));
            q.addBindValue(1000.0 + (i % 5000) + 0.25);
            q.addBindValue(100.0 + (i % 300));
            if (!q.exec())
                throw toDatabaseError(q.lastError());
        }
        for (const QString &a : again)
            if (!q.exec(a))
                throw toDatabaseError(q.lastError());
        fill->commit();
        fill.reset();
        q = QSqlQuery();
        db = QSqlDatabase();
        closeDatabase(QStringLiteral("FILL"));
        // one start, so that what a first start does once is done
        runChild(dir, {QStringLiteral("--child"), QStringLiteral("program")});
    }
    if (ready.open(QIODevice::WriteOnly))
        ready.write(typed.toUtf8());
    return typed;
}

// The list's SQL as the sqlite3 shell can run it: bound values written in, text compared and
// ordered as BINARY (the shell has no SL collation).
QString shellSql(const QString &saved)
{
    const QStringList parts = saved.split(QLatin1Char('\x1e'));
    QString sql = parts.value(0);
    // the program's own collations, as near as the shell comes to them
    sql.replace(QRegularExpression(QStringLiteral("\\bCOLLATE\\s+SL_CI\\b"), QRegularExpression::CaseInsensitiveOption), QStringLiteral("COLLATE NOCASE"));
    sql.replace(QRegularExpression(QStringLiteral("\\bCOLLATE\\s+SL\\b"), QRegularExpression::CaseInsensitiveOption), QStringLiteral("COLLATE BINARY"));
    // a literal compared with a column of the program's collation: the shell compares it BINARY
    sql.replace(QRegularExpression(QStringLiteral("('(?:[^']|'')*')(?!\\s*COLLATE)")), QStringLiteral("\\1 COLLATE BINARY"));
    for (const QString &p : parts.value(1).split(QLatin1Char('\x1d'), Qt::SkipEmptyParts)) {
        const QStringList kv = p.split(QLatin1Char('\x1f'));
        QString name = kv.value(0);
        if (!name.startsWith(QLatin1Char(':')))
            name.prepend(QLatin1Char(':'));
        QString value = kv.value(1);
        bool number = false;
        value.toDouble(&number);
        sql.replace(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("\\b")),
                    number ? value : QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("' COLLATE BINARY"));
    }
    const qsizetype at = sql.lastIndexOf(QRegularExpression(QStringLiteral("ORDER\\s+BY\\s"), QRegularExpression::CaseInsensitiveOption));
    if (at >= 0) {
        const QString head = sql.left(at), order = sql.mid(at).section(QRegularExpression(QStringLiteral("\\s")), 2);
        QStringList terms;
        for (const QString &t : order.split(QLatin1Char(','), Qt::SkipEmptyParts))
            terms << t.trimmed() + QStringLiteral(" COLLATE BINARY");
        sql = head + QStringLiteral("ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    return sql + QStringLiteral(";\n");
}

// The shell's time to its first 40 rows of the statement.
double shellFirstRows(const QString &sqlite3, const QString &database, const QString &sql)
{
    QProcess shell;
    QElapsedTimer t;
    t.start();
    shell.start(sqlite3, {QStringLiteral("-readonly"), database});
    shell.write(sql.toUtf8());
    shell.closeWriteChannel();
    int lines = 0;
    QByteArray out;
    while (lines < 40 && shell.waitForReadyRead(60000)) {
        out += shell.readAllStandardOutput();
        lines = int(out.count('\n'));
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (lines < 40)
        std::fprintf(stderr, "sqlite3 gave %d rows: %s\n", lines, shell.readAllStandardError().constData());
    shell.kill();
    shell.waitForFinished();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    g_execNs = monotonicNs();
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        bool stamped = false;
        const qint64 exec = qEnvironmentVariable(kExecVariable).toLongLong(&stamped);
        if (stamped && exec > 0 && exec <= g_execNs)
            g_execNs = exec;
        alarm(300); // a run that waits on a window it never sees ends
        g_mode = QString::fromLatin1(argv[2]);
        g_name = argc >= 4 ? QString::fromUtf8(argv[3]) : QString();
        if (g_mode == QLatin1String("floor")) {
            QApplication app(argc, argv);
            QMainWindow w;
            w.showMaximized();
            return app.exec();
        }
        char *args[] = {argv[0], nullptr};
        return runMorvik2013(1, args);
    }
    QCoreApplication app(argc, argv);
    QString noDisplay;
    if (!g_display.open(&noDisplay)) {
        std::fprintf(stderr, "no display for the runs' windows: %s\n", qPrintable(noDisplay));
        return 1;
    }
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir temp;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    const QString sqlite3 = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStandardPaths::findExecutable(QStringLiteral("sqlite3"));

    const QString empty = work + QStringLiteral("/empty"), full = work + QStringLiteral("/taxpayers100000");
    prepare(empty, 0);
    const QString name = prepare(full, 100000);
    // one start of each unmeasured, so that what a build's first start does once is done
    runChild(empty, {QStringLiteral("--child"), QStringLiteral("program")});
    runChild(full, {QStringLiteral("--child"), QStringLiteral("program")});

    // Start-up in rounds: floor, empty register, 100 000 taxpayers, each round starting one case
    // further on, so that each case follows each other case as often (a run pays for what the X
    // server still does for the run before it); each ratio is taken within a round.
    PerRound t[3], m[3];
    for (int c = 0; c < 3; ++c) {
        t[c] = kqz::bench::perRound(repetitions);
        m[c] = kqz::bench::perRound(repetitions);
    }
    const auto startCase = [&](int c) {
        return [&, c](int r) {
            const QString dirs[3] = {empty, empty, full};
            const char *modes[3] = {"floor", "program", "program"};
            const QStringList v = runChild(dirs[c], {QStringLiteral("--child"), QString::fromLatin1(modes[c])});
            if (v.size() >= 2) {
                t[c][r] = v[0].toDouble();
                m[c][r] = v[1].toDouble() / 1024.0;
            }
        };
    };
    kqz::bench::interleave(repetitions, {startCase(0), startCase(1), startCase(2)});
    std::printf("Start-up from exec to the main window first exposed on display %s%s (%d rounds, load %s)\n", qPrintable(g_display.name()),
                g_display.own() ? " (Xvfb of this run)" : "", repetitions, qPrintable(loadAverage()));
    std::printf("%-34s %10s %14s\n", "case (median)", "ms", "peak MiB");
    const char *names[3] = {"empty QMainWindow (floor)", "empty register", "100 000 taxpayers"};
    for (int c = 0; c < 3; ++c)
        std::printf("%-34s %10.1f %14.1f\n", names[c], median(t[c]), median(m[c]));
    std::printf("ratios, median of the rounds' ratios (spread):\n");
    const auto ratioLine = [](const char *name, const PairedRatio &ratio, double goal) {
        std::printf("  %-32s %s   (%s)\n", name, qPrintable(ratio.text()), qPrintable(ratio.verdict(goal)));
    };
    ratioLine("empty register / floor, time", PairedRatio(t[1], t[0]), 3);
    ratioLine("empty register / floor, memory", PairedRatio(m[1], m[0]), 3);
    ratioLine("100 000 / empty register, time", PairedRatio(t[2], t[1]), 1.3);
    ratioLine("100 000 / empty register, memory", PairedRatio(m[2], m[1]), 1.3);
    std::printf("\n");

    // The entry window and typing a name.
    QList<double> open, slowest, total;
    int found = 0;
    for (int r = 0; r < repetitions; ++r) {
        const QStringList v = runChild(full, {QStringLiteral("--child"), QStringLiteral("entry"), name});
        if (v.size() >= 4) {
            open << v[0].toDouble();
            slowest << v[1].toDouble();
            total << v[2].toDouble();
            found += v[3].toInt();
        }
    }
    std::printf("VIR.DAT entry window, 100 000 taxpayers (median of %d runs, load %s)\n", repetitions, qPrintable(loadAverage()));
    std::printf("%-34s %10.1f ms   (goal <= 100)\n", "open to exposed", median(open));
    std::printf("%-34s %10.1f ms   (goal <= 50)\n", "typing: slowest key", median(slowest));
    std::printf("%-34s %10.1f ms   (%d characters, \"%s\", found in %d of %d runs)\n\n", "typing: all keys", median(total),
                int(name.size()), name.toUtf8().constData(), found, repetitions);

    // The review list against the shell, alternately first; the shell runs the SQL the list
    // saved (the same in every run: the list runs first in the first round).
    const QString sqlFile = work + QStringLiteral("/list.sql");
    PerRound paint = kqz::bench::perRound(repetitions), shell = kqz::bench::perRound(repetitions);
    PerRound openKiB = kqz::bench::perRound(repetitions), allKiB = kqz::bench::perRound(repetitions);
    const auto listRun = [&](int r) {
        const QStringList v = runChild(full, {QStringLiteral("--child"), QStringLiteral("list"), sqlFile});
        if (v.size() < 4)
            return;
        paint[r] = v[0].toDouble();
        openKiB[r] = v[1].toDouble();
        allKiB[r] = v[2].toDouble();
    };
    const auto shellRun = [&](int r) {
        QFile f(sqlFile);
        if (!sqlite3.isEmpty() && f.open(QIODevice::ReadOnly))
            shell[r] = shellFirstRows(sqlite3, databaseOf(full), shellSql(QString::fromUtf8(f.readAll())));
    };
    kqz::bench::interleave(repetitions, {listRun, shellRun});
    const PairedRatio listRatio(paint, shell), memoryRatio(allKiB, openKiB);
    std::printf("VIR.DAT review list, 100 000 rows (%d rounds, load %s)\n", repetitions, qPrintable(loadAverage()));
    std::printf("%-34s %10.1f ms\n", "sqlite3 shell, first 40 rows", median(shell));
    std::printf("%-34s %10.1f ms   ratio %s (%s)\n", "list, first paint", median(paint), qPrintable(listRatio.text()),
                qPrintable(listRatio.verdict(1.3)));
    std::printf("%-34s %10.1f MiB\n", "memory, list open", median(openKiB) / 1024.0);
    std::printf("%-34s %10.1f MiB   ratio %s (%s)\n", "memory, every row read", median(allKiB) / 1024.0, qPrintable(memoryRatio.text()),
                qPrintable(memoryRatio.verdict(1.2)));
    return 0;
}
