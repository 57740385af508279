#include "UKSplosno.h"

#include "BeriReg.h"

#include <QDir>
#include <QFileInfo>

namespace kqz {

namespace {
// The canonical path of an existing directory; otherwise its absolute, cleaned path.
QString comparablePath(const QString &directory)
{
    const QString path = QDir::fromNativeSeparators(directory);
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

bool IsOtherDataDir(const QString &directory)
{
    if (!BeriReg)
        return true;
    return comparablePath(directory).compare(comparablePath(BeriReg->PATH), Qt::CaseInsensitive) != 0;
}

} // namespace kqz
