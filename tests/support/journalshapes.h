#pragma once
// Rollback journals a user's data directory may come to hold beside the database, built from the
// file format: the file's own of a write cut off by a kill with one field of its header damaged,
// a header with no record, and another database's whose first page counts as many changes as
// the file's. The file's own journal itself comes from leftByAKilledWrite().

#include "besidefiles.h"
#include "pagebytes.h"
#include "rollbackjournal.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kqz::test {

// Damages one field of the journal's first header, as a failing disk or a bit flip would:
// "page size" (4096 read as 1024, two bits), "seed" (one bit of the checksums' seed), "sector"
// (the sector size doubled), "mark" (one bit of the header's mark: no journal header at all).
// False for a field it does not know.
inline bool damageJournalHeader(QByteArray &bytes, const QString &field)
{
    if (bytes.size() < 28)
        return false;
    if (field == QLatin1String("page size"))
        put32(bytes, 24, 1024);
    else if (field == QLatin1String("seed"))
        bytes[15] = char(bytes[15] ^ 0x10);
    else if (field == QLatin1String("sector"))
        put32(bytes, 20, be32(bytes, 20) * 2);
    else if (field == QLatin1String("mark"))
        bytes[0] = char(bytes[0] ^ 0x01);
    else
        return false;
    return true;
}

// A journal of one header and no record: `pagesBefore` pages of 4096 bytes before the write,
// sectors of 512 bytes.
inline QByteArray journalHeaderWithoutRecords(quint32 pagesBefore)
{
    QByteArray bytes(512, '\0');
    bytes.replace(0, 8, QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8));
    put32(bytes, 12, 0x2f1e3d4c);
    put32(bytes, 16, pagesBefore);
    put32(bytes, 20, 512);
    put32(bytes, 24, 4096);
    return bytes;
}

// The journal another database (`otherFile`, one the program made, with pages of 4096 bytes)
// is left with by a program killed in `write`, its first page made to count as many changes as
// `file`'s, at the field no checksum covers. Empty on failure or when the journal holds no first
// page. The text collations must be installed and no connection may hold `otherFile`.
inline QByteArray foreignJournalMatching(const QString &file, const QString &otherFile, const QString &write)
{
    QByteArray bytes = leftByAKilledWrite(otherFile, write);
    QFile f(file);
    if (bytes.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(100);
    if (head.size() < 100)
        return {};
    const quint32 counter = be32(head, 24);
    const qint64 sector = be32(bytes, 20);
    bool found = false;
    for (const qint64 header : RollbackJournal::read(bytes, 4096).headers) {
        const qint64 records = be32(bytes, header + 8);
        for (qint64 i = 0, at = header + sector; i < records && at + 4 + 4096 + 4 <= bytes.size(); ++i, at += 4 + 4096 + 4)
            if (be32(bytes, at) == 1) {
                put32(bytes, at + 4 + 24, counter);
                found = true;
            }
    }
    return found ? bytes : QByteArray();
}

} // namespace kqz::test
