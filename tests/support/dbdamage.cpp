/*
 * Helpers that build a small SQLite database in a directory, inspect its b-tree pages and then
 * change the file's bytes directly. Every query goes through withDatabase, which opens the
 * program's database file under one fixed connection name, runs a callable and closes the
 * connection again whether the callable returns or throws. The page helpers read page numbers and
 * cell counts from the dbstat table, and the byte-writing helpers take the page size from the file
 * header, so they work while no connection holds the file.
 */
#include "dbdamage.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace kqz::test {

namespace {

const QString kConnection = QStringLiteral("dbdamage");

// The program's database file name inside dir.
QString file(const QString &dir) { return QDir(dir).filePath(databaseFileName()); }

template <typename F>
auto withDatabase(const QString &dir, F &&f)
{
    // Its destructor closes the connection when withDatabase leaves, after f returns or throws.
    // This lets startCheckProblems catch an Error without leaving the connection open.
    struct Close {
        ~Close() { closeDatabase(kConnection); }
    } close;
    QSqlDatabase db = openDatabaseFile(kConnection, file(dir));
    return f(db);
}

} // namespace

// The file is opened with the raw SQLite library. page_size takes effect only before the file
// holds anything, so creating and dropping a table writes the first page and fixes the size.
bool createEmptyDatabase(const QString &file, int pageSize)
{
    QFile::remove(file);
    sqlite3 *raw = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &raw) == SQLITE_OK;
    const QByteArray sizing = QStringLiteral("PRAGMA page_size = %1; CREATE TABLE sizing(x); DROP TABLE sizing;").arg(pageSize).toUtf8();
    ok = ok && sqlite3_exec(raw, sizing.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

// Names cycle through the four entries plus the row number: i = 1 gives "Šušteršič1" and i = 4
// gives "Čebular4". Opis is textSize copies of one letter, so textSize decides how many rows fit
// on a leaf page.
void makeSampleDatabase(const QString &dir, int rows, int textSize)
{
    withDatabase(dir, [&](QSqlDatabase &db) {
        execSql(db, QStringLiteral("CREATE TABLE Osebe (ID REAL NOT NULL PRIMARY KEY, Ime TEXT COLLATE SL, Opis TEXT)"));
        execSql(db, QStringLiteral("CREATE INDEX Osebe_Ime ON Osebe (Ime COLLATE SL_CI)"));
        execSql(db, QStringLiteral("CREATE TABLE Dohodki (ID REAL NOT NULL PRIMARY KEY, ID_Osebe REAL, Znesek REAL)"));
        execSql(db, QStringLiteral("CREATE INDEX Dohodki_Osebe ON Dohodki (ID_Osebe)"));
        Transaction t(db);
        QSqlQuery a(db), b(db);
        a.prepare(QStringLiteral("INSERT INTO Osebe VALUES (?, ?, ?)"));
        b.prepare(QStringLiteral("INSERT INTO Dohodki VALUES (?, ?, ?)"));
        const QStringList names{QStringLiteral("Čebular"), QStringLiteral("Šušteršič"), QStringLiteral("Žagar"), QStringLiteral("Novak")};
        for (int i = 1; i <= rows; ++i) {
            a.addBindValue(i);
            a.addBindValue(names.at(i % names.size()) + QString::number(i));
            a.addBindValue(QString(textSize, QChar(u'a' + i % 26)));
            a.exec();
            b.addBindValue(i);
            b.addBindValue(i);
            b.addBindValue(i * 10.5);
            b.exec();
        }
        t.commit();
        // The value is unused; withDatabase returns whatever f returns.
        return 0;
    });
}

QList<int> leafPages(const QString &dir, const QString &name)
{
    return withDatabase(dir, [&](QSqlDatabase &db) {
        QList<int> pages;
        // ORDER BY path lists the table's leaf pages in tree order, from left to right.
        QSqlQuery q = execSql(db, QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"), {name});
        while (q.next())
            pages << q.value(0).toInt();
        return pages;
    });
}

QList<int> interiorPages(const QString &dir, const QString &name)
{
    return withDatabase(dir, [&](QSqlDatabase &db) {
        QList<int> pages;
        QSqlQuery q = execSql(db, QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'internal' ORDER BY path"), {name});
        while (q.next())
            pages << q.value(0).toInt();
        return pages;
    });
}

int cellsOnPage(const QString &dir, int page)
{
    return withDatabase(dir, [&](QSqlDatabase &db) {
        // ncell of the page's dbstat row; selectValue reads only the first row.
        return selectValue(db, QStringLiteral("SELECT ncell FROM dbstat WHERE pageno = ?"), {page}).toInt();
    });
}

int pageSize(const QString &dir)
{
    // Header bytes 16 and 17 hold the page size in big-endian order: 0x10 0x00 gives 4096. The
    // value 1 stands for 65536, and 0 is returned when the header can't be read.
    QFile f(file(dir));
    if (!f.open(QIODevice::ReadOnly) || !f.seek(16))
        return 0;
    const QByteArray b = f.read(2);
    const int size = (uchar(b.at(0)) << 8) | uchar(b.at(1));
    return size == 1 ? 65536 : size;
}

int pageCount(const QString &dir)
{
    const int size = pageSize(dir);
    // Whole pages only, found by integer division; 0 when the page size is unknown.
    return size > 0 ? int(QFileInfo(file(dir)).size() / size) : 0;
}

bool zeroPage(const QString &dir, int page)
{
    const int size = pageSize(dir);
    QFile f(file(dir));
    // Pages are numbered from 1, so page 3 starts at 2 × size.
    if (size <= 0 || !f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * size))
        return false;
    return f.write(QByteArray(size, '\0')) == size;
}

bool writeHeader(const QString &dir, int offset, const QByteArray &bytes)
{
    QFile f(file(dir));
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset))
        return false;
    return f.write(bytes) == bytes.size();
}

bool cutToPages(const QString &dir, int pages)
{
    const int size = pageSize(dir);
    // Shortens or extends the file to exactly that many pages.
    return size > 0 && QFile::resize(file(dir), qint64(pages) * size);
}

QStringList startCheckProblems(const QString &dir)
{
    try {
        return withDatabase(dir, [&](QSqlDatabase &db) { return quickCheck(db); });
    } catch (const Error &e) {
        return QStringList{e.message()};
    }
}

bool damagePage(const QString &dir, int page)
{
    // Unlike zeroPage, the page size is read through a connection, and the page is filled with one
    // non-zero byte instead of zeros.
    const int size = withDatabase(dir, [](QSqlDatabase &db) { return selectValue(db, QStringLiteral("PRAGMA page_size")).toInt(); });
    QFile f(file(dir));
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * size))
        return false;
    return f.write(QByteArray(size, char(0xA5))) == size;
}

qint64 rowCount(const QString &dir, const QString &table)
{
    return withDatabase(dir, [&](QSqlDatabase &db) {
        return selectValue(db, QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table)).toLongLong();
    });
}

QList<qint64> keys(const QString &dir, const QString &table)
{
    return withDatabase(dir, [&](QSqlDatabase &db) {
        QList<qint64> out;
        // Reads the ID column in ascending order.
        QSqlQuery q = execSql(db, QStringLiteral("SELECT ID FROM ") + quoteIdentifier(table) + QStringLiteral(" ORDER BY ID"));
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    });
}

QStringList integrityProblems(const QString &dir)
{
    return withDatabase(dir, [&](QSqlDatabase &db) {
        QStringList out;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
            return QStringList{q.lastError().text()};
        while (q.next())
            if (q.value(0).toString() != QLatin1String("ok"))
                out << q.value(0).toString();
        return out;
    });
}

} // namespace kqz::test
