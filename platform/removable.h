#pragma once
// Removable media: what the archive program calls "the diskette drive". On Windows that is
// drive A; here it is any mounted file system whose block device the kernel marks removable
// (a USB stick, a memory card, a diskette). Archives on such media are written as numbered
// volumes with a prompt for each next medium.

#include <QString>
#include <QStringList>
#include <optional>

namespace kqz {

// Whether the path (existing or not) lies on a removable medium.
bool isOnRemovableMedia(const QString &path);

// The mount points of the removable media that are mounted now, in mount order.
QStringList removableMediaRoots();

// Tests name the directories that count as removable media instead of asking the system;
// nothing restores the system's answer.
void setRemovableMediaRoots(std::optional<QStringList> roots);

} // namespace kqz
