// Archives about 200 MB of mixed files at level 9 and at level 1 and restores them, and runs
// tar | gzip -9, tar | gzip -1 and gunzip | tar x on the same files for comparison.
// Each figure is the best of a few runs, since other work on the machine only ever slows a run.
//   bench_pluvo [work directory] [megabytes] [runs]

#include "UBackPro.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace kqz;

namespace {

QByteArray textData(QRandomGenerator &g, qint64 size)
{
    static const char *words[] = {"dohodnina", "izplačevalec", "zavezanec", "znesek", "akontacija", "leto", "davčna",
                                  "številka", "prispevki", "osnova", "olajšava", "obresti", "dividende", "najemnina"};
    QByteArray b;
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
    for (qint64 page = 0; page < size; page += 4096) {
        const int used = 1024 + int(g.bounded(3000));
        for (int at = 0; at + 48 < used && page + at + 48 < size; at += 48) {
            char *r = b.data() + page + at;
            qToLittleEndian<quint32>(g.bounded(5000), r);
            qToLittleEndian<quint32>(g.bounded(100000), r + 4);
            std::memcpy(r + 8, "Novak    Janez   Ljubljana   ", 28);
            qToLittleEndian<quint64>(g.bounded(1000000), r + 36);
        }
    }
    return b;
}

QByteArray randomData(QRandomGenerator &g, qint64 size)
{
    QByteArray b(size, Qt::Uninitialized);
    g.fillRange(reinterpret_cast<quint32 *>(b.data()), size / 4);
    return b;
}

void makeFiles(const QString &root, qint64 total)
{
    QRandomGenerator g(20131213);
    qint64 made = 0;
    int n = 0;
    while (made < total) {
        const int kind = int(g.bounded(100));
        qint64 size;
        const int sizeClass = int(g.bounded(100));
        if (sizeClass < 70)
            size = 1 + g.bounded(64 * 1024);
        else if (sizeClass < 95)
            size = 256 * 1024 + g.bounded(2 * 1024 * 1024);
        else
            size = 8 * 1024 * 1024 + g.bounded(8 * 1024 * 1024);
        size = std::min(size, total - made);
        QByteArray data = kind < 40 ? textData(g, size) : kind < 65 ? pageData(g, size) : randomData(g, size);
        const QString dir = root + QStringLiteral("/podatki%1/leto%2").arg(n % 7).arg(n % 3);
        QDir().mkpath(dir);
        QFile f(dir + QStringLiteral("/f%1.dat").arg(n++));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        made += size;
    }
    std::printf("%d files, %.1f MB\n", n, total / 1048576.0);
}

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

    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    double p9 = 1e9, p1 = 1e9, r9 = 1e9, r1 = 1e9, t9 = 1e9, t1 = 1e9, x9 = 1e9, x1 = 1e9;
    for (int run = 0; run < runs; ++run) {
        QDir(work + QStringLiteral("/out-level9")).removeRecursively();
        QDir(work + QStringLiteral("/out-level1")).removeRecursively();
        QDir(work + QStringLiteral("/tx9")).removeRecursively();
        QDir(work + QStringLiteral("/tx1")).removeRecursively();
        p9 = std::min(p9, backup(CDM_MaxCompression, QStringLiteral("level9")));
        t9 = std::min(t9, shell(QStringLiteral("tar cf - -C '%1' . | gzip -9 > '%2/t9.tgz'").arg(src, work)));
        p1 = std::min(p1, backup(CDM_QuickCompression, QStringLiteral("level1")));
        t1 = std::min(t1, shell(QStringLiteral("tar cf - -C '%1' . | gzip -1 > '%2/t1.tgz'").arg(src, work)));
        r9 = std::min(r9, restore(QStringLiteral("level9")));
        QDir().mkpath(work + QStringLiteral("/tx9"));
        x9 = std::min(x9, shell(QStringLiteral("gunzip -c '%1/t9.tgz' | tar xf - -C '%1/tx9'").arg(work)));
        r1 = std::min(r1, restore(QStringLiteral("level1")));
        QDir().mkpath(work + QStringLiteral("/tx1"));
        x1 = std::min(x1, shell(QStringLiteral("gunzip -c '%1/t1.tgz' | tar xf - -C '%1/tx1'").arg(work)));
    }
    std::printf("tar|gzip -9 %.2f s (%.1f MB), tar|gzip -1 %.2f s (%.1f MB), gunzip|tar x %.2f s / %.2f s\n", t9,
                QFileInfo(work + QStringLiteral("/t9.tgz")).size() / 1048576.0, t1, QFileInfo(work + QStringLiteral("/t1.tgz")).size() / 1048576.0, x9, x1);
    std::printf("throughput ratio (pluvo / theirs): level 9 %.2f, level 1 %.2f, restore %.2f (level 9 archive vs gzip -9), %.2f (level 1 vs gzip -1)\n",
                t9 / p9, t1 / p1, x9 / r9, x1 / r1);
    QDir(work).removeRecursively();
    return 0;
}
