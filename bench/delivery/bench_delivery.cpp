// Writing VIR.DAT from 200 000 income rows of 2 000 payers against the sqlite3 shell running the
// bare grouping query on the same database, in the same run.
//
// The database is built by the program's own schema builder and filled with 2 000 payers, 20 000
// taxpayers and 100 income rows per payer (50 taxpayers with two income codes each). Our side is
// the whole delivery step: the criterion merged into the query, the query opened and read, every
// line made and written in code page 1250 with the totals after each payer. The shell's side runs
// the same SELECT with its output thrown away; it knows no SL collation, so its text columns are
// compared as BINARY. The two sides run alternately first; prints the best of the runs of each
// side and the median of the pairs' ratios ours / shell, with its spread.
//
//   bench_delivery [runs] [work directory, whose database a later run reuses] [path of sqlite3]
//
// With BENCH_PARTS set it also times the query alone: through QSqlQuery, through QSqlQuery with
// BINARY text, through sqlite3_step, read through the dataset, and read once as the writer reads
// it (the fetched rows, then the engine's cursor). With BENCH_KEEP set to a path the written
// files are copied there (to compare the bytes of two builds).
//
// With BENCH_LAYOUTS set (BENCH_ONLY_LAYOUTS: without VIR.DAT) every other file the engine
// writes follows: its income table is filled once with 200 000 rows of the same payers, and its
// designed query (no criterion) is run by our writer and by the shell, text ordered as BINARY
// there; BENCH_FILE=VIRSUB.DAT takes one file. A file that tests each line against the database
// is timed without its test, and the test alone on 200 lines. Prints a table of the files.

#include "D022Osnova.h"
#include "D022Pdoh.h"
#include "U022Vzorci.h"
#include "F022Napake.h"
#include "Uzlijsql.h"
#include "database.h"
#include "pairedratio.h"
#include "dialogs.h"
#include "silentdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace kqz;

namespace {

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// The rows are written as the fitting triggers would leave them: the triggers stay out of the
// preparation, which they would slow down many times over.
struct TriggersOff {
    explicit TriggersOff(QSqlDatabase db) : h(sqliteHandle(db)) { sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr); }
    ~TriggersOff() { sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
    ::sqlite3 *h;
};

void fill(QSqlDatabase db)
{
    TriggersOff off(db);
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

// Fills an empty income table of another delivery file with 200 000 rows of the same 2 000
// payers, 100 each: its keys to persons and code lists from the column names, every other column
// from its declared type, text fitted to its width.
int fillTable(QSqlDatabase db, const QString &table)
{
    if (selectValue(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(table))).toInt() > 0)
        return 0;
    // the code lists by their key column
    QHash<QString, QVariantList> codes;
    {
        QSqlQuery tables(db);
        tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (tables.next()) {
            const QString t = tables.value(0).toString();
            QSqlQuery info(db);
            info.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk = 1").arg(t));
            if (info.next() && t.compare(table, Qt::CaseInsensitive) != 0) {
                const QString key = info.value(0).toString();
                QSqlQuery keys(db);
                keys.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 50").arg(quoteIdentifier(key), quoteIdentifier(t)));
                QVariantList list;
                while (keys.next())
                    list << keys.value(0);
                if (!list.isEmpty())
                    codes.insert(key.toUpper(), list);
            }
        }
    }
    if (!codes.contains(QStringLiteral("ID_SKUPNOSTI"))) {
        QSqlQuery(db).exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                                          "INSERT INTO Skupnosti (ID_Skupnosti, Naziv, KmgMid) SELECT i, 'Skupnost ' || i, "
                                          "printf('1%08d', i) FROM n"));
        QVariantList list;
        for (int i = 1; i <= 20; ++i)
            list << i;
        codes.insert(QStringLiteral("ID_SKUPNOSTI"), list);
    }
    struct Column {
        QString name, type;
        bool key;
    };
    QList<Column> columns;
    QSqlQuery info(db);
    info.exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1')").arg(table));
    while (info.next())
        columns << Column{info.value(0).toString(), info.value(1).toString().toUpper(), info.value(2).toInt() == 1};
    QStringList names, marks;
    for (const Column &c : std::as_const(columns)) {
        names << quoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    TriggersOff off(db);
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    static const QRegularExpression width(QStringLiteral("\\((\\d+)\\)"));
    // An averaged income is a part of a VIR.DAT income of the same payer, taxpayer, kind and
    // residency: its row takes the averaged kind of one of the two kinds its pair has in VirDoh
    // (see fill()), residency R and less than that income.
    const bool averaged = table.compare(QLatin1String("VirPovp"), Qt::CaseInsensitive) == 0;
    QHash<int, QVariant> averagedKind;
    if (averaged) {
        QSqlQuery kinds(db);
        kinds.exec(QStringLiteral("SELECT D.ID_VrstaDoh, P.ID_VrstaDohPov FROM VrstaDoh D, VrstaDohPov P WHERE D.Sifra = P.Sifra"));
        while (kinds.next())
            averagedKind.insert(kinds.value(0).toInt(), kinds.value(1));
    }
    int id = 0;
    for (int p = 0; p < 2000; ++p) {
        for (int k = 0; k < 100; ++k) {
            ++id;
            // The taxpayer of the pair; an averaged income takes the next pair that has a kind
            // to average.
            int t = k / 2;
            auto kindOf = [&](int pair) { return averagedKind.value(1 + pair % 24, averagedKind.value(1 + (pair + 5) % 24)); };
            for (int next = 0; averaged && next < 50 && !kindOf(t).isValid(); ++next)
                t = (t + 1) % 50;
            const QVariant kind = kindOf(t);
            const int taxpayer = 2001 + (p * 50 + t * 7) % 20000;
            for (const Column &c : std::as_const(columns)) {
                const QString n = c.name.toUpper();
                QVariant v;
                if (c.key)
                    v = id;
                else if (averaged && n == QLatin1String("ID_VRSTADOHPOV") && kind.isValid())
                    v = kind;
                else if (averaged && n == QLatin1String("REZIDENT"))
                    v = QStringLiteral("R");
                else if (averaged && n == QLatin1String("ZNESEK"))
                    v = 100.0 + id % 800;
                else if (n == QLatin1String("LL") || n == QLatin1String("LLLL") || n.startsWith(QLatin1String("LETO")))
                    v = QStringLiteral("2013");
                else if (n == QLatin1String("ID_POSEBE") || n == QLatin1String("ID_DELODAJALEC"))
                    v = p + 1;
                else if (n == QLatin1String("ID_ZAVEZANEC") || n == QLatin1String("ID_ZAVAROVANEC"))
                    v = taxpayer;
                else if (n == QLatin1String("ID_CLANA"))
                    v = 2001 + (taxpayer + 13) % 20000;
                else if (codes.contains(n))
                    v = codes.value(n).at(k % codes.value(n).size());
                else if (n.contains(QLatin1String("REZIDENT")))
                    v = k % 3 ? QStringLiteral("R") : QStringLiteral("N");
                else if (n.contains(QLatin1String("MM")) || n.startsWith(QLatin1String("MES")))
                    v = QString::number(1 + k % 12);
                else if (c.type.contains(QLatin1String("DATE")))
                    v = QStringLiteral("2013-%1-%2").arg(1 + k % 12, 2, 10, QLatin1Char('0')).arg(1 + id % 28, 2, 10, QLatin1Char('0'));
                else if (n == QLatin1String("DELEZ"))
                    v = (k % 8) * 12.5;   // a share in per cent
                else if (c.type.contains(QLatin1String("REAL")) || c.type.contains(QLatin1String("FLOA")))
                    v = 100.0 + id % 1000 + (k % 4) * 0.125;
                else {
                    const auto m = width.match(c.type);
                    const int w = m.hasMatch() ? m.captured(1).toInt() : 20;
                    v = (w == 1 ? QStringLiteral("D") : QStringLiteral("Čebašek %1 %2").arg(n.left(3)).arg(k)).left(w);
                }
                insert.addBindValue(v);
            }
            if (!insert.exec()) {
                std::printf("%s: %s\n", qPrintable(table), qPrintable(insert.lastError().text()));
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return -1;
            }
        }
    }
    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    return id;
}

// The shell's copy of a designed query: it knows no SL, so text is grouped, ordered and compared
// by MIN and MAX as BINARY (which costs it less than SL costs us).
QString forShell(const QStringList &sql)
{
    static const QRegularExpression minMax(QStringLiteral("\\b(MIN|MAX)\\(([\\w.]+)\\)"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (QString line : sql) {
        if (line.startsWith(QLatin1String("ORDER BY ")) || line.startsWith(QLatin1String("GROUP BY "))) {
            QStringList terms = line.mid(9).split(QLatin1Char(','));
            for (QString &t : terms)
                if (!t.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive))
                    t = t.trimmed() + QStringLiteral(" COLLATE BINARY");
            line = line.left(9) + terms.join(QLatin1Char(','));
        }
        line.replace(minMax, QStringLiteral("\\1(\\2 COLLATE BINARY)"));
        out << line;
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char(';');
}

struct Comparison {
    double writer = 1e9, shell = 1e9;
    kqz::bench::PairedRatio ratio;   // writer / shell, run by run
    int lines = 0;
    qint64 shellRows = 0;
    qint64 bytes = 0;
};

// Our writer on its query against the sqlite3 shell on the same text, alternately first: the best
// run of each side, and the ratio of each run's pair.
Comparison compare(TDM022Pisec &writer, DataSet &q, const QStringList &sql, const QString &shellSql, const QString &sqlite3,
                   const QString &database, const QString &out, int runs)
{
    Comparison c;
    const QStringList designed = q.SQL;
    double writerRun = 0, shellRun = 0;
    const auto writeFile = [&](int r) {
        QElapsedTimer t;
        t.start();
        q.SQL = sql;
        q.open();
        c.lines = writer.PripraviDatoteko(q, out);
        q.close();
        q.SQL = designed;
        writerRun = seconds(t);
        c.writer = std::min(c.writer, writerRun);
        std::printf("  writer run %d: %.2f s\n", r + 1, writerRun);
        std::fflush(stdout);
    };
    const auto runShell = [&](int) {
        if (sqlite3.isEmpty() || c.shell < 0)
            return;
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        shell.start(sqlite3, {database, shellSql});
        shell.waitForFinished(-1);
        shellRun = seconds(t);
        c.shell = std::min(c.shell, shellRun);
        if (shell.exitCode() != 0) {
            std::printf("sqlite3 failed: %s\n%s\n", shell.readAllStandardError().constData(), qPrintable(shellSql));
            c.shell = -1;
        }
    };
    for (int r = 0; r < runs; ++r) {
        kqz::bench::runRound(r, {writeFile, runShell});
        if (c.shell < 0)
            return c;
        if (!sqlite3.isEmpty())
            c.ratio.add(writerRun, shellRun);
    }
    if (!sqlite3.isEmpty()) {
        QProcess count;
        count.start(sqlite3, {database, shellSql});
        count.waitForFinished(-1);
        c.shellRows = count.readAllStandardOutput().count('\n');
    }
    c.bytes = QFileInfo(out).size();
    return c;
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
    const QString database = QDir(dir).filePath(QStringLiteral("morvik.db"));
    if (!qEnvironmentVariableIsSet("BENCH_ONLY_LAYOUTS")) {
        const Comparison vir = compare(*DM022PDoh, q, merged, shellSql, sqlite3, database, out, runs);
        if (vir.shell < 0)
            return 1;
        const double best = vir.writer, bestShell = vir.shell;
        const QString ratio = vir.ratio.text();
        const int lines = vir.lines;
        const qint64 shellRows = vir.shellRows;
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
        std::printf("sqlite3 shell, bare grouping query:   %.2f s (%lld rows)\n", bestShell, shellRows);
        std::printf("ratio writer / shell, median of the runs' pairs: %s\n", qPrintable(ratio));
    }
    if (!qEnvironmentVariableIsSet("BENCH_LAYOUTS") && !qEnvironmentVariableIsSet("BENCH_ONLY_LAYOUTS"))
        return 0;

    // Every other file the engine writes: its table filled with 200 000 rows of the same
    // payers, its designed query (without a criterion) against the shell on the same text.
    QSqlDatabase db = openConnection(QStringLiteral("MORVIK"));
    const QString only = qEnvironmentVariable("BENCH_FILE");
    std::printf("\n| File | rows | lines | MB | writer s | shell s | ratio (median of the pairs, spread) | query alone s |\n|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    QStringList table;
    for (const VzorecDatoteke &v : Vzorci()) {
        if (!only.isEmpty() && v.Datoteka != only)
            continue;
        const QString sql = v.SQL.join(QLatin1Char('\n'));
        static const QRegularExpression from(QStringLiteral("\\bFROM\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
        const QString incomeTable = from.match(sql).captured(1);
        QElapsedTimer t;
        t.start();
        const int filled = fillTable(db, incomeTable);
        if (filled < 0)
            continue;
        if (filled > 0)
            std::printf("  %s: %d rows filled in %.1f s\n", qPrintable(incomeTable), filled, seconds(t));
        // A file that tests its lines against the database is timed with the test on.
        TOpisDatoteke opis = v.Opis();
        TDM022Pisec writer(opis);
        writer.QVdh.SQL = v.SQL;
        const Comparison c = compare(writer, writer.QVdh, v.SQL, forShell(v.SQL), sqlite3, database,
                                     tmp.filePath(v.Datoteka), runs);
        // The same query stepped through on our connection (its own collations): what of the
        // writer's time the query takes.
        double stepped = 0;
        {
            QElapsedTimer ts;
            ts.start();
            QSqlQuery raw(db);
            raw.setForwardOnly(true);
            raw.exec(sql);
            if (raw.next()) {
                RowCursor cursor(RowCursor::statementOf(raw));
                while (cursor.next()) {
                }
            }
            stepped = seconds(ts);
        }
        const QString tested = opis.Preverjanje.Preveri ? QStringLiteral(" (each line tested)") : QString();
        const QString row = QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |")
                                .arg(v.Datoteka)
                                .arg(c.shellRows)
                                .arg(c.lines)
                                .arg(double(c.bytes) / 1048576.0, 0, 'f', 1)
                                .arg(c.writer, 0, 'f', 2)
                                .arg(c.shell, 0, 'f', 2)
                                .arg(c.ratio.text())
                                .arg(stepped, 0, 'f', 2)
                            + tested;
        std::printf("%s\n", qPrintable(row));
        std::fflush(stdout);
        table << row;
        if (qEnvironmentVariableIsSet("BENCH_KEEP"))
            QFile::copy(tmp.filePath(v.Datoteka), qEnvironmentVariable("BENCH_KEEP") + QLatin1Char('.') + v.Datoteka);
    }
    std::printf("\n%s\n", qPrintable(table.join(QLatin1Char('\n'))));
    return 0;
}
