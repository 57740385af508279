#include "rebuildleftover.h"

#include "database.h"
#include "databasefiles.h"

#include <QDir>
#include <QFile>

namespace kqz {

QString unfinishedRebuildFile(const QString &directory) { return QDir(directory).filePath(databaseFileName() + QStringLiteral(".obnova")); }

void removeUnfinishedRebuild(const QString &directory)
{
    const QString fresh = unfinishedRebuildFile(directory);
    // With the logs the engine may keep at its names: whatever stands there (a link that leads
    // nowhere among it, which the engine would refuse to open the new file beside) is nobody's
    // but the rebuild's. A link goes, never what it leads to.
    QFile::remove(fresh);
    for (const QString &suffix : databaseLogSuffixes())
        QFile::remove(fresh + suffix);
}

} // namespace kqz
