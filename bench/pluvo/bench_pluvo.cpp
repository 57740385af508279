// Archives about 200 MB of mixed files at level 9 and at level 1 and restores them, and runs
// tar | gzip -9, tar | gzip -1 and gunzip | tar x on the same files for comparison.
// Each time is the best of a few runs, since other work on the machine only ever slows a run;
// each step and its counterpart run as a pair, alternately first, and each ratio is the median
// of the pairs' ratios.
//   bench_pluvo [work directory] [megabytes] [runs]

#include "UBackPro.h"
#include "pairedratio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace kqz;
using kqz::bench::PairedRatio;
using kqz::bench::PerRound;

namespace {

QByteArray textData(QRandomGenerator &g, qint64 size)
{
    // The 14 words match the bound of g.bounded(14) below; a word added here without raising that
    // bound is never chosen.
    static const char *words[] = {"dohodnina", "izplačevalec", "zavezanec", "znesek", "akontacija", "leto", "davčna",
                                  "številka", "prispevki", "osnova", "olajšava", "obresti", "dividende", "najemnina"};
    QByteArray b;
    // The extra 64 bytes leave room for the last line, which may run past size before the truncate
    // cuts the result back to exactly size bytes; a size of 0 gives an empty array.
    b.reserve(size + 64);
    while (b.size() < size) {
        b += QByteArray::number(g.bounded(100000000)) + ';' + words[g.bounded(14)] + ';' + words[g.bounded(14)] + ';'
            + QByteArray::number(g.bounded(1000000) / 100.0, 'f', 2) + ";2013-" + QByteArray::number(1 + g.bounded(12)) + "\r\n";
    }
    b.truncate(size);
    return b;
}

QByteArray pageData(QRandomGenerator &g, qint64 size)
{
    // Database pages: fixed records with small numbers, names and zero slack.
    QByteArray b(size, '\0');
    // Each 4096-byte page holds 48-byte records up to a random used length of 1024 to 4023 bytes,
    // and the rest stays zero. With used 1024 the last record starts at 960 (960 + 48 < 1024), so
    // that page holds 21 records.
    for (qint64 page = 0; page < size; page += 4096) {
        const int used = 1024 + int(g.bounded(3000));
        // The second bound keeps the records of a short last page inside the buffer.
        for (int at = 0; at + 48 < used && page + at + 48 < size; at += 48) {
            char *r = b.data() + page + at;
            qToLittleEndian<quint32>(g.bounded(5000), r);
            qToLittleEndian<quint32>(g.bounded(100000), r + 4);
            // The first 28 bytes of the literal fill bytes 8 to 35 of the record, without a
            // terminator; bytes 44 to 47 stay zero.
            std::memcpy(r + 8, "Novak    Janez   Ljubljana   ", 28);
            qToLittleEndian<quint64>(g.bounded(1000000), r + 36);
        }
    }
    return b;
}

// The incompressible share: bytes straight from the generator.
QByteArray randomData(QRandomGenerator &g, qint64 size)
{
    QByteArray b(size, Qt::Uninitialized);
    // Only whole 32-bit words are filled, size / 4 of them.
    g.fillRange(reinterpret_cast<quint32 *>(b.data()), size / 4);
    return b;
}

// The fixed seed gives the same tree on every run, since kinds, sizes and contents are all drawn
// from the one generator in a fixed order.
void makeFiles(const QString &root, qint64 total)
{
    QRandomGenerator g(20131213);
    qint64 made = 0;
    int n = 0;
    while (made < total) {
        // Below 40 is text, below 65 is pages, the rest random bytes: 40, 25 and 35 files in a
        // hundred.
        const int kind = int(g.bounded(100));
        qint64 size;
        // Seventy in a hundred are up to 64 KiB, 25 are from 256 KiB to 2.25 MiB, and 5 are from 8
        // to 16 MiB.
        const int sizeClass = int(g.bounded(100));
        if (sizeClass < 70)
            size = 1 + g.bounded(64 * 1024);
        else if (sizeClass < 95)
            size = 256 * 1024 + g.bounded(2 * 1024 * 1024);
        else
            size = 8 * 1024 * 1024 + g.bounded(8 * 1024 * 1024);
        // The last file is cut so the total comes out exact; inside the loop total - made is at
        // least 1, so no file is empty.
        size = std::min(size, total - made);
        QByteArray data = kind < 40 ? textData(g, size) : kind < 65 ? pageData(g, size) : randomData(g, size);
        // Files spread over podatki0..6 and leto0..2; since 7 and 3 share no factor, the first 21
        // files land in 21 different directories.
        const QString dir = root + QStringLiteral("/podatki%1/leto%2").arg(n % 7).arg(n % 3);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/f%1.dat").arg(n++));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        made += size;
    }
    std::printf("%d files, %.1f MB\n", n, total / 1048576.0);
}

// Runs through sh -c so that pipes and $( ) work, and returns wall seconds including the start of
// the processes; a non-zero exit is only reported, and its time is still returned.
double shell(const QString &command)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::printf("failed: %s\n", qPrintable(command));
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/kqz-bench-pluvo");
    const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 200;
    QDir(work).removeRecursively();
    const QString src = work + QStringLiteral("/src");
    makeFiles(src, megabytes * 1048576);
    shell(QStringLiteral("cat $(find '%1' -type f) > /dev/null").arg(src));   // warm the cache alike for all

    // Times one Backup() of src into work/arh under the given name, prints its return code and the
    // archive's size, and returns the seconds.
    auto backup = [&](TCompressData level, const QString &name) {
        TUBackPro e;   // Pluvo's settings: checksums, read-back verification, no log
        e.RunInBackground = false;
        e.CompressData = level;
        e.BackupDestination = work + QStringLiteral("/arh");
        e.ArchiveBaseName = name;
        e.RecurseSubDir = true;
        e.IncludeNames = {src + QStringLiteral("/*.*")};
        QElapsedTimer t;
        t.start();
        const int rc = e.Backup();
        const double s = t.elapsed() / 1000.0;
        std::printf("pluvo %-8s rc %d  %.2f s  archive %.1f MB\n", qPrintable(name), rc, s, QFileInfo(e.BackupDestination + QLatin1Char('/') + name).size() / 1048576.0);
        return s;
    };
    // Restores the named archive with RestoreTo set to work/out-<name>, which main empties before
    // each round.
    auto restore = [&](const QString &name) {
        TUBackPro e;
        e.RunInBackground = false;
        e.BackupDestination = work + QStringLiteral("/arh");
        e.ArchiveBaseName = name;
        e.IncludeNames = {QStringLiteral("*.*")};
        e.RedirectRestore = true;
        e.RestoreTo = work + QStringLiteral("/out-") + name;
        QElapsedTimer t;
        t.start();
        const int rc = e.Restore();
        const double s = t.elapsed() / 1000.0;
        std::printf("pluvo restore %-8s rc %d  %.2f s\n", qPrintable(name), rc, s);
        return s;
    };

    // A count below 1 is raised to 1.
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    // Each of Pluvo's steps and its counterpart run as a pair, alternately first; the ratios are
    // taken within a pair.
    PerRound p9 = kqz::bench::perRound(runs), p1 = p9, r9 = p9, r1 = p9, t9 = p9, t1 = p9, x9 = p9, x1 = p9;
    for (int run = 0; run < runs; ++run) {
        // Outputs of the previous round go first, so every restore and extraction writes into an
        // empty directory.
        QDir(work + QStringLiteral("/out-level9")).removeRecursively();
        QDir(work + QStringLiteral("/out-level1")).removeRecursively();
        QDir(work + QStringLiteral("/tx9")).removeRecursively();
        QDir(work + QStringLiteral("/tx1")).removeRecursively();
        // A round's backups come before its restores, which read the archives and .tgz files just
        // written; in the other order a round would restore the previous round's files, or in the
        // first round none.
        kqz::bench::runRound(run, {[&](int r) { p9[r] = backup(CDM_MaxCompression, QStringLiteral("level9")); },
                                   [&](int r) { t9[r] = shell(QStringLiteral("tar cf - -C '%1' . | gzip -9 > '%2/t9.tgz'").arg(src, work)); }});
        kqz::bench::runRound(run, {[&](int r) { p1[r] = backup(CDM_QuickCompression, QStringLiteral("level1")); },
                                   [&](int r) { t1[r] = shell(QStringLiteral("tar cf - -C '%1' . | gzip -1 > '%2/t1.tgz'").arg(src, work)); }});
        kqz::bench::runRound(run, {[&](int r) { r9[r] = restore(QStringLiteral("level9")); },
                                   [&](int r) {
                                       // tar -C needs the directory to exist, and it was removed
                                       // at the top of the round.
                                       QDir().mkpath(work + QStringLiteral("/tx9"));
                                       x9[r] = shell(QStringLiteral("gunzip -c '%1/t9.tgz' | tar xf - -C '%1/tx9'").arg(work));
                                   }});
        kqz::bench::runRound(run, {[&](int r) { r1[r] = restore(QStringLiteral("level1")); },
                                   [&](int r) {
                                       QDir().mkpath(work + QStringLiteral("/tx1"));
                                       x1[r] = shell(QStringLiteral("gunzip -c '%1/t1.tgz' | tar xf - -C '%1/tx1'").arg(work));
                                   }});
    }
    // The least of a step's times over all rounds.
    const auto best = [](const PerRound &v) { return *std::min_element(v.begin(), v.end()); };
    // The .tgz sizes are those of the last round's files.
    std::printf("tar|gzip -9 %.2f s (%.1f MB), tar|gzip -1 %.2f s (%.1f MB), gunzip|tar x %.2f s / %.2f s\n", best(t9),
                QFileInfo(work + QStringLiteral("/t9.tgz")).size() / 1048576.0, best(t1), QFileInfo(work + QStringLiteral("/t1.tgz")).size() / 1048576.0,
                best(x9), best(x1));
    std::printf("throughput ratio (pluvo / theirs), median of the pairs' ratios (spread):\n");
    // The line reports throughput, the inverse of time, so their times are passed first: gzip at 4
    // s against Pluvo at 2 s means Pluvo moves twice as much per second.
    std::printf("  level 9  %s\n", qPrintable(PairedRatio(t9, p9).text()));
    std::printf("  level 1  %s\n", qPrintable(PairedRatio(t1, p1).text()));
    std::printf("  restore  %s (level 9 archive vs gzip -9)\n", qPrintable(PairedRatio(x9, r9).text()));
    std::printf("  restore  %s (level 1 archive vs gzip -1)\n", qPrintable(PairedRatio(x1, r1).text()));
    // Sources, archives and extractions all go; nothing of the run is kept.
    QDir(work).removeRecursively();
    return 0;
}
