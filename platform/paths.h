#pragma once
// Where files live on this platform.

#include <QString>

namespace kqz {

// The default shared directory: beside the program on Windows; $XDG_DATA_HOME/KQZ on Linux,
// since user data does not live beside an executable there.
QString defaultSharedDirectory(const QString &applicationDir);

// The help file that F1 and the help commands open.
void setHelpFile(const QString &path);
QString helpFile();

} // namespace kqz
