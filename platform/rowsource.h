#pragma once
// The rows under a dataset, one source for each kind of dataset: a table is a live cursor on
// the database (TableSource), a query fetches its rows as they are needed (QuerySource), an
// in-memory dataset holds the rows it was given (MemorySource). The dataset (records.cpp) keeps
// the states, the events, the record being edited and the savepoint of a post; its source
// reads, moves over and writes the rows. Internal to the record layer: windows and reports use
// DataSet only.

#include "database.h"
#include "records.h"

#include <QSqlQuery>
#include <functional>
#include <memory>

struct sqlite3_stmt;

namespace kqz {

// Rows a query reads at a time as they are asked for.
inline constexpr int kFetchChunk = 256;

// Values as the record layer compares and converts them (recordfield.cpp).
bool isNumericValue(const QVariant &v);
bool sameValue(const QVariant &a, const QVariant &b);
FieldDef defFromDeclaredType(const QString &name, const QString &declared);
void bindAll(QSqlQuery &q, const QVariantMap &params);

class RowSource {
public:
    explicit RowSource(DataSet &data) : m_ds(data) {}
    virtual ~RowSource() = default;
    RowSource(const RowSource &) = delete;
    RowSource &operator=(const RowSource &) = delete;

    // Defines the dataset's fields and stands on the first row; the dataset is in browse from
    // the moment its rows can be read.
    virtual void open() = 0;
    // Forgets the rows.
    virtual void close() = 0;
    // Reads the rows anew and stands on the row with the same key, as refresh() promises.
    virtual void refresh() = 0;

    virtual bool isEmpty() = 0;
    virtual int recordCount() = 0;
    virtual int fetchedCount() const = 0;
    virtual bool canFetchMore() const { return false; }
    virtual int fetchMore(int) { return 0; }
    virtual int recNo() const = 0;
    virtual QVariant valueAt(int row, int fieldIndex) const = 0;
    // The current row's value while the dataset browses.
    virtual QVariant currentValue(int index) const = 0;

    // Navigation, with the scroll events and the ends (bof, eof) as the dataset's contract says.
    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual void last() = 0;
    virtual bool moveTo(int row) = 0;
    // The values are already in the fields' form.
    virtual bool locate(const QList<Field *> &fields, const QVariantList &want) = 0;

    // Writing. A source that cannot be written refuses append, edit and delete.
    virtual bool writable() const { return true; }
    // The values an edit of the current row starts from; `changed` when they differ from the
    // ones shown so far.
    virtual QVariantList beginEdit(bool &changed) = 0;
    // What a failed post goes back to: called to restore the rows as they were before write().
    virtual std::function<void()> remember() = 0;
    // The savepoint a post and its after-post handler run in; none for rows held in memory.
    virtual std::unique_ptr<Transaction> savepoint() { return nullptr; }
    virtual void write(DataSetState state, const QVariantList &buffer) = 0;
    // The edit or insert ended without a write (cancel).
    virtual void endEdit() {}
    // Deletes the current row and stands on the next one (else the one before).
    virtual void deleteCurrent() = 0;

    // For a pass over every row (RowPass): the rows the source holds (nullptr: it is walked
    // with its own navigation) and the engine's statement standing past them.
    virtual const RowStore *heldRows() const { return nullptr; }
    virtual sqlite3_stmt *pendingStatement() const { return nullptr; }

protected:
    // What a source does to its dataset.
    void defineFields(const QList<FieldDef> &defs, const QList<bool> &typedByValue) { m_ds.defineFields(defs, typedByValue); }
    const QList<FieldDef> &memoryDefs() const { return m_ds.m_memoryDefs; }
    static void redefineField(Field &f, const FieldDef &def, bool typedByValue) { f.redefine(def, f.index(), typedByValue); }
    // Browse (or inactive again) without telling anyone: open() tells once it is done.
    void setStateQuietly(DataSetState s) { m_ds.m_state = s; }
    void fireDataChange(Field *f) { m_ds.fireDataChange(f); }
    void setBof(bool on) { m_ds.m_bof = on; }
    void setEof(bool on) { m_ds.m_eof = on; }
    void beforeScroll()
    {
        if (m_ds.BeforeScroll)
            m_ds.BeforeScroll(m_ds);
    }
    void afterScroll()
    {
        if (m_ds.AfterScroll)
            m_ds.AfterScroll(m_ds);
    }
    const std::vector<std::unique_ptr<Field>> &fields() const { return m_ds.m_fields; }

    DataSet &m_ds;
};

// A table: the current row is read from the database by its key whenever it matters.
class TableSource : public RowSource {
public:
    using RowSource::RowSource;

    void open() override;
    void close() override;
    void refresh() override;
    bool isEmpty() override { return !m_hasRow; }
    int recordCount() override;
    int fetchedCount() const override;
    int recNo() const override;
    QVariant valueAt(int row, int fieldIndex) const override;
    QVariant currentValue(int index) const override;
    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    bool moveTo(int row) override;
    bool locate(const QList<Field *> &fields, const QVariantList &want) override;
    QVariantList beginEdit(bool &changed) override;
    std::function<void()> remember() override;
    std::unique_ptr<Transaction> savepoint() override;
    void write(DataSetState state, const QVariantList &buffer) override;
    void endEdit() override;
    void deleteCurrent() override;

private:
    struct TableRow {
        QVariantList values;   // the fields, in the layer's form
        QVariantList order;    // the order columns as stored (the key last)
    };

    QList<FieldDef> readStructure();
    QStringList orderColumns() const;
    QString keyColumnSql() const;
    QString tableSelect(const QString &where, bool descending, int limit, int offset = -1) const;
    std::vector<TableRow> readTable(const QString &where, const QVariantMap &binds, bool descending, int limit, int offset = -1) const;
    QString seekCondition(const QVariantList &order, bool after, QVariantMap &binds) const;
    bool readByKey(const QVariant &key, TableRow &row) const;
    void standOn(const TableRow &row, int position);
    void standOnNothing();
    void moveToTableRow(const TableRow &row, int position);
    qint64 changeStamp() const;
    void dropCaches();
    QVariant currentKey() const;
    [[noreturn]] void raiseRowGone() const;

    QString m_keyColumn;                // the primary key, else rowid
    bool m_hasRow = false;
    TableRow m_row;                     // the current row as last read
    mutable int m_position = -1;        // its place in the order, -1 while unknown
    QVariant m_editKey;                 // the key of the row being edited
    QVariantList m_editOriginal;        // its values when the edit began
    std::vector<TableRow> m_ahead;      // the rows after the current one, read ahead
    qint64 m_aheadStamp = -1;
    mutable std::vector<TableRow> m_page; // rows for valueAt (grids)
    mutable int m_pageStart = -1;
    mutable qint64 m_pageStamp = -1;
    mutable int m_tableCount = -1;
    mutable qint64 m_countStamp = -1;
};

// Rows the dataset holds, moved over by their place: what a query fetched so far, or the rows of
// an in-memory dataset.
class HeldRowsSource : public RowSource {
public:
    using RowSource::RowSource;

    bool isEmpty() override;
    int fetchedCount() const override { return m_rows.size(); }
    int recNo() const override { return m_current; }
    QVariant valueAt(int row, int fieldIndex) const override { return m_rows.value(row, fieldIndex); }
    QVariant currentValue(int index) const override { return m_rows.value(m_current, index); }
    void first() override;
    void next() override;
    void prior() override;
    void last() override;
    bool moveTo(int row) override;
    bool locate(const QList<Field *> &fields, const QVariantList &want) override;
    QVariantList beginEdit(bool &changed) override;
    const RowStore *heldRows() const override { return &m_rows; }

protected:
    // Makes the rows up to `row` held, where more can be read.
    virtual void fetchUntil(int) {}
    void scrollTo(int row);

    RowStore m_rows;
    int m_count = -1;
    int m_current = -1;
};

// A read-only query: its rows are fetched as they are needed.
class QuerySource : public HeldRowsSource {
public:
    using HeldRowsSource::HeldRowsSource;

    void open() override;
    void close() override;
    void refresh() override;
    int recordCount() override;
    bool canFetchMore() const override { return m_query && !m_allFetched; }
    int fetchMore(int rows) override;
    bool writable() const override { return false; }
    std::function<void()> remember() override
    {
        return [] {};
    }
    void write(DataSetState, const QVariantList &) override {}
    void deleteCurrent() override {}
    sqlite3_stmt *pendingStatement() const override;

private:
    void fetchUntil(int row) override;
    void fetchFirst();
    QString selectSql() const;
    void runQuery();
    void typeByValues();

    std::unique_ptr<QSqlQuery> m_query;
    bool m_allFetched = true;
};

// An in-memory record set (criterion dialogs): fields defined before opening, rows written by
// posts.
class MemorySource : public HeldRowsSource {
public:
    using HeldRowsSource::HeldRowsSource;

    void open() override;
    void close() override;
    void refresh() override;
    int recordCount() override;
    std::function<void()> remember() override;
    void write(DataSetState state, const QVariantList &buffer) override;
    void deleteCurrent() override;
};

} // namespace kqz
