#pragma once
// Runs a program as a new process and waits, without limit, until it ends.

#include <QString>
#include <QStringList>

namespace kqz {

// The program and its arguments are handed over as they are, never through a shell. Answers
// the exit code; raises Error "Failed to execute program.  Error Code %d" when the program
// cannot be started.
int WinExecAndWait32(const QString &program, const QStringList &arguments = {});

} // namespace kqz
