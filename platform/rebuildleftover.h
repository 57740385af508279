#pragma once
// A rebuild of the database writes the new file beside the old one and puts it in place in one
// rename; the main program clears what a rebuild that was cut off left, the repair program too.

#include <QString>

namespace kqz {

// The new file of a rebuild while it is written: what a rebuild that was cut off (the program
// killed, the power lost) leaves behind. Removes it; call only while holding the directory's lock.
QString unfinishedRebuildFile(const QString &directory);
void removeUnfinishedRebuild(const QString &directory);

} // namespace kqz
