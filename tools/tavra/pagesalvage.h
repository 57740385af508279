#pragma once
// Rows read straight from the pages of a database file, as the file format lays them out (the
// file header, b-tree page headers, cell pointers, varints, records and overflow chains), for a
// file whose trees or schema the engine can no longer follow.
//
// Rows are taken through every table tree that can still be walked. A table leaf page that no
// tree reaches any more (its interior page, or the schema itself, is lost) is given to a table
// only when all its rows fit exactly one known table's shape and, while the tree of that table
// is known, fall inside the key ranges that the lost part of the tree covered. Any other such
// page is left out and counted; nothing is guessed.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kqz {

struct SalvageValue {
    enum Type { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // a text in the file's encoding, or a blob
};

struct SalvageRow {
    qint64 rowid = 0;
    QList<SalvageValue> values;
    // The row's overflow chain broke: `values` holds the columns that were read whole, the
    // rest of the row is lost.
    bool cut = false;
};

// What the rows of a table look like, from its CREATE TABLE statement.
struct TableShape {
    enum class Kind { Real, Integer, Numeric, Text, Blob, Any };
    struct Column {
        Kind kind = Kind::Any;
        int maxChars = 0; // of a text; 0: any length
        bool notNull = false;
    };
    QString name;
    QList<Column> columns;
    bool keepRows = true; // false: recognised, its rows are not wanted (the schema table)

    // Raises DatabaseError when the statement is not a table the engine can create.
    static TableShape fromCreateStatement(const QString &name, const QString &sql);
    bool fits(const SalvageRow &row, int encoding) const;
};

// One row of the file's schema table.
struct SchemaEntry {
    QString type, name, table, sql;
    qint64 root = 0;
};

class PageFile {
public:
    // Reads the file; false (with the reason) when it holds no page that could be read.
    bool open(const QString &path, QString *why);
    // The same for the file's bytes.
    bool read(const QByteArray &bytes, QString *why);

    int pageSize() const { return m_pageSize; }
    int usableSize() const { return m_usable; }
    int encoding() const { return m_encoding; } // 1 UTF-8, 2 UTF-16le, 3 UTF-16be
    qint64 pageCount() const { return m_pages; }
    bool headerSound() const { return m_headerSound; }
    quint32 headerValue(int offset) const;

    // The schema table read through its tree on page 1; false when any of its pages is lost.
    bool readSchema(QList<SchemaEntry> &out) const;

    // Page access; nullptr for a page beyond the end of the file.
    const uchar *page(qint64 number) const;
    static int headerOffset(qint64 number) { return number == 1 ? 100 : 0; }

    // The rows of one table leaf page; false when the page is no sound table leaf page (then
    // `rows` is left as it was). A row whose overflow chain breaks is cut where it broke
    // (`SalvageRow::cut`; left out when not even its first column is whole) and counted in `cut`.
    bool leafRows(qint64 number, QList<SalvageRow> &rows, qint64 *cut = nullptr) const;
    // The number of entries of an index tree; -1 when any of its pages is lost.
    qint64 indexEntries(qint64 root) const;
    // The pages of the free-page list; false when the list cannot be followed.
    bool freePages(QSet<qint64> &out) const;

private:
    enum class Payload { Whole, Cut, Unsound };
    Payload payload(const uchar *cell, qint64 pageNumber, int maxLocal, int minLocal, qint64 size, QByteArray &out,
                    QSet<qint64> &chainPages) const;
    bool decodeRecord(const QByteArray &payload, QList<SalvageValue> &values, bool partial = false) const;
    bool headerConsistent() const;
    int probePageSize() const;
    qint64 indexEntries(qint64 root, int depth, QSet<qint64> &seen) const;

    QByteArray m_data;
    int m_pageSize = 0;
    int m_usable = 0;
    int m_encoding = 2;
    qint64 m_pages = 0;
    bool m_headerSound = false;
};

// The rows of a file's tables, by table (lower-case name).
class PageSalvage {
public:
    // `schema` is the file's schema when it could be read (its trees are followed), else empty:
    // then pages are given to the tables by shape alone.
    PageSalvage(const PageFile &file, const QList<TableShape> &shapes, const QList<SchemaEntry> &schema);

    QList<SalvageRow> rowsOf(const QString &table) const { return m_rows.value(table.toLower()); }
    // Whether part of the table's tree could not be walked.
    bool treeDamaged(const QString &table) const { return m_damaged.contains(table.toLower()); }
    // The most entries that a fully readable index of the table holds; -1 when none is readable.
    qint64 indexedCount(const QString &table) const { return m_indexed.value(table.toLower(), -1); }

    int pagesLeftOut() const { return m_pagesLeftOut; }
    qint64 rowsLeftOut() const { return m_rowsLeftOut; }
    int pagesPlaced() const { return m_pagesPlaced; }
    // Rows of the table whose overflow chain broke: kept as far as their columns were whole,
    // or left out when none was.
    qint64 rowsCut(const QString &table) const { return m_cut.value(table.toLower()); }
    QStringList findings() const { return m_findings; }

private:
    struct Range {
        qint64 low;  // exclusive
        qint64 high; // inclusive
        bool unbounded = false;
    };
    void walk(const QString &table, qint64 page, qint64 low, qint64 high, bool lowOpen, bool highOpen, int depth, QSet<qint64> &seen);
    void markIndex(qint64 page, int depth, QSet<qint64> &seen);
    bool inLostRange(const QString &table, qint64 rowid) const;

    const PageFile &m_file;
    QHash<QString, QList<SalvageRow>> m_rows;
    QHash<QString, QList<Range>> m_lost;
    QSet<QString> m_damaged;
    QHash<QString, qint64> m_indexed;
    QHash<QString, qint64> m_cut;
    QSet<qint64> m_owned;
    int m_pagesLeftOut = 0;
    qint64 m_rowsLeftOut = 0;
    int m_pagesPlaced = 0;
    QStringList m_findings;
};

} // namespace kqz
