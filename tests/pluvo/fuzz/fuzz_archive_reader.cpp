// Feeds arbitrary bytes to the restore as an archive. The header's informative bytes (4 and 6),
// which the reader ignores, choose the restore's options, so one input tries one combination.

#include "UBackPro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir(out).removeRecursively();
    {
        QFile f(dir.filePath(QStringLiteral("A")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const quint8 a = size > 4 ? data[4] : 0;
    const quint8 b = size > 6 ? data[6] : 0;
    const bool encrypted = size > 5 && data[5] != 0;

    kqz::TUBackPro e;
    e.RunInBackground = false;
    e.BackupDestination = dir.path();
    e.ArchiveBaseName = QStringLiteral("A");
    e.IncludeNames = {(a & 2) ? QStringLiteral("*.db") : QStringLiteral("*.*")};
    e.RecurseSubDir = a & 4;
    e.RedirectRestore = true;
    e.FlatRestore = a & 8;
    e.RestoreTo = out;
    e.NoFileCRCs = a & 16;
    e.RestoreAttributes = !(a & 32);
    e.RestoreMode = kqz::TRestoreMode((a >> 6) % 3);
    e.EncryptData = encrypted != bool(b & 1);
    e.EncryptKey = QStringLiteral("fuzz-key");
    e.Restore();
    return 0;
}
