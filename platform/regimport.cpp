#include "regimport.h"

#include "registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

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
    QFile f(filePath);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        rep.problems << QStringLiteral("%1: datoteke ni").arg(QDir::toNativeSeparators(filePath));
        return rep;
    }
    rep.fileFound = true;
    const RegParseResult parsed = parseRegFile(f.readAll());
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
