#pragma once
// Our importer of .reg files in place of "regedit /s": synchronous, in-process, and limited to
// keys under HKEY_CURRENT_USER\Software\KQZ.

#include "registry.h"

#include <QString>
#include <QStringList>

namespace kqz {

struct RegImportReport {
    bool fileFound = false;
    RegFileFault fault = RegFileFault::None;   // why the file could not be read at all
    bool stored = false;        // the accepted lines reached the store
    int applied = 0;            // accepted keys and values
    QStringList problems;       // lines left out, each with its line number and reason

    bool ok() const { return fileFound && stored && problems.isEmpty(); }
    QString summary() const;
};

RegImportReport importRegFile(const QString &filePath, Registry &registry);

// The registry file shipped beside the running program (never the current directory).
QString shippedFilePath(const QString &fileName);

} // namespace kqz
