#pragma once
// The bytes of database pages as the engine lays them out: big-endian fields, varints, and a
// file whose rows all share one chain of overflow pages, the shape a damaged file can take.
// Header only, so that the benchmarks and the fuzz seeds can use it without the test library.

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QList>
#include <QString>
#include <sqlite3.h>

namespace kqz::test {

inline quint32 be16(const QByteArray &b, qint64 at) { return (quint32(uchar(b[at])) << 8) | uchar(b[at + 1]); }
inline quint32 be32(const QByteArray &b, qint64 at) { return (be16(b, at) << 16) | be16(b, at + 2); }

inline void put16(QByteArray &b, qint64 at, quint32 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

inline void put32(QByteArray &b, qint64 at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

// Reads the varint at `at` into `value`; answers its length in bytes.
inline int readVarint(const QByteArray &b, qint64 at, qint64 &value)
{
    value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 7) | (uchar(b[at + i]) & 0x7f);
        if (!(uchar(b[at + i]) & 0x80))
            return i + 1;
    }
    value = (value << 8) | uchar(b[at + 8]);
    return 9;
}

// Appends `v` as a varint; answers its length. Seven bits a byte, high bytes first (values
// below 2^56).
inline int putVarint(QByteArray &out, quint64 v)
{
    QByteArray bytes;
    do {
        bytes.prepend(char((v & 0x7f) | (bytes.isEmpty() ? 0 : 0x80)));
        v >>= 7;
    } while (v);
    out += bytes;
    return int(bytes.size());
}

inline int varintLength(quint64 v)
{
    QByteArray b;
    return putVarint(b, v);
}

// The rows of a shared-chain file are keyed from kSharedChainFirstKey + 1.
constexpr qint64 kSharedChainFirstKey = 100000;

// A file of one table t (id, name, data) with an index on the name, whose `cells` rows all run
// through one chain of `chain` overflow pages: the cells of the rows are written over with the
// size and first overflow page of one more row, whose chain that is, and keep their own key and
// name. Keys run from kSharedChainFirstKey + 1 and are stored in three bytes, names are the
// key's six digits, so every record has the same header. Answers the file's bytes, or nothing
// when it could not be made.
inline QByteArray makeSharedChainFile(const QString &path, int pageSize, int cells, int chain)
{
    constexpr qint64 firstKey = kSharedChainFirstKey;
    const int minLocal = (pageSize - 12) * 32 / 255 - 23;
    const qint64 shared = minLocal + qint64(chain) * (pageSize - 4); // payload of every cell
    // Record: header, key (3 bytes), name (12 bytes), data (blob).
    const auto blobFor = [](qint64 payload) {
        for (int header = 4; header < 16; ++header) {
            const qint64 blob = payload - header - 3 - 12;
            if (3 + varintLength(quint64(2 * blob + 12)) == header)
                return blob;
        }
        return qint64(-1);
    };
    const auto exec = [](sqlite3 *db, const QString &sql) {
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        qWarning("%s: %s", qPrintable(sql.left(60)), sqlite3_errmsg(db));
        return false;
    };
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const bool made = exec(db, QStringLiteral("PRAGMA page_size = %1").arg(pageSize)) && exec(db, QStringLiteral("PRAGMA encoding = 'UTF-16le'"))
                      && exec(db, QStringLiteral("CREATE TABLE t (id REAL NOT NULL PRIMARY KEY, name TEXT NOT NULL, data BLOB)"))
                      && exec(db, QStringLiteral("CREATE INDEX t_name ON t (name)")) && exec(db, QStringLiteral("BEGIN"))
                      && exec(db, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM c WHERE x < %2) "
                                                 "INSERT INTO t(rowid, id, name, data) SELECT x, x, printf('%06d', x), zeroblob(%3) FROM c")
                                          .arg(firstKey + 1)
                                          .arg(firstKey + cells)
                                          .arg(blobFor(minLocal + 8)))
                      && exec(db, QStringLiteral("INSERT INTO t(rowid, id, name, data) VALUES (%1, %1, printf('%06d', %1), zeroblob(%2))")
                                          .arg(firstKey + cells + 1)
                                          .arg(blobFor(shared)))
                      && exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    QFile f(path);
    if (!made || !f.open(QIODevice::ReadWrite))
        return {};
    QByteArray data = f.readAll();
    // The last row's cell, and with it the shared record's first bytes and chain.
    QByteArray local;
    QList<qint64> cellsAt;
    for (qint64 n = 2; n * pageSize <= data.size(); ++n) {
        const qint64 base = (n - 1) * pageSize;
        if (uchar(data[base]) != 0x0d)
            continue;
        for (quint32 i = 0; i < be16(data, base + 3); ++i) {
            const qint64 at = base + be16(data, base + 8 + 2 * i);
            qint64 size = 0, rowid = 0;
            const int a = readVarint(data, at, size);
            const int b = readVarint(data, at + a, rowid);
            if (rowid == firstKey + cells + 1 && size == shared)
                local = data.mid(at + a + b, minLocal + 4);
            else if (rowid > firstKey && rowid <= firstKey + cells)
                cellsAt << at;
        }
    }
    if (local.isEmpty() || cellsAt.size() != cells)
        return {};
    for (qint64 at : std::as_const(cellsAt)) {
        qint64 size = 0, rowid = 0;
        const int a = readVarint(data, at, size);
        const int b = readVarint(data, at + a, rowid);
        QByteArray cell;
        putVarint(cell, quint64(shared));
        putVarint(cell, quint64(rowid));
        QByteArray record = local;
        // The row's own key and name after the shared record's header.
        const int header = int(uchar(record[0]));
        for (int k = 0; k < 3; ++k)
            record[header + k] = char(rowid >> (16 - 8 * k));
        const QByteArray name = QByteArray::number(rowid);
        for (int k = 0; k < 6; ++k) {
            record[header + 3 + 2 * k] = name.at(k);
            record[header + 4 + 2 * k] = 0;
        }
        cell += record;
        if (cell.size() > a + b + size)
            return {};
        data.replace(at, cell.size(), cell);
    }
    if (!f.seek(0) || f.write(data) != data.size())
        return {};
    return data;
}

// A shared-chain file of about `bytes`: the chain is half the file long, and the cells, about
// eight to a leaf page, fill the other half.
inline QByteArray makeSharedChainFileOfSize(const QString &path, int pageSize, qint64 bytes)
{
    const qint64 pages = bytes / pageSize;
    return makeSharedChainFile(path, pageSize, int(pages * 4), int(pages / 2));
}

} // namespace kqz::test
