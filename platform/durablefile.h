#pragma once
// Writing files that must say exactly what happened: appends that are on the disk before the
// caller goes on, cutting a file back to a known length, and the reason of a failure in the
// user's words (never the system's English ones).

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

#include <QFile>
#include <QIODevice>

class QFileDevice;

namespace kqz {

// Why a file could not be written or read, from the system's error number: "Na disku ni več
// prostora.", "Ni dovoljenja za pisanje.", ...
QString fileErrorText(int systemError);
// The same from the failure a QFile or QSaveFile reports.
QString fileErrorText(const QFileDevice &file);
// Why a name of the program's own file is refused: a FIFO or a device stands there.
QString notRegularFileText();

// Writes all the bytes, going on after a write that took only a part, so that a failure gives
// its true cause (a full disk takes a part first and refuses only the next write). Open a file
// unbuffered for it: a buffered file takes everything and fails only when it is flushed. A
// device that is no file gives its own errorString() as the reason.
bool writeAll(QIODevice &out, QByteArrayView bytes, QString *why = nullptr);
// Copies the bytes of an open file into a new file only the owner may read; never over anything
// at the name (a link there included). False, with the reason, when any of it failed.
bool copyIntoNewFile(QFile &in, const QString &to, QString *why = nullptr);
// Waits until what was written to the open file is on the disk. QSaveFile::commit() does not
// tell when this fails, and a full disk may show only here.
bool syncWritten(QFileDevice &file, QString *why = nullptr);
// What a write does with a symbolic link at the file's name.
enum class LinkAtName {
    // The file the link leads to is written: the user made the link (a settings file kept
    // elsewhere, a printed report or a downloaded package saved through a link) and means it.
    Follow,
    // The link is taken away and the file put at its name: a file of the program's own beside
    // the user's data is never written through a link that someone else put there. So is a
    // delivery file: the program reads it back (the preview, the archive for the portal) by the
    // name it confirmed with the user, and what it hands over must be the file it wrote there.
    Replace,
};

// Puts a file with these bytes in the place of `path`, whole or not at all: on any failure the
// file that was there stays as it was. In place of a link (LinkAtName::Replace) the file is made
// beside the name and renamed over it, private to its owner (0600).
bool writeFileWhole(const QString &path, QByteArrayView bytes, QString *why = nullptr, LinkAtName links = LinkAtName::Follow);
// The same for a file only its owner may read and write (0600): it never holds data while
// others could read it.
bool writePrivateFileWhole(const QString &path, QByteArrayView bytes, QString *why = nullptr, LinkAtName links = LinkAtName::Follow);

// Closes a file just opened for writing (a QSaveFile's new file before its first byte) to all
// but its owner (0600), as every file that holds third parties' tax data is. A file system
// without rights of its own (FAT) refuses this and is no worse for it.
void keepPrivate(QFileDevice &file);
// Gives the open file the rights (never an exec bit) of the regular file that stands at `path`,
// not following a link there; a file that takes another's place keeps what the user set.
void keepRightsOf(QFileDevice &file, const QString &path);

// A file that another writer (a printer's PDF output) writes, whole or not at all: the writer
// writes into the new file made beside the target, closed to all but its owner (0600), through
// the device that made it (never by its name, where someone may have put a link meanwhile), and
// the new file takes the target's place only once it is on the disk, checked whole, and still
// the very file at its name. Until then, and on any failure, the file that was there stays as
// it was; the new file never outlives this object unless it was put in place.
class FileBeside {
public:
    explicit FileBeside(const QString &target, LinkAtName links = LinkAtName::Follow);
    ~FileBeside();
    FileBeside(const FileBeside &) = delete;
    FileBeside &operator=(const FileBeside &) = delete;
    // Makes the new file, empty, and opens it for reading and writing. False, with the reason,
    // when it cannot be made.
    bool create(QString *why = nullptr);
    // The new file, open: what the writer writes goes here.
    QFile &device();
    // The new file's name (for messages; a writer writes into device()).
    QString path() const { return m_temporary; }
    // Waits until what the writer wrote is on the disk, asks `whole` (when given) whether the
    // bytes are the complete file, and puts it in the target's place, but only while the name
    // still holds the file that was made. False, with the reason, when any of it failed; the new
    // file is gone then.
    bool commit(const std::function<bool(QByteArrayView)> &whole, QString *why = nullptr);

private:
    bool holdsOwnFile() const;
    void discard();
    QString m_target;   // where the file goes: a link the user made is followed to its end
    QString m_temporary;
    std::unique_ptr<QFile> m_file;
};

// Tests: called with the new file's name each time a FileBeside made one, before anything is
// written into it (empty: none).
void setFileBesideCreatedHook(std::function<void(const QString &)> hook);

// Opens a file of the program's own for writing, as QFile::open() with `mode` (WriteOnly or
// ReadWrite, Truncate or Append as asked) would, created private (0600) when missing, but never
// through a link at its name: a link there is taken away first, and one put back in between
// makes the open fail. A FIFO or a device at the name is refused, never waited on.
// False, with the reason, when it cannot be opened.
bool openOwnFile(QFile &file, QIODevice::OpenMode mode, QString *why = nullptr);

// Opens a file of the program's own for reading, never through a link at its name and never
// waiting on a FIFO or a device there: either is refused. False, with the reason.
bool openOwnFileForReading(QFile &file, QString *why = nullptr);

// Appends the bytes to the file (created when missing) and waits until they are on the disk.
// False, with the reason in *why, when any of it failed: the file may then hold a part of them.
// A link at the file's name is never written through, and a FIFO or a device there is never
// waited on: the append fails and nothing is written.
bool appendAndSync(const QString &path, QByteArrayView bytes, QString *why = nullptr);
// Cuts the file back to `length` bytes and waits until that is on the disk. A shorter file is
// left as it is. A missing file is a failure, whether its folder is there or not: an empty
// folder may be the mount point of a medium that is away, and the file is back with it. A link
// at the file's name is a failure too: what it leads to is not this file; so is a FIFO or a
// device there.
bool truncateAndSync(const QString &path, qint64 length, QString *why = nullptr);
// Pushes what was written to the file at `path` onto the disk, opening it again without
// following a link at its name and without waiting on a FIFO there. False, with the reason, when
// it is no regular file or the disk refuses.
bool syncFileAt(const QString &path, QString *why = nullptr);
// The file's length; 0 when it is missing.
qint64 fileLength(const QString &path);
// A regular file (following links): a FIFO, a device or a directory is none.
bool isRegularFile(const QString &path);
// Whether a FIFO, a device or a socket stands at `path` (not following a link): a name that no
// write should ever wait on.
bool isSpecialFile(const QString &path);
// Opens `path` for reading only when a regular file stands there (following links): a pipe or a
// device put at the name is never opened in a way that waits or acts, and a name swapped between
// the look and the open is caught on the opened file. False, with the reason, otherwise.
bool openRegularFileForReading(QFile &file, const QString &path, QString *why = nullptr);
// Whether `path` is a symbolic link (on Windows also a junction), whether it leads anywhere or not.
bool isLink(const QString &path);
// Takes away a link at `path`, never what it leads to; answers whether there was one.
bool removeLink(const QString &path);

} // namespace kqz
