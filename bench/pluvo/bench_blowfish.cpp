// Blowfish as the archive uses it (ECB, 4096-byte pieces, one call each) against
// `openssl enc -bf-ecb` on the same data in the same run; both read the input file and write
// the ciphertext to a file, and the two ciphertexts must be equal byte for byte.
// Each figure is the best of a few runs, in wall-clock time and, since the machine may be busy
// with other work, in processor time (user + system) of each side; the two sides run as pairs,
// alternately first, and each ratio is the median of the pairs' ratios.
//   bench_blowfish [work directory] [megabytes] [runs]

#include "Crypto.h"
#include "pairedratio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace kqz;
using kqz::bench::PairedRatio;
using kqz::bench::PerRound;

namespace {

const QString kKey = QStringLiteral("Morvik2013Kljuc!");   // 16 characters: openssl's Blowfish key length

// The best of the runs, and each run's figures for the ratios.
struct Times {
    explicit Times(int runs) : walls(kqz::bench::perRound(runs)), cpus(walls) {}
    double wall = 1e9;
    double cpu = 1e9;
    PerRound walls, cpus;
    void keep(int run, double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
        walls[run] = w;
        cpus[run] = c;
    }
};

// Processor time of this process, or of its waited-for children.
double cpuSeconds(bool children)
{
#ifdef Q_OS_UNIX
    rusage u{};
    getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
#else
    return children ? 0.0 : double(std::clock()) / CLOCKS_PER_SEC;
#endif
}

void ours(const QString &in, const QString &out, Times &times, int run)
{
    QElapsedTimer t;
    t.start();
    const double cpu = cpuSeconds(false);
    QFile src(in);
    QFile dst(out);
    if (!src.open(QIODevice::ReadOnly) || !dst.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    TBlowFish cipher;
    cipher.InputType = SourceByteArray;
    cipher.CipherMode = ECBMode;
    cipher.setKey(kKey);
    char plain[4096];
    char enciphered[4096 + 16];
    cipher.InputPointer = plain;
    cipher.OutputPointer = enciphered;
    for (;;) {
        const qint64 n = src.read(plain, sizeof plain);
        if (n <= 0)
            break;
        cipher.InputLength = quint16(n);
        cipher.Encipher();
        dst.write(enciphered, cipher.InputLength);
    }
    dst.close();
    times.keep(run, t.elapsed() / 1000.0, cpuSeconds(false) - cpu);
}

bool openssl(const QString &in, const QString &out, Times &times, int run)
{
    QElapsedTimer t;
    t.start();
    const double cpu = cpuSeconds(true);
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-provider"), QStringLiteral("legacy"), QStringLiteral("-provider"),
                                        QStringLiteral("default"), QStringLiteral("-bf-ecb"), QStringLiteral("-nopad"), QStringLiteral("-K"),
                                        QString::fromLatin1(kKey.toLatin1().toHex()), QStringLiteral("-in"), in, QStringLiteral("-out"), out});
    p.waitForFinished(-1);
    times.keep(run, t.elapsed() / 1000.0, cpuSeconds(true) - cpu);
    const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        std::printf("openssl failed: %s\n", p.readAllStandardError().constData());
    return ok;
}

bool sameFiles(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    for (;;) {
        const QByteArray x = fa.read(1 << 20);
        const QByteArray y = fb.read(1 << 20);
        if (x != y)
            return false;
        if (x.isEmpty())
            return true;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/kqz-bench-blowfish");
    const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 100;
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QString in = work + QStringLiteral("/plain.bin");
    {
        QFile f(in);
        f.open(QIODevice::WriteOnly);
        QRandomGenerator g(20131213);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 i = 0; i < megabytes; ++i) {
            g.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            f.write(chunk);
        }
    }
    const QString outOurs = work + QStringLiteral("/ours.bin");
    const QString outTheirs = work + QStringLiteral("/openssl.bin");
    Times pluvo(runs), floor(runs);
    bool failed = false;
    kqz::bench::interleave(runs, {[&](int r) { failed = failed || !openssl(in, outTheirs, floor, r); },
                                  [&](int r) { ours(in, outOurs, pluvo, r); }});
    if (failed)
        return 1;
    const bool same = sameFiles(outOurs, outTheirs);
    std::printf("Blowfish ECB, %lld MiB, best of %d; ratio: median of the pairs' ratios (spread)\n", megabytes, runs);
    std::printf("  wall:      pluvo %.3f s (%.1f MiB/s), openssl enc -bf-ecb %.3f s (%.1f MiB/s), ratio %s\n", pluvo.wall,
                megabytes / pluvo.wall, floor.wall, megabytes / floor.wall, qPrintable(PairedRatio(pluvo.walls, floor.walls).text()));
    std::printf("  processor: pluvo %.3f s, openssl enc -bf-ecb %.3f s, ratio %s\n", pluvo.cpu, floor.cpu,
                qPrintable(PairedRatio(pluvo.cpus, floor.cpus).text()));
    std::printf("  ciphertext %s\n", same ? "identical" : "DIFFERENT");
    QDir(work).removeRecursively();
    return same ? 0 : 2;
}
