/*
 * Gives the shared directory, which is beside the program on Windows and under the XDG data
 * directory elsewhere, and keeps the help file's path in a file-scope string that setHelpFile
 * writes and helpFile reads.
 */
#include "paths.h"

#include <QDir>
#include <QStandardPaths>

namespace kqz {

namespace {
QString g_helpFile;
}

QString defaultSharedDirectory(const QString &applicationDir)
{
#ifdef Q_OS_WIN
    return applicationDir;
#else
    Q_UNUSED(applicationDir);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/KQZ");
#endif
}

void setHelpFile(const QString &path) { g_helpFile = path; }

QString helpFile() { return g_helpFile; }

} // namespace kqz
