// Writing VIR.DAT from 200 000 income rows of 2 000 payers against the sqlite3 shell running the
// bare grouping query on the same database, in the same run.
//
// The database is built by the program's own schema builder and filled with 2 000 payers, 20 000
// taxpayers and 100 income rows per payer (50 taxpayers with two income codes each). Our side is
// the whole delivery step: the criterion merged into the query, the query opened and read, every
// line made and written in code page 1250 with the totals after each payer. The shell's side runs
// the same SELECT with its output thrown away; it knows no SL collation, so its text columns are
// compared as BINARY. Prints the best of the runs of each side and the ratio ours / shell.
//
//   bench_delivery [runs] [work directory, whose database a later run reuses] [path of sqlite3]
//
// With BENCH_PARTS set it also times the query alone: through QSqlQuery, through QSqlQuery with
// BINARY text, through sqlite3_step, read through the dataset, and read once as the writer reads
// it (the fetched rows, then the engine's cursor). With BENCH_KEEP set to a path the written
// file is copied there (to compare the bytes of two builds).

#include "D022Osnova.h"
#include "D022Pdoh.h"
#include "F022Napake.h"
#include "Uzlijsql.h"
#include "database.h"
#include "dialogs.h"
#include "silentdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace kqz;

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

void fill(QSqlDatabase db)
{
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    QSqlQuery person(db);
    person.prepare(QStringLiteral("INSERT INTO POsebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, ?, 'Ljubljana', ?, ?)"));
    int key = 0;
    for (int p = 0; p < 2000; ++p) {
        person.addBindValue(++key);
        person.addBindValue(QStringLiteral("PODJETJE %1 d.o.o.").arg(p));
        person.addBindValue(QVariant());
        person.addBindValue(QStringLiteral("1%1").arg(p, 7, 10, QLatin1Char('0')));
        person.addBindValue(QStringLiteral("P"));
        person.exec();
    }
    for (int z = 0; z < 20000; ++z) {
        person.addBindValue(++key);
        person.addBindValue(QStringLiteral("Janez%1").arg(z % 97));
        person.addBindValue(QStringLiteral("Čebašek%1").arg(z));
        person.addBindValue(QStringLiteral("5%1").arg(z, 7, 10, QLatin1Char('0')));
        person.addBindValue(QStringLiteral("Z"));
        person.exec();
    }
    QSqlQuery income(db);
    income.prepare(QStringLiteral("INSERT INTO VirDoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Stroski, AkontacijaRS, "
                                  "AkontacijaEU, Prispevki, UpoVzd, Rezident) VALUES (?, '2013', ?, ?, ?, ?, ?, ?, 0, ?, NULL, 'R')"));
    int id = 0;
    for (int p = 0; p < 2000; ++p) {
        for (int t = 0; t < 50; ++t) {
            const int taxpayer = 2001 + (p * 50 + t * 7) % 20000;
            for (int k = 0; k < 2; ++k) {
                income.addBindValue(++id);
                income.addBindValue(p + 1);
                income.addBindValue(taxpayer);
                income.addBindValue(1 + (t + k * 5) % 24);
                income.addBindValue(1000.0 + id % 1000 + 0.125);
                income.addBindValue(0.0);
                income.addBindValue((id % 300) * 0.5);
                income.addBindValue((id % 700) * 0.25);
                income.exec();
            }
        }
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? args.at(1).toInt() : 3;
    QTemporaryDir tmp;
    qputenv("KQZ_REGISTRY", QFile::encodeName(tmp.filePath(QStringLiteral("registry.ini"))));
    const QString sqlite3 = args.size() > 3 ? args.at(3) : QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    bench::SilentDialogs dialogs;
    DialogService::install(&dialogs);

    // A work directory that already holds the database from an earlier run is used as it is.
    const QString dir = (args.size() > 2 ? args.at(2) : tmp.path()) + QStringLiteral("/bench_delivery_data");
    const bool built = QFileInfo::exists(dir + QStringLiteral("/morvik.db"));
    QDir().mkpath(dir);
    QElapsedTimer prep;
    prep.start();
    StartDatabase(dir);
    if (!built)
        fill(openConnection(QStringLiteral("MORVIK")));
    std::printf("database built and filled in %.1f s\n", seconds(prep));
    FRM022Napake = new TFRM022Napake;
    DM022PDoh = new TDM022PDoh;

    const QStringList criterion{QStringLiteral("WHERE VIR.LL='2013'")};
    DataSet &q = DM022PDoh->QVdh;
    const QStringList designed = q.SQL;
    MergeSql(criterion, q.SQL);
    const QStringList merged = q.SQL;
    q.SQL = designed;
    // The shell's copy of the same statement: it knows no SL, so the criterion's year is
    // compared as BINARY (the query's own grouping and order are BINARY already).
    QString shellSql = merged.join(QLatin1Char('\n'));
    shellSql.replace(QStringLiteral("VIR.LL='2013'"), QStringLiteral("VIR.LL COLLATE BINARY = '2013'"));
    shellSql += QLatin1Char(';');

    if (qEnvironmentVariableIsSet("BENCH_PARTS")) {
        QElapsedTimer t;
        t.start();
        QSqlQuery raw(openConnection(QStringLiteral("MORVIK")));
        raw.setForwardOnly(true);
        raw.exec(merged.join(QLatin1Char('\n')));
        int n = 0;
        while (raw.next())
            ++n;
        std::printf("raw QSqlQuery: %.2f s %d rows\n", seconds(t), n);
        t.start();
        QSqlQuery bin(openConnection(QStringLiteral("MORVIK")));
        bin.setForwardOnly(true);
        bin.exec(shellSql);
        n = 0;
        while (bin.next())
            ++n;
        std::printf("raw QSqlQuery BINARY: %.2f s %d rows\n", seconds(t), n);
        t.start();
        {
            ::sqlite3 *h = sqliteHandle(openConnection(QStringLiteral("MORVIK")));
            sqlite3_stmt *st = nullptr;
            const QByteArray sql = merged.join(QLatin1Char('\n')).toUtf8();
            sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
            n = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                ++n;
            sqlite3_finalize(st);
        }
        std::printf("sqlite3_step SL: %.2f s %d rows\n", seconds(t), n);
        t.start();
        q.SQL = merged;
        q.open();
        n = 0;
        for (q.first(); !q.eof(); q.next())
            ++n;
        q.close();
        q.SQL = designed;
        std::printf("DataSet: %.2f s %d rows\n", seconds(t), n);
        t.start();
        q.SQL = merged;
        n = 0;
        {
            RowPass pass(q);
            while (pass.next())
                ++n;
        }
        q.close();
        q.SQL = designed;
        std::printf("one pass: %.2f s %d rows\n", seconds(t), n);
    }
    const QString out = tmp.filePath(QStringLiteral("VIR.DAT"));
    double best = 1e9, bestShell = 1e9;
    int lines = 0;
    qint64 shellRows = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        q.SQL = merged;
        q.open();
        lines = DM022PDoh->PripraviDatoteko(q, out);
        q.close();
        q.SQL = designed;
        best = std::min(best, seconds(t));
        std::printf("writer run %d: %.2f s\n", r + 1, seconds(t));
        std::fflush(stdout);

        if (!sqlite3.isEmpty()) {
            QProcess shell;
            shell.setStandardOutputFile(QProcess::nullDevice());
            t.start();
            shell.start(sqlite3, {QDir(dir).filePath(QStringLiteral("morvik.db")), shellSql});
            shell.waitForFinished(-1);
            bestShell = std::min(bestShell, seconds(t));
            if (shell.exitCode() != 0) {
                std::printf("sqlite3 failed: %s\n%s\n", shell.readAllStandardError().constData(), qPrintable(shellSql));
                return 1;
            }
        }
    }
    if (!sqlite3.isEmpty()) {
        QProcess count;
        count.start(sqlite3, {QDir(dir).filePath(QStringLiteral("morvik.db")), shellSql});
        count.waitForFinished(-1);
        shellRows = count.readAllStandardOutput().count('\n');
    }
    if (qEnvironmentVariableIsSet("BENCH_KEEP")) {
        QFile::remove(qEnvironmentVariable("BENCH_KEEP"));
        QFile::copy(out, qEnvironmentVariable("BENCH_KEEP"));
    }
    std::printf("VIR.DAT from 200000 income rows of 2000 payers: %d lines, %.1f MB\n", lines, double(QFileInfo(out).size()) / 1048576.0);
    std::printf("writer (query, lines, totals, file):  %.2f s (best of %d)\n", best, runs);
    if (sqlite3.isEmpty()) {
        std::printf("no comparison: no sqlite3 shell found (Debian package \"sqlite3\")\n");
        return 0;
    }
    std::printf("sqlite3 shell, bare grouping query:   %.2f s (%lld rows), ratio %.2f\n", bestShell, shellRows, best / bestShell);
    return 0;
}
