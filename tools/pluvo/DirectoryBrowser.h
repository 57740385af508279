#pragma once
// The drive box and file list of Pluvo's two pickers. Drives are the roots of the file system
// and the mounted removable media.

#include "DirectoryListBox.h"

#include <QComboBox>
#include <QListWidget>

namespace kqz {

class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget *parent = nullptr);
    // Fills the box again (media come and go) and selects the drive of the path.
    void refresh(const QString &path = QString());
    QString drive() const;
    void setDrive(const QString &root);
    // The drive that a path lies on.
    static QString driveOf(const QString &path);
};

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);
    QString Mask = QStringLiteral("*.*");
    void setDirectory(const QString &directory);
    QString directory() const { return m_directory; }
    // The selected file's path, or empty.
    QString fileName() const;

private:
    QString m_directory;
};

// Native form of a directory with its separator at the end.
QString withTrailingSeparator(const QString &directory);

} // namespace kqz

namespace kqz {

// Where a picker opens for a location: on removable media the medium's root once it can be read
// (the user is asked to insert it; Cancel falls back to the system drive); elsewhere the nearest
// existing directory of the location.
QString PickerStartDirectory(const QString &location);

// The directory to show after the user chose a drive: a removable medium is asked for until it
// can be read, another drive that cannot be read is reported; Cancel falls back to the system
// drive.
QString PickerDriveDirectory(const QString &root);

} // namespace kqz
