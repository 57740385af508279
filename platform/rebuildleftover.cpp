#include "rebuildleftover.h"

#include "database.h"

#include <QDir>
#include <QFile>

namespace kqz {

QString unfinishedRebuildFile(const QString &directory) { return QDir(directory).filePath(databaseFileName() + QStringLiteral(".obnova")); }

void removeUnfinishedRebuild(const QString &directory)
{
    const QString fresh = unfinishedRebuildFile(directory);
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
}

} // namespace kqz
