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
//
// A header is taken as it stands only when the pages read soundly by it; otherwise the page
// size, the reserved space and the text encoding are learnt from the pages themselves. In one
// pass over the file each overflow page belongs to one chain at most, so that no cell, however
// it was damaged, makes the reading of the file grow beyond the file.

#include "errors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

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
    int cell = 0; // its place among the cells of its page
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

// The shape of the schema table's own rows: recognised on a page, never put in a table.
TableShape schemaTableShape();

// One row of the file's schema table.
struct SchemaEntry {
    QString type, name, table, sql;
    qint64 root = 0;
};

// The overflow pages taken by the chains of one pass over the file. A page belongs to the first
// cell whose chain reaches it; a later chain that reaches it is cut there, so that one pass reads
// every page of the file at most once whatever the cells claim. A second pass over the same
// cells (`replay`) takes exactly the pages the first one gave each of them.
class ChainClaims {
public:
    explicit ChainClaims(qint64 pages);
    void setReplay(bool replay) { m_replay = replay; }
    // Cells cut because another chain had taken a page of theirs.
    qint64 shared() const { return m_shared; }

private:
    friend class PageFile;
    friend class PageSalvage;
    qsizetype mark() const { return m_journal.size(); }
    void undoTo(qsizetype mark);

    std::vector<quint64> m_owner; // per page: (leaf page << 16 | cell) + 1 of the chain that took it
    std::vector<quint32> m_stamp; // per page: the chain that last walked it
    std::vector<quint32> m_journal;
    quint32 m_chain = 0;
    qint64 m_shared = 0;
    bool m_replay = false;
};

class PageFile {
public:
    PageFile();
    ~PageFile();
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    // Maps the file; false (with the reason) when it holds no page that could be read.
    bool open(const QString &path, QString *why);
    // The same for the file's bytes.
    bool read(const QByteArray &bytes, QString *why);

    int pageSize() const { return m_pageSize; }
    int usableSize() const { return m_usable; }
    int encoding() const { return m_encoding; } // 1 UTF-8, 2 UTF-16le, 3 UTF-16be
    qint64 pageCount() const { return m_pages; }
    // Whether the header's page size, reserved space and encoding are those the pages read by.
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
    // With `claims`, the chains take their pages in that pass; without, only this page's own
    // cells are kept from sharing a page.
    bool leafRows(qint64 number, QList<SalvageRow> &rows, qint64 *cut = nullptr, ChainClaims *claims = nullptr) const;
    // The number of entries of an index tree; -1 when any of its pages is lost.
    qint64 indexEntries(qint64 root) const;
    // The pages of the free-page list; false when the list cannot be followed.
    bool freePages(QSet<qint64> &out) const;
    // Lets the system drop the pages of a mapped file that were read so far (they are read again
    // from the disk when needed): a large file never stays in memory whole. The system maps the
    // pages around each one read as well, so the readers call this every few hundred pages.
    void release() const;

private:
    enum class Payload { Whole, Cut, Unsound };
    Payload payload(const uchar *cell, qint64 pageNumber, quint32 cellIndex, int maxLocal, int minLocal, qint64 size, QByteArray &out,
                    ChainClaims *claims, QSet<qint64> &chainPages) const;
    // May take over the bytes of `payload`.
    bool decodeRecord(QByteArray &payload, QList<SalvageValue> &values, bool partial = false) const;
    bool load(QString *why);
    bool headerConsistent() const;
    int probePageSize(qint64 *score) const;
    qint64 soundPages(int size, int usable) const;
    qint64 sampledSoundPages(int size, int usable) const;
    int probeReserve(int size) const;
    bool schemaRows(QList<SalvageRow> &rows) const;
    int schemaEncoding() const;
    int votedEncoding() const;
    bool readsSoundly() const;
    qint64 indexEntries(qint64 root, int depth, QSet<qint64> &seen) const;

    struct Mapping;
    std::unique_ptr<Mapping> m_map;
    QByteArray m_bytes;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    int m_pageSize = 0;
    int m_usable = 0;
    int m_encoding = 2;
    qint64 m_pages = 0;
    bool m_headerSound = false;
};

// The error by which a reading of the pages, or the rebuild it feeds, is stopped by the user.
DatabaseError salvageCancelled();

// What a long reading of the pages reports, and how it is stopped.
struct SalvageControl {
    // The rows read so far and the percentage of the file done.
    std::function<void(qint64 rows, int percent)> progress;
    // Asked now and then: true stops the reading with DatabaseError (code SQLITE_INTERRUPT).
    std::function<bool()> cancelled;
};

// The rows of a file's tables, by table (lower-case name). The file is read once to learn which
// pages hold which table's rows; the rows themselves are read again, table by table and page by
// page, only when they are asked for, so that no more than one page's rows are held at a time.
class PageSalvage {
public:
    // `schema` is the file's schema when it could be read (its trees are followed), else empty:
    // then pages are given to the tables by shape alone.
    PageSalvage(const PageFile &file, const QList<TableShape> &shapes, const QList<SchemaEntry> &schema, const SalvageControl &control = {});

    // The rows of a table, one page's at a time; `sink` answers false to stop, and so does this.
    bool readRows(const QString &table, const std::function<bool(const QList<SalvageRow> &)> &sink);
    // All rows of a table at once (for small files).
    QList<SalvageRow> rowsOf(const QString &table);
    // The number of rows `readRows` gives.
    qint64 rowCount(const QString &table) const;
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
    // Rows of the table cut because their chain ran into a page of another row's chain: the
    // engine would read such a chain once for every row that claims it.
    qint64 chainsShared(const QString &table) const { return m_shared.value(table.toLower()); }
    // Pages the table's tree reaches that are not its own: held by another table's tree as well,
    // or a leaf whose rows have another table's shape. The engine would read them as the table's
    // rows; they are not taken into it.
    qint64 treeCrossed(const QString &table) const { return m_crossed.value(table.toLower()); }
    QStringList findings() const { return m_findings; }

private:
    struct Range {
        qint64 low;  // exclusive
        qint64 high; // inclusive
        bool unbounded = false;
    };
    struct Placed {
        quint32 page;
        quint32 cell;
        bool operator<(const Placed &o) const { return page != o.page ? page < o.page : cell < o.cell; }
    };
    struct Table {
        std::vector<quint32> leaves; // of its tree, in key order
        std::vector<Placed> placed;  // rows of pages no tree reaches
        std::vector<qint64> keys;    // of its tree's rows, while pages are placed
        qint64 treeRows = 0;
    };
    // A trial walk of a tree: its pages and claims are given back when its rows do not fit.
    struct Trial {
        const TableShape *shape = nullptr;
        bool fits = true;
        std::vector<quint32> owned;
    };
    void walk(const QString &table, qint64 page, qint64 low, qint64 high, bool lowOpen, bool highOpen, int depth);
    qint64 markIndex(qint64 page, int depth);
    bool inLostRange(const QString &table, qint64 rowid) const;
    bool ofAnotherShape(const QString &table, const QList<SalvageRow> &rows) const;
    void giveUpContested();
    void own(qint64 page);

    const PageFile &m_file;
    SalvageControl m_control;
    ChainClaims m_claims;
    std::vector<bool> m_owned;
    QHash<QString, Table> m_tables;
    QHash<QString, QList<Range>> m_lost;
    QSet<QString> m_damaged;
    QHash<QString, qint64> m_indexed;
    QHash<QString, qint64> m_cut;
    QHash<QString, qint64> m_shared;
    QHash<QString, qint64> m_crossed;
    // While the trees of a known schema are walked: the shapes, the tree each page was taken by
    // (its place in m_treeNames + 1; 0 for none), the table being walked, and the leaves that a
    // second table's tree reached.
    const QList<TableShape> *m_shapes = nullptr;
    std::vector<qint32> m_treeOf;
    QStringList m_treeNames;
    qint32 m_walking = 0;
    QSet<quint32> m_contested;
    Trial *m_trial = nullptr;
    int m_pagesLeftOut = 0;
    qint64 m_rowsLeftOut = 0;
    int m_pagesPlaced = 0;
    qint64 m_pagesRead = 0;
    qint64 m_rowsRead = 0;
    int m_percent = 0;
    std::function<void(qint64 position)> m_tick; // while the file is first read
    QStringList m_findings;
};

} // namespace kqz
