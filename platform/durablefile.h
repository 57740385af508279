#pragma once
// Writing files that must say exactly what happened: appends that are on the disk before the
// caller goes on, cutting a file back to a known length, and the reason of a failure in the
// user's words (never the system's English ones).

#include <QByteArrayView>
#include <QString>

class QFileDevice;

namespace kqz {

// Why a file could not be written or read, from the system's error number: "Na disku ni več
// prostora.", "Ni dovoljenja za pisanje.", ...
QString fileErrorText(int systemError);
// The same from the failure a QFile or QSaveFile reports.
QString fileErrorText(const QFileDevice &file);

// Appends the bytes to the file (created when missing) and waits until they are on the disk.
// False, with the reason in *why, when any of it failed: the file may then hold a part of them.
bool appendAndSync(const QString &path, QByteArrayView bytes, QString *why = nullptr);
// Cuts the file back to `length` bytes (a shorter or missing file is left as it is) and waits
// until that is on the disk.
bool truncateAndSync(const QString &path, qint64 length, QString *why = nullptr);
// The file's length; 0 when it is missing.
qint64 fileLength(const QString &path);
// A regular file (following links): a FIFO, a device or a directory is none.
bool isRegularFile(const QString &path);

} // namespace kqz
