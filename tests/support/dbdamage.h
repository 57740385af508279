#pragma once
// Databases to repair: a sample with two tables and their indexes, and the means to damage
// single pages of it as a failing disk would.

#include <QList>
#include <QString>
#include <QStringList>

namespace kqz::test {

// dir/morvik.db with "Osebe" (key, name under the SL collation, a text of textSize
// characters, indexed by name) and "Dohodki" (key, person, amount; indexed by person), each
// with `rows` rows keyed 1..rows. The text collations must be installed.
void makeSampleDatabase(const QString &dir, int rows, int textSize = 60);

// An empty database file whose pages are `pageSize` bytes. The page size holds only when it is
// set before the first write, and opening a file through the program already writes to it.
bool createEmptyDatabase(const QString &file, int pageSize);

// The leaf pages of a table or index, in key order.
QList<int> leafPages(const QString &dir, const QString &name);
// Overwrites one page with bytes no page can hold.
bool damagePage(const QString &dir, int page);

// The interior pages of a table or index, from the root down.
QList<int> interiorPages(const QString &dir, const QString &name);
// The cells (rows of a table leaf page) on one page.
int cellsOnPage(const QString &dir, int page);
// Fills one page with zeros, as a disk that lost a sector would.
bool zeroPage(const QString &dir, int page);
// Overwrites bytes of the file's header from `offset` on.
bool writeHeader(const QString &dir, int offset, const QByteArray &bytes);
// Cuts the file to `pages` pages.
bool cutToPages(const QString &dir, int pages);
int pageCount(const QString &dir);
int pageSize(const QString &dir);
// The findings of the check the program runs at start; empty when it would open the file.
QStringList startCheckProblems(const QString &dir);

// Rows of a table, the keys that were read, and the findings of the whole database's check
// (empty when sound); each through a connection of its own.
qint64 rowCount(const QString &dir, const QString &table);
QList<qint64> keys(const QString &dir, const QString &table);
QStringList integrityProblems(const QString &dir);

} // namespace kqz::test
