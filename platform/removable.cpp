/*
 * Answers whether a path lies on removable media and which such media are mounted now. While
 * setRemovableMediaRoots holds a list in g_roots, both answers come from that list alone, by
 * comparing paths. Otherwise QStorageInfo finds the volume and deviceRemovable judges its device.
 * A path not yet made is judged by its nearest existing ancestor.
 */
#include "removable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace kqz {

namespace {

std::optional<QStringList> g_roots;

bool below(const QString &path, const QString &root)
{
    const QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const QString r = QDir::cleanPath(QDir::fromNativeSeparators(root));
    const Qt::CaseSensitivity cs = QDir::separator() == QLatin1Char('\\') ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // The root gets a trailing '/' before the prefix test, so /media/usb10 is not below
    // /media/usb1; a root such as "/" that already ends in one is used as it is.
    return p.compare(r, cs) == 0 || p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'), cs);
}

// The nearest existing directory of a path: a location may name a directory still to be made.
QString existingPart(const QString &path)
{
    QString p = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    while (!QFileInfo::exists(p)) {
        const QString up = QFileInfo(p).path();
        // At the file-system root path() returns the same string, so the loop ends even when
        // nothing on the path exists.
        if (up == p)
            break;
        p = up;
    }
    return p;
}

#ifdef Q_OS_WIN
bool deviceRemovable(const QStorageInfo &storage)
{
    const QString root = storage.rootPath();
    // Only drives A: and B: count as removable.
    return root.startsWith(QLatin1String("A:"), Qt::CaseInsensitive) || root.startsWith(QLatin1String("B:"), Qt::CaseInsensitive);
}
#else
// /sys/class/block/<name>/removable, or that of the disk a partition belongs to.
bool deviceRemovable(const QStorageInfo &storage)
{
    const QString device = QString::fromLocal8Bit(storage.device());
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    QString sys = QStringLiteral("/sys/class/block/") + name;
    // A partition has no flag of its own: its sysfs entry resolves into the whole disk's
    // directory, and the parent's flag is read.
    if (QFileInfo::exists(sys + QStringLiteral("/partition")))
        sys = QFileInfo(QFileInfo(sys).canonicalFilePath()).path();
    QFile f(sys + QStringLiteral("/removable"));
    // A flag file that cannot be read counts as not removable.
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1";
}
#endif

} // namespace

void setRemovableMediaRoots(std::optional<QStringList> roots) { g_roots = std::move(roots); }

bool isOnRemovableMedia(const QString &path)
{
    if (path.isEmpty())
        return false;
    // With a list set the system is never asked, and an empty list means nothing is removable.
    if (g_roots) {
        for (const QString &r : std::as_const(*g_roots))
            if (below(path, r))
                return true;
        return false;
    }
    const QStorageInfo storage(existingPart(path));
    return storage.isValid() && storage.isReady() && deviceRemovable(storage);
}

QStringList removableMediaRoots()
{
    if (g_roots)
        return *g_roots;
    QStringList out;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady() && deviceRemovable(s))
            out << QDir::toNativeSeparators(s.rootPath());
    return out;
}

} // namespace kqz
