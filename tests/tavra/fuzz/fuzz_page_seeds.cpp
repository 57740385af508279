// Writes a few small sound databases of the program's tables as the page reader fuzzer's
// starting corpus: page sizes 512 to 4096, a text long enough to overflow, a free-page list;
// and one of about 2 MB whose rows all run through one chain of overflow pages (run the fuzzer
// with -max_len of a few MB for it).

#include "TextCollations.h"
#include "U022Katalog.h"
#include "database.h"
#include "dbdamage.h"
#include "tables.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace kqz;

namespace {

quint32 be16(const QByteArray &b, qint64 at) { return (quint32(uchar(b[at])) << 8) | uchar(b[at + 1]); }

int readVarint(const QByteArray &b, qint64 at, qint64 &value)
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

int putVarint(QByteArray &out, quint64 v)
{
    QByteArray bytes;
    do {
        bytes.prepend(char((v & 0x7f) | (bytes.isEmpty() ? 0 : 0x80)));
        v >>= 7;
    } while (v);
    out += bytes;
    return int(bytes.size());
}

int varintLength(quint64 v)
{
    QByteArray b;
    return putVarint(b, v);
}

bool sqlExec(sqlite3 *db, const QString &sql) { return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }

// A database of about `bytes` whose table t holds rows that all run through one chain of overflow
// pages half the file long: each row's cell is written over with the size and first overflow
// page of the last row, whose chain it is, and keeps its own key and name.
bool makeSharedChainFile(const QString &file, int pageSize, qint64 bytes)
{
    constexpr qint64 firstKey = 100000; // keys of three bytes, names of six digits: one header
    const qint64 pages = bytes / pageSize;
    const int chain = int(pages / 2);
    const int cells = int(pages * 4); // about eight to a leaf page: the other half of the file
    const int minLocal = (pageSize - 12) * 32 / 255 - 23;
    const qint64 shared = minLocal + qint64(chain) * (pageSize - 4);
    const auto blobFor = [](qint64 payload) {
        for (int header = 4; header < 16; ++header) {
            const qint64 blob = payload - header - 3 - 12;
            if (3 + varintLength(quint64(2 * blob + 12)) == header)
                return blob;
        }
        return qint64(-1);
    };
    QFile::remove(file);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    const bool made = sqlExec(db, QStringLiteral("PRAGMA page_size = %1").arg(pageSize)) && sqlExec(db, QStringLiteral("PRAGMA encoding = 'UTF-16le'"))
                      && sqlExec(db, QStringLiteral("CREATE TABLE t (id REAL NOT NULL PRIMARY KEY, name TEXT NOT NULL, data BLOB)"))
                      && sqlExec(db, QStringLiteral("CREATE INDEX t_name ON t (name)")) && sqlExec(db, QStringLiteral("BEGIN"))
                      && sqlExec(db, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM c WHERE x < %2) "
                                                    "INSERT INTO t(rowid, id, name, data) SELECT x, x, printf('%06d', x), zeroblob(%3) FROM c")
                                             .arg(firstKey + 1)
                                             .arg(firstKey + cells)
                                             .arg(blobFor(minLocal + 8)))
                      && sqlExec(db, QStringLiteral("INSERT INTO t(rowid, id, name, data) VALUES (%1, %1, printf('%06d', %1), zeroblob(%2))")
                                             .arg(firstKey + cells + 1)
                                             .arg(blobFor(shared)))
                      && sqlExec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    QFile f(file);
    if (!made || !f.open(QIODevice::ReadWrite))
        return false;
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
        return false;
    for (qint64 at : std::as_const(cellsAt)) {
        qint64 size = 0, rowid = 0;
        const int a = readVarint(data, at, size);
        const int b = readVarint(data, at + a, rowid);
        QByteArray cell;
        putVarint(cell, quint64(shared));
        putVarint(cell, quint64(rowid));
        QByteArray record = local;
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
            return false;
        data.replace(at, cell.size(), cell);
    }
    return f.seek(0) && f.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installTextCollations();
    if (argc < 2)
        return 2;
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(corpus);
    QTemporaryDir temp;
    int n = 0;
    for (int pageSize : {512, 1024, 4096}) {
        for (int rows : {3, 40}) {
            const QString file = temp.filePath(QStringLiteral("seed%1.db").arg(++n));
            {
                if (!test::createEmptyDatabase(file, pageSize))
                    return 1;
                QSqlDatabase db = openDatabaseFile(QStringLiteral("seed"), file);
                Transaction t(db);
                for (const QString &name : {QStringLiteral("virdoh"), QStringLiteral("posebe"), QStringLiteral("VirOdiv")}) {
                    const TableDef &def = FindCatalogueTable(name)->definition;
                    createTable(db, def);
                    QList<QVariantList> all;
                    for (int i = 1; i <= rows; ++i) {
                        QVariantList row;
                        int k = 0;
                        for (const FieldDef &f : def.fields) {
                            ++k;
                            switch (f.type) {
                            case FieldType::Float: row << (k == 1 ? QVariant(double(i)) : QVariant(i * 10.25 + k)); break;
                            case FieldType::Integer: row << i % 1000 + k; break;
                            case FieldType::Date: row << QDate(2013, 1, 1).addDays(i).toString(Qt::ISODate); break;
                            case FieldType::String: row << (QStringLiteral("Šč%1-").arg(i) + QString(f.size, QChar(u'a' + k % 26))).left(f.size); break;
                            default: row << QVariant(); break;
                            }
                        }
                        all << row;
                    }
                    insertRows(db, def, all);
                }
                t.commit();
                if (rows > 10) {
                    // Free pages, and a row that spills into overflow pages.
                    execSql(db, QStringLiteral("DELETE FROM posebe WHERE rowid % 2 = 0"));
                    execSql(db, QStringLiteral("CREATE TABLE dolga (a TEXT)"));
                    execSql(db, QStringLiteral("INSERT INTO dolga VALUES (hex(zeroblob(%1)))").arg(pageSize * 2));
                }
            }
            closeDatabase(QStringLiteral("seed"));
            if (!QFile::copy(file, corpus + QStringLiteral("/seed%1").arg(n)))
                return 1;
        }
    }
    const QString shared = temp.filePath(QStringLiteral("shared.db"));
    if (!makeSharedChainFile(shared, 1024, 2 * 1024 * 1024) || !QFile::copy(shared, corpus + QStringLiteral("/shared-chain")))
        return 1;
    return 0;
}
