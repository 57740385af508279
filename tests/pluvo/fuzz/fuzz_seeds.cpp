// Writes a few real archives as the fuzzer's starting corpus.

#include "UBackPro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kqz;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(corpus);
    QTemporaryDir src;
    auto put = [&](const QString &name, const QByteArray &content) {
        QDir().mkpath(QFileInfo(src.filePath(name)).absolutePath());
        QFile f(src.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
    };
    QByteArray text;
    for (int i = 0; text.size() < 9000; ++i)
        text += "vrstica " + QByteArray::number(i) + "\n";
    QByteArray noise(5000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    put(QStringLiteral("abc.txt"), "abc");
    put(QStringLiteral("prazna.db"), QByteArray());
    put(QStringLiteral("d/besedilo.db"), text);
    put(QStringLiteral("d/sum.bin"), noise);

    int n = 0;
    for (TCompressData c : {CDM_NoCompression, CDM_QuickCompression, CDM_MaxCompression}) {
        for (bool cipher : {false, true}) {
            TUBackPro e;
            e.RunInBackground = false;
            e.BackupDestination = src.filePath(QStringLiteral("arh"));
            e.ArchiveBaseName = QStringLiteral("seed");
            e.IncludeNames = {src.path() + QStringLiteral("/*.*")};
            e.RecurseSubDir = true;
            e.ExcludeNames = {src.path() + QStringLiteral("/arh/*.*")};
            e.CompressData = c;
            e.EncryptData = cipher;
            e.EncryptKey = QStringLiteral("fuzz-key");
            if (e.Backup() != 0)
                return 1;
            QFile::copy(src.filePath(QStringLiteral("arh/seed")), corpus + QStringLiteral("/seed%1").arg(++n));
        }
    }
    return 0;
}
