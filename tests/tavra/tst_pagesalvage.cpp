// The page reader on small files made here and then damaged byte by byte: overflow chains that
// loop or leave the file, trees and lists that lead back to a page already walked, and headers
// that are and are not to be trusted.

#include "TextCollations.h"
#include "database.h"
#include "dbdamage.h"
#include "pagebytes.h"
#include "pagesalvage.h"
#include "tablerepair.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

#include <cstring>
#include <functional>

using namespace kqz;
using namespace kqz::test;

namespace {

void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        QFAIL(qPrintable(text));
    }
}

// A database file of one table t (key, name, data) and an index on the name, as the engine
// writes it with the given page size; answers its bytes.
QByteArray makeFile(const QString &path, int pageSize, const std::function<void(sqlite3 *)> &fill)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
    exec(db, QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
    exec(db, QStringLiteral("CREATE TABLE t (id REAL NOT NULL PRIMARY KEY, name TEXT NOT NULL, data BLOB)"));
    exec(db, QStringLiteral("CREATE INDEX t_name ON t (name)"));
    exec(db, QStringLiteral("BEGIN"));
    fill(db);
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void fillRows(sqlite3 *db, int from, int to, int dataSize)
{
    exec(db, QStringLiteral("WITH RECURSIVE c(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM c WHERE x < %2) "
                            "INSERT INTO t SELECT x, 'oseba ' || x, zeroblob(%3) FROM c")
                 .arg(from)
                 .arg(to)
                 .arg(dataSize));
}

struct Cell {
    qint64 page = 0;
    qint64 offset = 0;  // of the cell in the file
    qint64 size = 0;    // of the payload
    int sizeBytes = 0;  // of the size's varint
    int rowidBytes = 0; // of the key's varint
};

// The cell of a table row, found on the table leaf pages of the file.
Cell findCell(const QByteArray &file, int pageSize, qint64 rowid)
{
    for (qint64 n = 1; n * pageSize <= file.size(); ++n) {
        const qint64 base = (n - 1) * pageSize, h = base + (n == 1 ? 100 : 0);
        if (uchar(file[h]) != 0x0d)
            continue;
        for (quint32 i = 0; i < be16(file, h + 3); ++i) {
            Cell c;
            c.page = n;
            c.offset = base + be16(file, h + 8 + 2 * i);
            c.sizeBytes = readVarint(file, c.offset, c.size);
            qint64 key = 0;
            c.rowidBytes = readVarint(file, c.offset + c.sizeBytes, key);
            if (key == rowid)
                return c;
        }
    }
    return {};
}

QString textOf(const SalvageValue &v)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(v.bytes.constData()), v.bytes.size() / 2);
}

struct Salvaged {
    QList<SchemaEntry> schema;
    bool schemaRead = false;
    QList<SalvageRow> rows;
    qint64 cut = 0;
    qint64 indexed = -1;
    int pageSize = 0;
    int usable = 0;
    bool headerSound = false;
};

Salvaged salvage(const QByteArray &bytes)
{
    Salvaged s;
    PageFile file;
    QString why;
    if (!file.read(bytes, &why))
        return s;
    s.pageSize = file.pageSize();
    s.usable = file.usableSize();
    s.headerSound = file.headerSound();
    s.schemaRead = file.readSchema(s.schema);
    TableShape shape = TableShape::fromCreateStatement(QStringLiteral("t"), QStringLiteral("CREATE TABLE t (id REAL NOT NULL PRIMARY KEY, name TEXT NOT NULL, data BLOB)"));
    TableShape schemaShape = TableShape::fromCreateStatement(
        QStringLiteral("zgradba"), QStringLiteral("CREATE TABLE zgradba (type TEXT, name TEXT, tbl_name TEXT, rootpage INTEGER, sql TEXT)"));
    schemaShape.name = QStringLiteral("sqlite_schema");
    schemaShape.keepRows = false;
    PageSalvage p(file, {shape, schemaShape}, s.schemaRead ? s.schema : QList<SchemaEntry>());
    s.rows = p.rowsOf(QStringLiteral("t"));
    s.cut = p.rowsCut(QStringLiteral("t"));
    s.indexed = p.indexedCount(QStringLiteral("t"));
    return s;
}

// Each row 1..count once, with its name and data as `fillRows` wrote them; rows in `skip` are
// not checked.
void verifyRows(const QList<SalvageRow> &rows, int count, int dataSize, const QSet<qint64> &skip = {})
{
    QSet<qint64> seen;
    for (const SalvageRow &r : rows) {
        QVERIFY2(!seen.contains(r.rowid), qPrintable(QStringLiteral("row %1 twice").arg(r.rowid)));
        seen.insert(r.rowid);
        if (skip.contains(r.rowid))
            continue;
        QVERIFY(!r.cut);
        QCOMPARE(r.values.size(), 3);
        QCOMPARE(textOf(r.values.at(1)), QStringLiteral("oseba %1").arg(r.rowid));
        QCOMPARE(r.values.at(2).bytes, QByteArray(dataSize, '\0'));
    }
    for (qint64 k = 1; k <= count; ++k)
        QVERIFY2(seen.contains(k) || skip.contains(k), qPrintable(QStringLiteral("row %1 missing").arg(k)));
}

// The repair as Tavra runs it on one data directory.
void repairAsTavra(TableRepair &r)
{
    QStringList tables;
    try {
        tables = r.tables();
    } catch (const DatabaseError &) {
        r.close();
        r.salvageFromPages();
        tables = r.tables();
    }
    r.close();
    for (const QString &t : std::as_const(tables)) {
        r.repair(t);
        r.openAndClose(t);
        r.close();
    }
    r.repairWholeFile();
    r.close();
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
}

} // namespace

class TestPageSalvage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { installTextCollations(); }

    // A cell whose overflow chain loops, leaves the file or runs into a tree page: the reader
    // stops where the chain breaks, keeps the cell's whole columns and counts it; every other
    // row, of its page too, comes back.
    void brokenOverflowChainIsCutWhereItBreaks_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("hugeSize"); // the cell claims 2^31-1 bytes
        QTest::newRow("loop between two pages, size 2^31-1") << "loop" << true;
        QTest::newRow("loop between two pages") << "loop" << false;
        QTest::newRow("past the end of the file") << "past" << false;
        QTest::newRow("past the end of the file, size 2^31-1") << "past" << true;
        QTest::newRow("into a tree page") << "tree" << false;
        QTest::newRow("back to its own leaf page") << "own" << true;
        QTest::newRow("first page names itself") << "self" << false;
        QTest::newRow("first page names itself, size 2^31-1") << "self" << true;
    }

    void brokenOverflowChainIsCutWhereItBreaks()
    {
        QFETCH(QString, damage);
        QFETCH(bool, hugeSize);
        const int pageSize = 512;
        const int rows = 1500; // the long row is the last
        QByteArray file = makeFile(path(QStringLiteral("chain.db")), pageSize, [](sqlite3 *db) {
            fillRows(db, 1, rows - 1, 8);
            exec(db, QStringLiteral("INSERT INTO t VALUES (%1, 'dolga', zeroblob(2000))").arg(rows));
        });
        const Cell c = findCell(file, pageSize, rows);
        QVERIFY(c.page > 0);
        const int local = 39; // of a payload of 2000-odd bytes, as of one of 2^31-1, at this size
        const qint64 pointerAt = c.offset + c.sizeBytes + c.rowidBytes + local;
        const qint64 first = be32(file, pointerAt);
        const qint64 second = be32(file, (first - 1) * pageSize);
        QVERIFY(first > 1 && second > 1);
        if (damage == QLatin1String("loop"))
            put32(file, (second - 1) * pageSize, quint32(first));
        else if (damage == QLatin1String("past"))
            put32(file, (second - 1) * pageSize, 99999);
        else if (damage == QLatin1String("self"))
            put32(file, (first - 1) * pageSize, quint32(first));
        else if (damage == QLatin1String("tree"))
            put32(file, (second - 1) * pageSize, quint32(findCell(file, pageSize, 1).page));
        else
            put32(file, pointerAt, quint32(c.page));
        if (hugeSize) {
            // The size's varint grows from 2 to 5 bytes: the cell moves 3 bytes down, into the
            // page's free space.
            QCOMPARE(c.sizeBytes, 2);
            const qint64 base = (c.page - 1) * pageSize, h = base + (c.page == 1 ? 100 : 0);
            QVERIFY(be16(file, h + 5) == c.offset - base);
            QVERIFY(h + 8 + 2 * be16(file, h + 3) + 3 <= c.offset);
            const QByteArray rest = file.mid(c.offset + 2, c.rowidBytes + local + 4);
            const QByteArray moved = QByteArray("\x87\xff\xff\xff\x7f", 5) + rest;
            file.replace(c.offset - 3, moved.size(), moved);
            for (quint32 i = 0; i < be16(file, h + 3); ++i)
                if (be16(file, h + 8 + 2 * i) == c.offset - base)
                    put16(file, h + 8 + 2 * i, quint32(c.offset - base - 3));
            put16(file, h + 5, quint32(c.offset - base - 3));
            QCOMPARE(findCell(file, pageSize, rows).size, qint64(0x7fffffff));
        }

        const Salvaged s = salvage(file);
        QVERIFY(s.headerSound);
        QVERIFY(s.schemaRead);
        QCOMPARE(s.cut, 1);
        verifyRows(s.rows, rows, 8, {rows});
        const auto longRow = std::find_if(s.rows.cbegin(), s.rows.cend(), [&](const SalvageRow &r) { return r.rowid == rows; });
        QVERIFY(longRow != s.rows.cend());
        QVERIFY(longRow->cut);
        // The key and the name lie whole before the break, the data does not.
        QCOMPARE(longRow->values.size(), 2);
        QCOMPARE(textOf(longRow->values.at(1)), QStringLiteral("dolga"));
    }

    // The same file repaired as Tavra repairs it: every row comes back, the long one with the
    // columns that were whole.
    void brokenOverflowChainIsRepaired()
    {
        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString db = QDir(dir).filePath(databaseFileName());
        const int pageSize = 512;
        QByteArray file = makeFile(db, pageSize, [](sqlite3 *h) {
            fillRows(h, 1, 1499, 8);
            exec(h, QStringLiteral("INSERT INTO t VALUES (1500, 'dolga', zeroblob(2000))"));
        });
        const Cell c = findCell(file, pageSize, 1500);
        const qint64 first = be32(file, c.offset + c.sizeBytes + c.rowidBytes + 39);
        put32(file, (first - 1) * pageSize, quint32(first)); // the chain's first page leads to itself
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        }
        TableRepair r(dir);
        const QStringList tables = r.tables();
        for (const QString &t : tables) {
            r.repair(t);
            r.openAndClose(t);
        }
        r.repairWholeFile();
        r.close();
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        const QList<qint64> kept = keys(dir, QStringLiteral("t"));
        QCOMPARE(kept.size(), 1500);
        QCOMPARE(kept.last(), 1500);
        // The long row keeps its whole columns and none read off the looping page again, and
        // the repair counts it as kept without part of its values.
        QCOMPARE(r.lossOf(QStringLiteral("t")).cut, qint64(1));
        {
            QSqlDatabase file = openDatabaseFileReadOnly(QStringLiteral("long"), db);
            QSqlQuery q = execSql(file, QStringLiteral("SELECT name, data IS NULL FROM t WHERE id = 1500"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("dolga"));
            QVERIFY(q.value(1).toBool());
        }
        closeDatabase(QStringLiteral("long"));
    }

    // Trees and lists that lead back to a page already walked are walked once; what they lose
    // is lost, no more.
    void walksVisitNoPageTwice_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("interior page points at the root") << "interior";
        QTest::newRow("index page points at itself") << "index";
        QTest::newRow("free list loops") << "free";
        QTest::newRow("free list trunk claims every page") << "trunk";
    }

    void walksVisitNoPageTwice()
    {
        QFETCH(QString, damage);
        const int pageSize = 512;
        QByteArray file = makeFile(path(QStringLiteral("walk.db")), pageSize, [](sqlite3 *db) {
            fillRows(db, 1, 6000, 8);
            // Free pages: rows put in and taken out again.
            fillRows(db, 10001, 12000, 200);
            exec(db, QStringLiteral("DELETE FROM t WHERE id > 10000"));
        });
        const Salvaged sound = salvage(file);
        QCOMPARE(sound.indexed, 6000);
        const auto root = [&](const QString &name) {
            for (const SchemaEntry &e : sound.schema)
                if (e.name == name)
                    return e.root;
            return qint64(0);
        };
        const qint64 freeCount = be32(file, 36);
        QVERIFY(freeCount > 10);
        if (damage == QLatin1String("interior")) {
            // A child of the root's right-most child leads back to the root.
            const qint64 r = root(QStringLiteral("t"));
            QCOMPARE(uchar(file[(r - 1) * pageSize]), uchar(0x05));
            const qint64 child = be32(file, (r - 1) * pageSize + 8);
            QCOMPARE(uchar(file[(child - 1) * pageSize]), uchar(0x05));
            put32(file, (child - 1) * pageSize + 8, quint32(r));
        } else if (damage == QLatin1String("index")) {
            const qint64 r = root(QStringLiteral("t_name"));
            QCOMPARE(uchar(file[(r - 1) * pageSize]), uchar(0x02));
            put32(file, (r - 1) * pageSize + 8, quint32(r));
        } else if (damage == QLatin1String("free")) {
            const qint64 trunk = be32(file, 32);
            put32(file, (trunk - 1) * pageSize, quint32(trunk));
        } else {
            const qint64 trunk = be32(file, 32);
            put32(file, (trunk - 1) * pageSize + 4, 0x7fffffff);
        }

        PageFile f;
        QVERIFY(f.read(file, nullptr));
        QSet<qint64> free;
        QCOMPARE(f.freePages(free), damage == QLatin1String("interior") || damage == QLatin1String("index"));
        // The index that leads back to itself is not counted; the key's own index still is.
        QCOMPARE(f.indexEntries(root(QStringLiteral("t_name"))), damage == QLatin1String("index") ? -1 : 6000);
        const Salvaged s = salvage(file);
        QCOMPARE(s.indexed, 6000);
        // The leaves cut off from the tree are placed by their shape and keys.
        verifyRows(s.rows, 6000, 8);
    }

    // A header whose fields agree with each other and the file is taken as it stands; any
    // other is replaced by the page size under which the most pages read, and every row comes
    // back either way.
    void headerIsTrustedOnlyWhenSound_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("sound");
        QTest::newRow("4096 sound") << 4096 << "" << true;
        QTest::newRow("1024 sound") << 1024 << "" << true;
        QTest::newRow("65536 sound, written as 1") << 65536 << "" << true;
        QTest::newRow("512, reserved bytes") << 512 << "reserved" << true;
        QTest::newRow("512, reserved bytes, bytes 16-99 overwritten") << 512 << "reserved header" << false;
        QTest::newRow("4096, encoding's high byte set") << 4096 << "encoding" << false;
        QTest::newRow("4096, payload fractions") << 4096 << "fractions" << false;
        QTest::newRow("1024, page size not a power of two") << 1024 << "size" << false;
        QTest::newRow("1024, cut inside a page") << 1024 << "cut" << false;
        QTest::newRow("4096, bytes 16-99 overwritten") << 4096 << "header" << false;
        QTest::newRow("1024, bytes 16-99 overwritten") << 1024 << "header" << false;
        QTest::newRow("65536, bytes 16-99 overwritten") << 65536 << "header" << false;
        QTest::newRow("2048, bytes 16-99 zeroed") << 2048 << "zeros" << false;
    }

    void headerIsTrustedOnlyWhenSound()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, damage);
        QFETCH(bool, sound);
        const int rows = 4000;
        QByteArray file = makeFile(path(QStringLiteral("header.db")), pageSize, [&](sqlite3 *db) { fillRows(db, 1, rows, 30); });
        if (damage.startsWith(QLatin1String("reserved"))) {
            // Reserved space can only be set on an empty file: made again by vacuum.
            sqlite3 *db = nullptr;
            sqlite3_open(path(QStringLiteral("header.db")).toUtf8().constData(), &db);
            int reserve = 20;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
            exec(db, QStringLiteral("VACUUM"));
            sqlite3_close(db);
            QFile f(path(QStringLiteral("header.db")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            file = f.readAll();
            QCOMPARE(int(uchar(file[20])), 20);
        }
        if (pageSize == 65536)
            QCOMPARE(be16(file, 16), 1u);
        if (damage == QLatin1String("encoding"))
            file[56] = 1;
        else if (damage == QLatin1String("fractions"))
            file[21] = 32;
        else if (damage == QLatin1String("size"))
            file[16] = char(uchar(file[16]) | 1);
        else if (damage == QLatin1String("cut"))
            file.chop(pageSize / 2);
        else if (damage.endsWith(QLatin1String("header")))
            file.replace(16, 84, QByteArray(84, char(0xA5)));
        else if (damage == QLatin1String("zeros"))
            file.replace(16, 84, QByteArray(84, '\0'));

        const Salvaged s = salvage(file);
        QCOMPARE(s.headerSound, sound);
        QCOMPARE(s.pageSize, pageSize);
        // The reserved space at the end of each page, from the header or from the pages.
        QCOMPARE(s.usable, pageSize - (damage.startsWith(QLatin1String("reserved")) ? 20 : 0));
        QVERIFY(s.schemaRead);
        // A page cut in two loses its rows; the rest come back.
        if (damage == QLatin1String("cut")) {
            QVERIFY(s.rows.size() > rows - 60);
            return;
        }
        QCOMPARE(s.rows.size(), rows);
        verifyRows(s.rows, rows, 30);
    }

    // A header whose every field is in range but one of them wrong (one flipped byte): the pages
    // do not read by it, so page size, reserved space and encoding are taken from the pages, and
    // every row of a file of real size comes back through the repair.
    void wrongHeaderFieldIsProbed_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("encoding 2 -> 3 (bytes 56-59)") << 56 << QByteArray("\0\0\0\3", 4);
        QTest::newRow("reserved bytes 0 -> 1 (byte 20)") << 20 << QByteArray("\1", 1);
        QTest::newRow("page size 4096 -> 512") << 16 << QByteArray("\2\0", 2);
        QTest::newRow("page size 4096 -> 1024") << 16 << QByteArray("\4\0", 2);
        QTest::newRow("page size 4096 -> 2048") << 16 << QByteArray("\x08\0", 2);
    }

    void wrongHeaderFieldIsProbed()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        constexpr int kRows = 170000;
        constexpr int kData = 200;
        static QByteArray sound; // made once for every row of the table
        if (sound.isEmpty()) {
            sound = makeFile(path(QStringLiteral("large.db")), 4096, [](sqlite3 *db) { fillRows(db, 1, kRows, kData); });
            QVERIFY2(sound.size() >= 40 * 1024 * 1024, qPrintable(QString::number(sound.size())));
            QCOMPARE(uchar(sound[20]), uchar(0));
            QCOMPARE(be32(sound, 56), 2u);
        }
        QByteArray file = sound;
        file.replace(offset, bytes.size(), bytes);
        {
            PageFile f;
            QVERIFY(f.read(file, nullptr));
            QVERIFY(!f.headerSound());
            QCOMPARE(f.pageSize(), 4096);
            QCOMPARE(f.usableSize(), 4096);
            QCOMPARE(f.encoding(), 2);
            QList<SchemaEntry> schema;
            QVERIFY(f.readSchema(schema));
            TableShape shape = TableShape::fromCreateStatement(QStringLiteral("t"), QStringLiteral("CREATE TABLE t (id REAL NOT NULL PRIMARY KEY, name TEXT NOT NULL, data BLOB)"));
            PageSalvage p(f, {shape}, schema);
            QCOMPARE(p.rowCount(QStringLiteral("t")), qint64(kRows));
        }

        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString db = QDir(dir).filePath(databaseFileName());
        {
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(file), qint64(file.size()));
        }
        TableRepair r(dir);
        QStringList log;
        r.OnRepairLog = [&](const QString &m) { log << m; };
        try {
            repairAsTavra(r);
        } catch (const DatabaseError &e) {
            QFAIL(qPrintable(e.message() + QLatin1Char('\n') + log.join(QLatin1Char('\n'))));
        }
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        sqlite3 *h = nullptr;
        QCOMPARE(sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *q = nullptr;
        QCOMPARE(sqlite3_prepare_v2(h, "SELECT count(*), sum(name = 'oseba ' || CAST(id AS INTEGER) AND data = zeroblob(200) AND rowid = id) FROM t", -1, &q, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(q), SQLITE_ROW);
        const qint64 rows = sqlite3_column_int64(q, 0), equal = sqlite3_column_int64(q, 1);
        sqlite3_finalize(q);
        sqlite3_close(h);
        QCOMPARE(rows, qint64(kRows));
        QCOMPARE(equal, qint64(kRows));
    }

    // Many cells that all claim one chain of overflow pages: the chain is read once, for the
    // first cell; the others are cut where they reach it and keep their whole columns. The
    // rebuilt file is no larger than the damaged one.
    void sharedChainIsReadOnce()
    {
        const int pageSize = 512, cells = 300, chain = 300;
        const QByteArray file = makeSharedChainFile(path(QStringLiteral("shared.db")), pageSize, cells, chain);
        QVERIFY(!file.isEmpty());
        PageFile f;
        QVERIFY(f.read(file, nullptr));
        QVERIFY(f.headerSound());
        QList<SchemaEntry> schema;
        QVERIFY(f.readSchema(schema));
        TableShape shape = TableShape::fromCreateStatement(QStringLiteral("t"), QStringLiteral("CREATE TABLE t (id REAL NOT NULL PRIMARY KEY, name TEXT NOT NULL, data BLOB)"));
        PageSalvage p(f, {shape}, schema);
        QCOMPARE(p.rowCount(QStringLiteral("t")), qint64(cells + 1));
        QCOMPARE(p.rowsCut(QStringLiteral("t")), qint64(cells));
        QCOMPARE(p.chainsShared(QStringLiteral("t")), qint64(cells));
        qint64 bytes = 0, whole = 0;
        QSet<qint64> seen;
        for (const SalvageRow &r : p.rowsOf(QStringLiteral("t"))) {
            seen.insert(r.rowid);
            QCOMPARE(textOf(r.values.at(1)), QString::number(r.rowid));
            QCOMPARE(r.values.at(0).integer, r.rowid);
            if (!r.cut) {
                ++whole;
                QCOMPARE(r.rowid, kSharedChainFirstKey + 1);
                QCOMPARE(r.values.size(), 3);
            } else {
                QCOMPARE(r.values.size(), 2);
            }
            for (const SalvageValue &v : r.values)
                bytes += v.bytes.size();
        }
        QCOMPARE(seen.size(), cells + 1);
        QCOMPARE(whole, 1);
        QVERIFY2(bytes <= file.size(), qPrintable(QString::number(bytes)));

        // Tavra: the engine would read the chain for every cell; the table is taken from its
        // pages instead, and no row grows.
        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString db = QDir(dir).filePath(databaseFileName());
        QVERIFY(QFile::copy(path(QStringLiteral("shared.db")), db));
        TableRepair r(dir);
        QStringList log;
        r.OnRepairLog = [&](const QString &m) { log << m; };
        try {
            repairAsTavra(r);
        } catch (const DatabaseError &e) {
            QFAIL(qPrintable(e.message() + QLatin1Char('\n') + log.join(QLatin1Char('\n'))));
        }
        QVERIFY2(integrityProblems(dir).isEmpty(), qPrintable(integrityProblems(dir).join(QLatin1Char('\n'))));
        QCOMPARE(keys(dir, QStringLiteral("t")).size(), cells + 1);
        QVERIFY2(QFileInfo(db).size() <= file.size() * 11 / 10, qPrintable(QStringLiteral("%1 of %2").arg(QFileInfo(db).size()).arg(file.size())));
    }

    // The user cancels while rows are read from the pages: the reading stops, nothing is built,
    // and the damaged file stays byte for byte as it was, alone in its directory.
    void cancelDuringPageSalvageLeavesFileUntouched_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("header overwritten: the whole file from its pages") << "header";
        QTest::newRow("chains shared: one table from its pages") << "shared";
    }

    void cancelDuringPageSalvageLeavesFileUntouched()
    {
        QFETCH(QString, damage);
        TestEnvironment env;
        const QString dir = env.dataDir();
        const QString db = QDir(dir).filePath(databaseFileName());
        if (damage == QLatin1String("header")) {
            QByteArray file = makeFile(db, 512, [](sqlite3 *h) { fillRows(h, 1, 20000, 30); });
            file.replace(16, 84, QByteArray(84, char(0xA5)));
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        } else {
            QByteArray file = makeSharedChainFile(db, 512, 3000, 3000);
            QVERIFY(!file.isEmpty());
            // A file the program has opened before: its text order is recorded, so opening it
            // writes nothing.
            const QString other = QDir(dir).filePath(QStringLiteral("other.db"));
            {
                QSqlDatabase opened = openDatabaseFile(QStringLiteral("order"), other);
                put32(file, 60, quint32(selectValue(opened, QStringLiteral("PRAGMA user_version")).toInt()));
            }
            closeDatabase(QStringLiteral("order"));
            QFile::remove(other);
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        }
        const QByteArray before = fileHash(db);
        const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        TableRepair r(dir);
        int reports = -1;
        bool cancelled = false;
        r.OnRepairLog = [&](const QString &m) {
            if (m.contains(QLatin1String("s strani datoteke")) && reports < 0)
                reports = 0;
        };
        r.OnRepairProgress = [&](qint64, int) {
            // The button is pressed while the second report of the reading of the pages is shown.
            if (reports >= 0 && ++reports == 2)
                cancelled = true;
        };
        r.Cancelled = [&] { return cancelled; };
        try {
            repairAsTavra(r);
            QFAIL("the repair ran to its end");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.code(), SQLITE_INTERRUPT);
            QCOMPARE(e.message(), QStringLiteral("Obnova je prekinjena."));
        }
        r.close();
        QVERIFY(cancelled);
        QVERIFY(r.salvageStopped());
        QCOMPARE(fileHash(db), before);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), entries);
        QVERIFY(r.keptDamagedFile().isEmpty());
    }

    // Bytes that are no database: refused with a reason, or read without a row, never more.
    void hostileFilesAreRefusedOrEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QByteArray header("SQLite format 3\0", 16);
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("shorter than a page") << header + QByteArray(300, '\0') << false;
        QTest::newRow("zeros") << QByteArray(64 * 1024, '\0') << false;
        QTest::newRow("noise") << QByteArray(64 * 1024, char(0x5a)) << false;
        QByteArray leaf = header + QByteArray(512 * 4 - 16, '\0');
        // Page 2: a leaf page whose cell pointers all point at one cell of 2^31-1 bytes.
        leaf[512] = 0x0d;
        leaf[512 + 3] = char(0x00);
        leaf[512 + 4] = char(200);
        put16(leaf, 512 + 5, 0x1c0);
        for (int i = 0; i < 200; ++i)
            put16(leaf, 512 + 8 + 2 * i, 0x1c0);
        leaf.replace(512 + 0x1c0, 6, QByteArray("\x87\xff\xff\xff\x7f\x01", 6));
        put32(leaf, 512 + 0x1c0 + 6 + 39, 3);
        // Pages 3 and 4 lead to each other.
        put32(leaf, 1024, 4);
        put32(leaf, 1536, 3);
        QTest::newRow("one page of cells claiming 2 GB") << leaf << true;
        // Found by the fuzzer: a schema-shaped row cut short by its chain, on a page no tree
        // reaches.
        QFile found(QStringLiteral(KQZ_TEST_DATA "/pages/cut-schema-row.db"));
        QVERIFY(found.open(QIODevice::ReadOnly));
        QTest::newRow("cut row of the schema's shape") << found.readAll() << true;
        // Found by the fuzzer: the record of a leaf page's first cell gives its header a size of
        // nine bytes, which reads as negative.
        QFile negative(QStringLiteral(KQZ_TEST_DATA "/pages/negative-header.bin"));
        QVERIFY(negative.open(QIODevice::ReadOnly));
        QTest::newRow("record header of negative size") << negative.readAll() << true;
    }

    void hostileFilesAreRefusedOrEmpty()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        PageFile f;
        QString why;
        QCOMPARE(f.read(bytes, &why), opens);
        if (!opens) {
            QVERIFY(!why.isEmpty());
            return;
        }
        if (QTest::currentDataTag() == QLatin1String("one page of cells claiming 2 GB")) {
            QList<SalvageRow> rows;
            qint64 cut = 0;
            QVERIFY(f.leafRows(2, rows, &cut));
            QCOMPARE(cut, 200);
        }
        // Read to the end, by its schema or by shape, without a fault.
        const Salvaged s = salvage(bytes);
        QVERIFY(s.rows.size() <= 200);
    }
};

KQZ_TEST_MAIN(TestPageSalvage)
#include "tst_pagesalvage.moc"
