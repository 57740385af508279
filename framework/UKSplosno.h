#pragma once
// General checks of the entry windows and their helpers.

#include <QString>

namespace kqz {

// True when the directory is not the database directory of the settings object (alias PATH).
// Both are compared as canonical paths (links resolved, "." and ".." and trailing separators
// gone), without regard to case, so no spelling of the database directory passes.
bool IsOtherDataDir(const QString &directory);

} // namespace kqz
