#include "regimport.h"

#include "durablefile.h"
#include "registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kqz {

namespace {
bool inScope(const QString &key)
{
    const QString k = key.toLower();
    return k == QLatin1String("software\\kqz") || k.startsWith(QLatin1String("software\\kqz\\"));
}
} // namespace

QString RegImportReport::summary() const
{
    return problems.join(QLatin1Char('\n'));
}

RegImportReport importRegFile(const QString &filePath, Registry &registry)
{
    RegImportReport rep;
    const QString shown = QDir::toNativeSeparators(filePath);
    // The file comes from outside: it is opened once without waiting on a FIFO or a device put
    // at its name, and the file that was opened is what is checked and read.
    QFile f;
    QString why;
    if (!openRegularFileForReading(f, filePath, &why)) {
        if (!QFileInfo::exists(filePath)) {
            rep.problems << QStringLiteral("%1: datoteke ni").arg(shown);
            return rep;
        }
        // Something is there, but nothing could be read: nothing was to be stored.
        rep.fileFound = true;
        rep.stored = true;
        rep.problems << (isRegularFile(filePath) ? QStringLiteral("%1: datoteke ni mogoče prebrati: %2").arg(shown, why)
                                                 : QStringLiteral("%1: to ni navadna datoteka, ampak mapa, cev ali naprava").arg(shown));
        return rep;
    }
    rep.fileFound = true;
    // A registry file holds a few settings: one larger than the settings store reads is no such
    // file, and is not read into memory whole.
    const qint64 limit = Registry::kMaxFileSize;
    const auto tooLarge = [&](qint64 size) {
        rep.stored = true;
        rep.problems << QStringLiteral("%1: datoteka je prevelika (%2 MB, največ %3 MB)")
                            .arg(shown)
                            .arg(qMax((size + (1 << 19)) >> 20, (limit >> 20) + 1))
                            .arg(limit >> 20);
        return rep;
    };
    if (f.size() > limit)
        return tooLarge(f.size());
    // It may grow while it is read.
    const QByteArray bytes = f.read(limit + 1);
    if (bytes.size() > limit)
        return tooLarge(bytes.size());
    if (f.error() != QFileDevice::NoError) {
        rep.stored = true;
        rep.problems << QStringLiteral("%1: datoteke ni mogoče prebrati: %2").arg(shown, fileErrorText(f));
        return rep;
    }
    const RegParseResult parsed = parseRegFile(bytes);
    rep.fault = parsed.fault;
    rep.problems = parsed.problems;
    QList<RegOperation> accepted;
    int lastRefusedKeyLine = -1;
    for (const RegOperation &op : parsed.operations) {
        if (!inScope(op.key)) {
            if (op.kind == RegOperation::CreateKey || op.kind == RegOperation::DeleteKey) {
                rep.problems << QStringLiteral("vrstica %1: ključ HKEY_CURRENT_USER\\%2 ni pod HKEY_CURRENT_USER\\Software\\KQZ")
                                    .arg(op.line)
                                    .arg(op.key);
                lastRefusedKeyLine = op.line;
            } else {
                rep.problems << QStringLiteral("vrstica %1: vrednost zavrnjenega ključa (vrstica %2)").arg(op.line).arg(lastRefusedKeyLine);
            }
            continue;
        }
        accepted << op;
    }
    rep.applied = accepted.size();
    rep.stored = accepted.isEmpty() ? true : registry.apply(accepted);
    if (!rep.stored)
        rep.problems << QStringLiteral("nastavitev ni bilo mogoče zapisati: %1").arg(registry.lastError());
    return rep;
}

QString shippedFilePath(const QString &fileName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

} // namespace kqz
