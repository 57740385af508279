// The database step of start-up against the sqlite3 shell running the same statements.
//
// Two cases: the first start on an empty directory (37 tables, their indexes and triggers, 181
// built-in rows) and a start on an existing database (markers read, the hints table rebuilt).
// For each, the statements our start-up runs are recorded once through SQLite's trace hook,
// with their bound values filled in, and replayed by `sqlite3` on a fresh copy of the same
// starting state; the shell knows neither SL nor SL_CI, so those become NOCASE and BINARY.
// The shell runs them in one transaction: our transaction and savepoint statements are left out
// and the script is wrapped in BEGIN and COMMIT, so the floor is the same DDL and rows with one
// wait for the disk. Both sides run with the same pragmas (rollback journal, synchronous FULL).
// The sides run in rounds, each round starting with another side. Prints the median of each side
// and the median of the rounds' ratios ours / shell with its spread, and the same against the
// script run through sqlite3_exec in this process (SQLite without the shell's own work).
//
//   bench_database [repetitions] [directory for the databases] [path of sqlite3]

#include "D022Osnova.h"
#include "TextCollations.h"
#include "U022Baze.h"
#include "database.h"
#include "pairedratio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace kqz;
using kqz::bench::median;
using kqz::bench::PairedRatio;
using kqz::bench::PerRound;

namespace {

int traceStatement(unsigned, void *ctx, void *stmt, void *sql)
{
    // Statements inside triggers come as comments; the trigger itself runs again in the shell.
    if (QByteArray(static_cast<const char *>(sql)).startsWith("--"))
        return 0;
    char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
    static_cast<QStringList *>(ctx)->append(QString::fromUtf8(expanded));
    sqlite3_free(expanded);
    return 0;
}

// Runs the database step as start-up does, recording every statement.
QStringList recordStart(const QString &dir)
{
    QStringList script = connectionPragmas();
    QSqlDatabase db = openDatabase(ImeBaze, dir);
    sqlite3_trace_v2(sqliteHandle(db), SQLITE_TRACE_STMT, &traceStatement, &script);
    PripraviBaze(dir);
    sqlite3_trace_v2(sqliteHandle(db), 0, nullptr, nullptr);
    db = QSqlDatabase();
    closeDatabase(ImeBaze);
    static const QRegularExpression transaction(QStringLiteral("^(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const int pragmas = int(connectionPragmas().size());
    for (int i = 0; i < script.size(); ++i) {
        QString s = script.at(i);
        if (transaction.match(s.trimmed()).hasMatch())
            continue;
        s.replace(QStringLiteral("COLLATE SL_CI"), QStringLiteral("COLLATE NOCASE"));
        s.replace(QStringLiteral(" COLLATE SL"), QString());
        s += QStringLiteral(";\n");
        out << s;
        if (i == pragmas - 1)
            out << QStringLiteral("BEGIN;\n");
    }
    out << QStringLiteral("COMMIT;\n");
    return out;
}

double timeOurs(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    StartDatabase(dir);
    const double ms = t.nsecsElapsed() / 1e6;
    delete DM022Osnova;
    return ms;
}

double timeShell(const QString &shell, const QString &dbFile, const QString &scriptFile)
{
    QProcess p;
    p.setStandardInputFile(scriptFile);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(shell, {QStringLiteral("-batch"), QStringLiteral("-bail"), dbFile});
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return ms;
}

// The same script through the C library in this process, without the shell's own reading and
// printing: the cost of SQLite itself.
double timeLibrary(const QString &dbFile, const QByteArray &script)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        std::exit(1);
    char *error = nullptr;
    if (sqlite3_exec(db, script.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3_exec failed: %s\n", error);
        std::exit(1);
    }
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

void writeFile(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    f.write(lines.join(QString()).toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int reps = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 9;
    const QString shell = args.size() > 3 ? args.at(3) : QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::fprintf(stderr, "sqlite3 not found (Debian package sqlite3)\n");
        return 1;
    }
    // On a disk both sides wait for the same syncs; on tmpfs (/dev/shm) the syncs cost nothing
    // and the comparison is of the work itself.
    QTemporaryDir tmp(args.size() > 2 ? QDir(args.at(2)).filePath(QStringLiteral("bench-XXXXXX")) : QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot create a directory for the databases\n");
        return 1;
    }
    installTextCollations();
    // The collation table is built once at program start; not part of the database step.
    {
        const QString warm = tmp.filePath(QStringLiteral("warm"));
        QDir().mkpath(warm);
        timeOurs(warm);
    }

    // Scripts of both cases, recorded once.
    const QString recDir = tmp.filePath(QStringLiteral("rec"));
    makePrivateDirectory(recDir);
    const QStringList firstScript = recordStart(recDir);
    const QStringList againScript = recordStart(recDir);
    writeFile(tmp.filePath(QStringLiteral("first.sql")), firstScript);
    writeFile(tmp.filePath(QStringLiteral("again.sql")), againScript);
    // The shell's existing database: what its first-start script leaves.
    const QString shellBase = tmp.filePath(QStringLiteral("shell-base.db"));
    timeShell(shell, shellBase, tmp.filePath(QStringLiteral("first.sql")));

    const QByteArray firstSql = firstScript.join(QString()).toUtf8();
    const QByteArray againSql = againScript.join(QString()).toUtf8();
    // Each round runs the three sides of the first start, then of the start on an existing
    // database, each time starting with another side; ours starts again on what its first start
    // of the round made.
    PerRound oursFirst = kqz::bench::perRound(reps), shellFirst = oursFirst, libFirst = oursFirst;
    PerRound oursAgain = oursFirst, shellAgain = oursFirst, libAgain = oursFirst;
    const QString firstFile = tmp.filePath(QStringLiteral("first.sql")), againFile = tmp.filePath(QStringLiteral("again.sql"));
    const auto ours = [&](int i) { return tmp.filePath(QStringLiteral("ours%1").arg(i)); };
    const auto copyOfBase = [&](const QString &name) {
        const QString copy = tmp.filePath(name);
        QFile::copy(shellBase, copy);
        return copy;
    };
    for (int i = 0; i < reps; ++i) {
        kqz::bench::runRound(i, {[&](int r) { oursFirst[r] = timeOurs(ours(r)); },
                                 [&](int r) { shellFirst[r] = timeShell(shell, tmp.filePath(QStringLiteral("shell%1.db").arg(r)), firstFile); },
                                 [&](int r) { libFirst[r] = timeLibrary(tmp.filePath(QStringLiteral("lib%1.db").arg(r)), firstSql); }});
        kqz::bench::runRound(i, {[&](int r) { oursAgain[r] = timeOurs(ours(r)); },
                                 [&](int r) { shellAgain[r] = timeShell(shell, copyOfBase(QStringLiteral("shell-again%1.db").arg(r)), againFile); },
                                 [&](int r) { libAgain[r] = timeLibrary(copyOfBase(QStringLiteral("lib-again%1.db").arg(r)), againSql); }});
    }

    std::printf("databases in %s\n", qPrintable(QDir::toNativeSeparators(tmp.path())));
    std::printf("statements: first start %lld, start on an existing database %lld\n", qint64(firstScript.size()), qint64(againScript.size()));
    std::printf("(ratios: median of the rounds' ratios, with their spread)\n");
    std::printf("%-31s %9s %11s %14s\n", "case (median of runs)", "ours ms", "sqlite3 ms", "sqlite3_exec ms");
    const auto line = [](const char *name, const PerRound &o, const PerRound &sh, const PerRound &lib) {
        std::printf("%-31s %9.2f %11.2f %14.2f\n", name, median(o), median(sh), median(lib));
        std::printf("  ratio ours / sqlite3:      %s\n", qPrintable(PairedRatio(o, sh).text()));
        std::printf("  ratio ours / sqlite3_exec: %s\n", qPrintable(PairedRatio(o, lib).text()));
    };
    line("first start, empty directory", oursFirst, shellFirst, libFirst);
    line("start on an existing database", oursAgain, shellAgain, libAgain);
    return 0;
}
