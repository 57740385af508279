// Posting rows through a table dataset against the same inserts by bound SQL.
//
// The income table of VIR.DAT (its real definition from the catalogue, with its indexes and
// triggers) holds 20 000 rows, and for comparison 200 000. Ten new rows are posted through a
// table dataset the way an entry window saves them (append, fields, before-post allocates the
// next key, post), and ten rows are inserted by one prepared INSERT with bound values, the key
// taken the same way. Each run is a process of its own, so that its peak memory is its own;
// both ways run once with a commit per row (as the entry window saves) and once inside one
// transaction, where the engine's own work is all that is left to compare. Besides the best time
// and the peak memory, the pages of the database that the connection touched are counted: a post
// must not read the whole table, so they stay near those of the inserts whatever its size.
//
//   bench_records [repetitions] [directory for the databases]

#include "DBISAMIdent.h"
#include "TextCollations.h"
#include "U022Katalog.h"
#include "database.h"
#include "benchmemory.h"
#include "records.h"
#include "tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

using namespace kqz;
using kqz::bench::statusValue;

namespace {

const QString kConnection = QStringLiteral("MORVIK");
constexpr int kPosts = 10;

void makeDatabase(const QString &dir, int rows)
{
    installTextCollations();
    QSqlDatabase db = openDatabase(kConnection, dir);
    const CatalogueTable *virdoh = FindCatalogueTable(QStringLiteral("virdoh"));
    {
        Transaction t(db);
        createTable(db, virdoh->definition);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO VirDoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Stroski, AkontacijaRS, "
                                 "AkontacijaEU, Prispevki, Rezident) VALUES (?, '2013', ?, ?, ?, ?, 0, ?, 0, ?, 'R')"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(i % 50 + 1);
            q.addBindValue(1000 + i);
            q.addBindValue(i % 24 + 1);
            q.addBindValue(1000.0 + i * 0.37);
            q.addBindValue(i * 0.11);
            q.addBindValue(i * 0.05);
            if (!q.exec())
                throw toDatabaseError(q.lastError());
        }
        t.commit();
    }
    db = QSqlDatabase();
    closeDatabase(kConnection);
}

// Pages of the database the connection touched so far (from its cache or from the file).
qint64 pagesTouched(const QSqlDatabase &db)
{
    int hit = 0, miss = 0, high = 0;
    sqlite3_db_status(sqliteHandle(db), SQLITE_DBSTATUS_CACHE_HIT, &hit, &high, 0);
    sqlite3_db_status(sqliteHandle(db), SQLITE_DBSTATUS_CACHE_MISS, &miss, &high, 0);
    return qint64(hit) + miss;
}

// One measured run: prints "ms peak-KiB base-KiB pages".
int runChild(const QString &dir, bool dataset, bool oneTransaction)
{
    installTextCollations();
    QSqlDatabase db = openDatabase(kConnection, dir);
    TDBISAMIdent ident;
    DataSet table(DataSet::Kind::Table);
    table.TableName = QStringLiteral("VirDoh");
    table.BeforePost = [&](DataSet &t) {
        Field &key = t.fieldByName(QStringLiteral("ID_VIRDOH"));
        if (key.isNull() || key.asFloat() == 0)
            ident.AssignIdent(&t, QStringLiteral("ID_VIRDOH"));
    };
    table.open();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO VirDoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, Znesek, Stroski, AkontacijaRS, "
                                  "AkontacijaEU, Prispevki, Rezident) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const qint64 base = statusValue("VmHWM:");

    const qint64 pagesBefore = pagesTouched(db);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Transaction> t;
    if (oneTransaction)
        t = std::make_unique<Transaction>(db);
    for (int i = 0; i < kPosts; ++i) {
        if (dataset) {
            table.append();
            table.fieldByName(QStringLiteral("LL")).setValue(QStringLiteral("2013"));
            table.fieldByName(QStringLiteral("ID_POsebe")).setValue(7);
            table.fieldByName(QStringLiteral("ID_Zavezanec")).setValue(900000 + i);
            table.fieldByName(QStringLiteral("ID_VrstaDoh")).setValue(1);
            table.fieldByName(QStringLiteral("Znesek")).setAsString(QStringLiteral("1234,56"));
            for (const char *f : {"Stroski", "AkontacijaRS", "AkontacijaEU", "Prispevki"})
                table.fieldByName(QLatin1String(f)).setValue(0.0);
            table.fieldByName(QStringLiteral("Rezident")).setValue(QStringLiteral("R"));
            table.fieldByName(QStringLiteral("ID_VIRDOH")).setValue(0);
            table.post();
        } else {
            insert.addBindValue(ident.NextAbove(&table, QStringLiteral("ID_VIRDOH")));
            insert.addBindValue(QStringLiteral("2013"));
            insert.addBindValue(7);
            insert.addBindValue(900000 + i);
            insert.addBindValue(1);
            insert.addBindValue(1234.56);
            for (int z = 0; z < 4; ++z)
                insert.addBindValue(0.0);
            insert.addBindValue(QStringLiteral("R"));
            if (!insert.exec())
                throw toDatabaseError(insert.lastError());
        }
    }
    if (t)
        t->commit();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.2f %lld %lld %lld\n", ms, statusValue("VmHWM:"), base, pagesTouched(db) - pagesBefore);
    // the rows go again, so that every run starts from the same table
    execSql(db, QStringLiteral("DELETE FROM VirDoh WHERE ID_Zavezanec >= 900000"));
    table.close();
    insert = QSqlQuery();
    db = QSqlDatabase();
    closeDatabase(kConnection);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 5 && QByteArray(argv[1]) == "--child")
        return runChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "dataset", QByteArray(argv[4]) == "one");
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir temp;
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    std::printf("%-10s %-34s %10s %10s %12s %12s\n", "rows", "10 new rows", "best ms", "pages", "peak KiB", "growth KiB");
    for (int rows : {20000, 200000}) {
        const QString dir = base + QStringLiteral("/rows%1").arg(rows);
        if (!QFile::exists(dir + QStringLiteral("/morvik.db"))) {
            QDir().mkpath(dir);
            makeDatabase(dir, rows);
        }
        for (const char *commit : {"each", "one"}) {
            for (const char *how : {"sql", "dataset"}) {
                QList<double> ms;
                qint64 peak = 0, growth = 0, pages = 0;
                for (int r = 0; r < repetitions; ++r) {
                    QProcess child;
                    child.start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--child"), dir, QLatin1String(how), QLatin1String(commit)});
                    child.waitForFinished(-1);
                    const QStringList v = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    if (child.exitCode() != 0 || v.size() < 4) {
                        std::fprintf(stderr, "run failed: %s\n", child.readAllStandardError().constData());
                        return 1;
                    }
                    ms << v[0].toDouble();
                    peak = std::max(peak, v[1].toLongLong());
                    growth = std::max(growth, v[1].toLongLong() - v[2].toLongLong());
                    pages = v[3].toLongLong();
                }
                std::sort(ms.begin(), ms.end());
                const QString name = QStringLiteral("%1, %2").arg(QLatin1String(qstrcmp(how, "sql") == 0 ? "bound SQL" : "table dataset"),
                                                                  QLatin1String(qstrcmp(commit, "each") == 0 ? "commit per row" : "one transaction"));
                std::printf("%-10d %-34s %10.2f %10lld %12lld %12lld\n", rows, qPrintable(name), ms.first(), pages, peak, growth);
            }
        }
    }
    return 0;
}
