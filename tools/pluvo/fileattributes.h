#pragma once
// File attributes in the form the archive engine stores them (read-only, hidden, system,
// archive). Linux has no such bits: read-only is the owner's missing write permission, hidden a
// name that begins with a point, and the archive bit is kept in an extended attribute that
// remembers the modification stamp the file had when the bit was cleared. A file whose stamp
// changed since, or that never had its bit cleared, counts as "changed since the last backup".

#include <QString>
#include <optional>

namespace kqz {

enum FileAttributeBits : quint32 {
    FileAttrReadOnly = 0x01,
    FileAttrHidden = 0x02,
    FileAttrSystem = 0x04,
    FileAttrDirectory = 0x10,
    FileAttrArchive = 0x20,
    FileAttrNormal = 0x80,
};

// Nothing when the file cannot be examined. On Linux only a regular file or a folder at the name
// is examined: a link there (what it leads to is another file), a FIFO or a device gives nothing.
std::optional<quint32> fileAttributes(const QString &path);

// Sets read-only and the archive bit; hidden and system cannot be set on Linux and are ignored.
// Never gives execute permission. Answers whether the file's permissions could be set; a file
// system without extended attributes keeps its files "changed", which is the safe side. On Linux
// a link, a FIFO or a device at the name is refused and left as it is (what a link leads to is
// never changed), as fileAttributes() does.
bool setFileAttributes(const QString &path, quint32 attributes);

} // namespace kqz
