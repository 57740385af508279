/*
 * Provides the drive box and file list of Pluvo's pickers, and the rules for which directory a
 * picker shows. Drives come from the file system roots and the removable media roots, and a path
 * maps to its drive through the longest root that contains it. PickerStartDirectory and
 * PickerDriveDirectory check that a directory can be read, ask the user through askUser to insert
 * a medium or to retry a drive, and fall back to the system root on Cancel.
 */
#include "DirectoryBrowser.h"

#include "removable.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace kqz {

namespace {
QString native(const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

bool matchesMask(const QString &mask, const QString &name)
{
    // The two all-files masks accept every name here, including names without a dot, which
    // QDir::match rejects for *.*.
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    return QDir::match(mask, name);
}
} // namespace

QString withTrailingSeparator(const QString &directory)
{
    // An empty directory stays empty rather than becoming a bare separator.
    QString d = QDir::toNativeSeparators(directory);
    if (!d.isEmpty() && !d.endsWith(QDir::separator()))
        d += QDir::separator();
    return d;
}

DriveComboBox::DriveComboBox(QWidget *parent) : QComboBox(parent) { refresh(); }

QString DriveComboBox::driveOf(const QString &path)
{
    // Each root that equals the path or is a directory prefix of it, compared without case, is a
    // candidate, and the longest wins: with roots / and /media/usb, /media/usb/docs maps to
    // /media/usb. A root that already ends in a slash, such as /, is used as the prefix unchanged.
    const QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
    QString best;
    QStringList roots;
    for (const QFileInfo &d : QDir::drives())
        roots << d.absoluteFilePath();
    for (const QString &r : removableMediaRoots())
        roots << QDir::fromNativeSeparators(r);
    for (const QString &r : std::as_const(roots)) {
        const QString c = QDir::cleanPath(r);
        const bool inside = p.compare(c, Qt::CaseInsensitive) == 0
                            || p.startsWith(c.endsWith(QLatin1Char('/')) ? c : c + QLatin1Char('/'), Qt::CaseInsensitive);
        if (inside && c.size() > best.size())
            best = c;
    }
    // With no match the system root is returned, never an empty string.
    return best.isEmpty() ? QDir::rootPath() : best;
}

void DriveComboBox::refresh(const QString &path)
{
    // The drive to select is taken before clearing: the current one, or the drive of the given
    // path.
    const QString keep = path.isEmpty() ? drive() : driveOf(path);
    // Signals are blocked while the items are rebuilt, so index changes made here reach no
    // listener.
    blockSignals(true);
    clear();
    for (const QFileInfo &d : QDir::drives())
        addItem(native(d.absoluteFilePath()), QDir::cleanPath(d.absoluteFilePath()));
    // A removable root already listed among the drives, compared by item data, is not added twice.
    for (const QString &r : removableMediaRoots())
        if (findData(QDir::cleanPath(QDir::fromNativeSeparators(r))) < 0)
            addItem(native(r), QDir::cleanPath(QDir::fromNativeSeparators(r)));
    blockSignals(false);
    if (!keep.isEmpty())
        setDrive(keep);
}

QString DriveComboBox::drive() const { return currentData().toString(); }

void DriveComboBox::setDrive(const QString &root)
{
    const QString c = QDir::cleanPath(QDir::fromNativeSeparators(root));
    // A root not in the list is added, so the box can still show it.
    int i = findData(c);
    if (i < 0) {
        addItem(native(c), c);
        i = count() - 1;
    }
    blockSignals(true);
    setCurrentIndex(i);
    blockSignals(false);
}

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent) {}

void FileListBox::setDirectory(const QString &directory)
{
    m_directory = native(directory);
    clear();
    const QDir d(QDir::fromNativeSeparators(directory));
    // Hidden files are included and sorted by name ignoring case, then filtered by Mask.
    for (const QString &f : d.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        if (matchesMask(Mask, f))
            addItem(f);
}

QString FileListBox::fileName() const
{
    const QListWidgetItem *item = currentItem();
    // The item must be both current and selected; otherwise the name is empty.
    if (!item || !item->isSelected())
        return QString();
    return QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(m_directory)).filePath(item->text()));
}

} // namespace kqz

#include "dialogs.h"

namespace kqz {

namespace {
bool readable(const QString &dir)
{
    const QFileInfo i(QDir::fromNativeSeparators(dir));
    return i.isDir() && i.isReadable();
}

// The root of the removable medium a path lies on.
QString mediumRoot(const QString &path)
{
    QString best;
    const QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
    for (const QString &r : removableMediaRoots()) {
        const QString c = QDir::cleanPath(QDir::fromNativeSeparators(r));
        if ((p == c || p.startsWith(c + QLatin1Char('/'))) && c.size() > best.size())
            best = c;
    }
    return best.isEmpty() ? DriveComboBox::driveOf(path) : best;
}

// "Vstavite disketo." until the medium can be read; false on Cancel.
bool askForMedium(const QString &root)
{
    // Any answer other than Ok ends the wait with false.
    while (!readable(root))
        if (askUser(MessageKind::Information, QStringLiteral("Vstavite disketo."), {Button::Ok, Button::Cancel}) != Button::Ok)
            return false;
    return true;
}
} // namespace

QString PickerStartDirectory(const QString &location)
{
    if (isOnRemovableMedia(location)) {
        const QString root = mediumRoot(location);
        return askForMedium(root) ? root : QDir::rootPath();
    }
    QString p = QDir::cleanPath(QDir::fromNativeSeparators(location));
    // An empty or relative location falls back to the system root.
    if (p.isEmpty() || !QDir::isAbsolutePath(p))
        return QDir::rootPath();
    // Climbs to parents until one can be read: /home/a/gone/x becomes /home/a if that directory
    // can be read. At the top, QFileInfo gives back the path itself, and the climb ends at the
    // system root.
    while (!readable(p)) {
        const QString up = QFileInfo(p).path();
        if (up == p)
            return QDir::rootPath();
        p = up;
    }
    return p;
}

QString PickerDriveDirectory(const QString &root)
{
    if (isOnRemovableMedia(root))
        return askForMedium(root) ? root : QDir::rootPath();
    // A drive that cannot be read is reported again until Retry finds it readable; any other
    // answer returns the system root.
    while (!readable(root)) {
        const Button b = askUser(MessageKind::Error, withTrailingSeparator(root) + QStringLiteral(" ni na voljo."), {Button::Cancel, Button::Retry});
        if (b != Button::Retry)
            return QDir::rootPath();
    }
    return root;
}

} // namespace kqz
