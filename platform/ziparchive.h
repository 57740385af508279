#pragma once
// The zip archive of a delivery file: a new archive for every packing, holding exactly the one
// file under its own name, deflated at level 9. An archive of that name that was there before
// is replaced, so nothing of an earlier delivery ever travels along.

#include <QString>

namespace kqz {

struct ZipResult {
    bool ok = false;
    qint64 size = -1;   // the archive's size in bytes when ok
    QString error;      // what went wrong (libzip's text) when not ok
};

// Packs `file` into the archive `archive`. On failure no archive is left behind (an archive of
// that name that was there before is gone as well, so a stale one can never be taken for it).
ZipResult zipSingleFile(const QString &file, const QString &archive);

} // namespace kqz
