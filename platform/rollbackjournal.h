#pragma once
// The rollback journal the engine leaves beside a database when a write was cut off: per
// segment a header (its mark, the count of records, the seed of their checksums, the file's
// size in pages before the write, the sector size and the page size), then per record the
// page's number, its bytes as they were before the write and a checksum of them. Read here to
// tell whether it can be played into the file beside it at all, before the engine does.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace kqz {

struct RollbackJournal {
    bool hot = false;         // it begins with a journal header
    int pageSize = 0;         // as its first header says
    quint32 pagesBefore = 0;  // the file's size in pages before the write
    QList<quint32> pages;     // the pages its records put back, in the order they lie
    // Every record its headers promise was read, its checksum right, at the page size it was
    // read with.
    bool whole = false;
    QList<qint64> headers;    // where its segments' headers lie

    // The journal's records read with `pageSize` bytes a page, whatever its header says.
    static RollbackJournal read(const QByteArray &bytes, int pageSize);
    // Writes `pageSize` into the page-size field of every header of the journal file that its
    // records, read at that size, lead to; false when the file could not be written, or when no
    // regular file stands at `path` (a link there is neither followed nor taken away).
    static bool setPageSize(const QString &path, int pageSize);
};

} // namespace kqz
