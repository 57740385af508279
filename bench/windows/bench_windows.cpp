// Opening and scrolling a list window on a long register against a short one.
//
// The taxpayers' list query on the persons table (its real definition from the catalogue) is
// shown in a list window, offscreen, for 1 000 and for 100 000 taxpayers. Each run is a
// process of its own so that its peak memory is its own: the time to open the window (query,
// sort order, first rows, row count, first paint), the time to page down 40 times, the rows
// fetched by then, and the peak resident memory; as a yardstick, a third run reads every row.
// The cases run in rounds; the long register against the short one is the median of the rounds'
// ratios, with its spread.
//
//   bench_windows [repetitions] [directory for the databases]

#include "F000Sxxx.h"
#include "TextCollations.h"
#include "U022Katalog.h"
#include "database.h"
#include "dbwidgets.h"
#include "benchmemory.h"
#include "pairedratio.h"
#include "syllables.h"
#include "records.h"
#include "tables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace kqz;
using namespace kqz::bench;

namespace {

const QString kConnection = QStringLiteral("MORVIK");

void makeDatabase(const QString &dir, int rows)
{
    installTextCollations();
    QSqlDatabase db = openDatabase(kConnection, dir);
    const CatalogueTable *posebe = FindCatalogueTable(QStringLiteral("posebe"));
    {
        Transaction t(db);
        createTable(db, posebe->definition);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO POsebe (ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF) VALUES (?, ?, ?, ?, ?, ?)"));
        quint32 seed = 7;
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(syllables(seed, 2));
            q.addBindValue(syllables(seed, 3));
            q.addBindValue(syllables(seed, 2) + QStringLiteral(" ") + QString::number(i % 97 + 1));
            q.addBindValue(QString::number(10000000 + i));
            q.addBindValue(QStringLiteral("Z"));
            if (!q.exec())
                throw toDatabaseError(q.lastError());
        }
        t.commit();
    }
    db = QSqlDatabase();
    closeDatabase(kConnection);
}

// One measured run: prints "open-ms page-ms fetched count peak-KiB base-KiB".
int runChild(const QString &dir, bool readAll)
{
    installTextCollations();
    openDatabase(kConnection, dir);
    DataSet query(DataSet::Kind::Query);
    query.SQL = QStringList{QStringLiteral("select ID_POsebe, P_Oseba, Priimek, Sedez, DavSt, PF"), QStringLiteral("from POsebe"),
                            QStringLiteral("where PF = 'Z'")};
    query.open();
    query.fieldByName(QStringLiteral("ID_POsebe")).Visible = false;
    query.fieldByName(QStringLiteral("PF")).Visible = false;
    query.fieldByName(QStringLiteral("Priimek")).DisplayLabel = QStringLiteral("Priimek;Priimek,P_Oseba,Sedez,DavSt;0");
    query.fieldByName(QStringLiteral("P_Oseba")).DisplayLabel = QStringLiteral("Ime;P_Oseba,Sedez,DavSt;1");
    query.fieldByName(QStringLiteral("Sedez")).DisplayLabel = QStringLiteral("Naslov;Sedez,P_Oseba,DavSt;2");
    query.fieldByName(QStringLiteral("DavSt")).DisplayLabel = QStringLiteral("Davčna št.");
    query.close();

    TFRM000Sxxx list;
    list.SetDSData(&query);
    list.KeyField = QStringLiteral("ID_POsebe");
    list.resize(800, 600);
    const qint64 base = statusValue("VmHWM:");

    QElapsedTimer timer;
    timer.start();
    list.ShowList(0);
    QCoreApplication::processEvents();
    const double openMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    list.DBGTabela->setFocus();
    for (int i = 0; i < 40; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(list.DBGTabela, &down);
        QCoreApplication::processEvents();
    }
    if (readAll)
        query.last();
    const double pageMs = timer.nsecsElapsed() / 1e6;

    std::printf("%.1f %.1f %d %d %lld %lld\n", openMs, pageMs, query.fetchedCount(), query.recordCount(),
                statusValue("VmHWM:"), base);
    list.hide();
    query.close();
    closeDatabase(kConnection);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), argc >= 4 && QByteArray(argv[3]) == "all");
    }
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir temp;
    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    struct Case {
        int rows;
        bool all;
    };
    const Case cases[] = {{1000, false}, {100000, false}, {100000, true}};
    constexpr int kCases = 3;
    for (const Case &c : cases) {
        const QString dir = base + QStringLiteral("/rows%1").arg(c.rows);
        if (!QFile::exists(dir + QStringLiteral("/morvik.db"))) {
            QDir().mkpath(dir);
            makeDatabase(dir, c.rows);
        }
    }
    // The three cases in rounds, each round starting one case further on; the long register is
    // compared with the short one round by round.
    PerRound open[kCases], page[kCases];
    qint64 peak[kCases] = {}, fetched[kCases] = {}, count[kCases] = {};
    bool failed = false;
    const auto runCase = [&](int i) {
        return [&, i](int r) {
            if (failed)
                return;
            const Case &c = cases[i];
            QProcess child;
            QStringList args{QStringLiteral("--child"), base + QStringLiteral("/rows%1").arg(c.rows)};
            if (c.all)
                args << QStringLiteral("all");
            child.start(QCoreApplication::applicationFilePath(), args);
            child.waitForFinished(-1);
            const QStringList v = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (child.exitCode() != 0 || v.size() < 6) {
                std::fprintf(stderr, "run failed: %s\n", child.readAllStandardError().constData());
                failed = true;
                return;
            }
            open[i][r] = v[0].toDouble();
            page[i][r] = v[1].toDouble();
            fetched[i] = v[2].toLongLong();
            count[i] = v[3].toLongLong();
            peak[i] = std::max(peak[i], v[4].toLongLong());
        };
    };
    for (int i = 0; i < kCases; ++i) {
        open[i] = kqz::bench::perRound(repetitions);
        page[i] = kqz::bench::perRound(repetitions);
    }
    kqz::bench::interleave(repetitions, {runCase(0), runCase(1), runCase(2)});
    if (failed)
        return 1;
    std::printf("%-24s %10s %10s %10s %10s %12s\n", "list (median)", "open ms", "40 pages", "fetched", "rows", "peak KiB");
    for (int i = 0; i < kCases; ++i) {
        const Case &c = cases[i];
        const QString name = QStringLiteral("%1 rows%2").arg(c.rows).arg(c.all ? QStringLiteral(", all read") : QString());
        std::printf("%-24s %10.1f %10.1f %10lld %10lld %12lld\n", qPrintable(name), median(open[i]), median(page[i]), fetched[i],
                    count[i], peak[i]);
    }
    std::printf("100000 rows / 1000 rows, median of %d rounds' ratios (spread):\n", repetitions);
    std::printf("  open      %s\n", qPrintable(PairedRatio(open[1], open[0]).text()));
    std::printf("  40 pages  %s\n", qPrintable(PairedRatio(page[1], page[0]).text()));
    return 0;
}
