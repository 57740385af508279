#pragma once
// The record layer: datasets with states and events over QSqlQuery, in the way the windows
// expect them (browse / edit / insert, append, edit, post, cancel, delete, refresh, locate by
// key; before/after events with a silent abort; data-change naming the changed field), and the
// fields with their run-time metadata. A dataset is a table, a read-only query (SQL kept as a
// list of lines so criteria can be merged into it) or an in-memory record set (criterion
// dialogs).
//
// A table is a live cursor on the database, not a copy of its rows: it stands on one row,
// known by its key; moving, locating, edit and refresh read that row from the database, and
// post and delete address it by its key and fail unless exactly one row is affected. So rows
// changed by SQL, or by a second dataset on the same table, are never shown stale when edited
// nor written back over. A post runs in a savepoint together with the after-post handler: when
// either fails, nothing of it is stored and the record stays in insert or edit with its values.
//
// Rows of a query are fetched as they are needed, so a long list opens without loading all of it.
//
// Field objects live as long as their dataset: closing, re-opening (also with other SQL) and
// moving keep every Field* valid; a field that a re-opened query no longer has is only no
// longer found by name.

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace kqz {

class DataSet;
class RowCursor;
class RowSource;

// A data-aware control bound to a dataset: it may hold a change that it has not handed over to
// its field yet. The dataset calls it itself (not through a signal), so what a field refuses
// reaches the dataset's caller through our own frames only.
class RecordControl {
public:
    // Hands the held change to the field; raises what the field raises (a refused text).
    virtual void handOver() = 0;

protected:
    ~RecordControl() = default;
};

// The fetched rows of a query or an in-memory dataset, kept compactly: the values of a block of
// rows are packed into one buffer (typed, text as UTF-8, or as UTF-16 when it holds a surrogate
// without its partner), so a long list read to its end costs little more than its text. Values
// read back exactly as they were put in.
class RowStore {
public:
    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();
    void append(const QVariantList &values);
    QVariant value(int row, int column) const;
    QVariantList row(int row) const;
    void replace(int row, const QVariantList &values);
    void insert(int at, const QVariantList &values);
    void erase(int at);
    // Bytes held (for measuring).
    qint64 bytes() const;

private:
    struct Block {
        QByteArray data;
        std::vector<quint32> starts;   // where each row begins in data
    };
    static constexpr int kBlockRows = 256;
    void rebuildFrom(int row, const std::function<void(std::vector<QVariantList> &)> &change);
    std::vector<Block> m_blocks;
    // the texts of the block being filled and where each stands, so a repeated one is kept once
    QHash<QByteArray, quint32> m_texts;
    size_t m_textsBlock = size_t(-1);
    int m_size = 0;
};

// Memo: text of any length; Blob: binary data. No table of the program has either, but a
// query or another database may give them.
enum class FieldType { String, Float, Integer, Date, Boolean, Memo, Blob };
enum class DataSetState { Inactive, Browse, Edit, Insert };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          // characters of a string field
    bool required = false;
};

class Field {
public:
    Field(DataSet *owner, const FieldDef &def, int index);

    // Metadata the windows change at run time.
    QString FieldName;
    QString DisplayLabel;
    bool Required = false;
    int Tag = 0;
    int DisplayWidth = 10;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QString DisplayFormat;
    QString EditFormat;
    int Size = 0;
    bool Visible = true;
    bool ReadOnly = false;
    FieldType DataType = FieldType::String;

    DataSet *dataSet() const { return m_owner; }
    int index() const { return m_index; }
    QString displayName() const { return DisplayLabel.isEmpty() ? FieldName : DisplayLabel; }

    QVariant value() const;
    bool isNull() const;
    // Validates (type, size), changes the value and reports the change. A value equal to the
    // one held changes nothing and reports nothing. The dataset must be in edit or insert.
    void setValue(const QVariant &v);
    void clear() { setValue(QVariant()); }

    // The display form in the Slovene locale (DisplayFormat for numbers).
    QString asString() const { return textOf(value()); }
    // The same form for a value of this field held elsewhere (another row of the dataset).
    QString textOf(const QVariant &v) const;
    // The text as typed into an edit (EditFormat, else the plain form).
    QString editText() const;
    // Parses Slovene input; raises ConversionError ("'x' is not a valid floating point value").
    void setAsString(const QString &text);
    double asFloat() const;                 // null reads as 0
    qint64 asInteger() const;               // null reads as 0
    QDate asDate() const;
    void setAsFloat(double v) { setValue(v); }

    // Converts to the stored form of this field's type (strings cut to Size, '' as null; text
    // into a number is read as the user types it, "1234,56"; text that code page 1250 cannot
    // hold is refused).
    QVariant coerce(const QVariant &v) const;

    // The value in the layer's form of what the engine gave for this field (QSqlQuery's form).
    QVariant fromEngine(const QVariant &v) const;
    // A query column without a declared type, whose values keep their own kind.
    bool typedByValue() const { return m_typedByValue; }

private:
    friend class DataSet;
    friend class RowSource;
    // Takes the structure of a re-opened dataset, keeping the run-time metadata.
    void redefine(const FieldDef &def, int index, bool typedByValue);

    DataSet *m_owner;
    int m_index;
    // A query column without a declared type (an expression): its values keep their own kind.
    bool m_typedByValue = false;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class Kind { Table, Query, Memory };

    explicit DataSet(Kind kind, QObject *parent = nullptr, const QString &connectionName = QStringLiteral("MORVIK"));
    ~DataSet() override;

    Kind kind() const { return m_kind; }
    QString connectionName() const { return m_connection; }
    void setConnectionName(const QString &name) { m_connection = name; }

    // Table: its name, an optional filter (a WHERE condition with bound values) and order.
    QString TableName;
    QString Filter;
    QVariantMap FilterParams;
    QString IndexFieldNames;   // "Naziv;ID_POsebe" order of a table
    // Query: the SQL text as lines, and bound values by name (":name").
    QStringList SQL;
    QVariantMap Params;
    // The key field by which rows are written back and located (tables: the primary key).
    QString KeyField;

    // Memory: the fields are defined before opening.
    void addFieldDef(const FieldDef &def);

    // Lifecycle
    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // Runs the query again and goes back to the row with the same key (or the first).
    void refresh();

    // Fields
    const std::vector<std::unique_ptr<Field>> &fields() const { return m_fields; }
    Field *findField(const QString &name) const;
    Field &fieldByName(const QString &name) const;   // raises DatabaseError when missing
    int fieldCount() const { return int(m_fields.size()); }

    // Navigation
    void first();
    void next();
    void prior();
    void last();
    bool moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty();
    int recNo() const;                        // 0-based row, -1 when empty
    int recordCount();                        // counts without loading the rows
    // Rows that valueAt reaches (a table reaches all of them).
    int fetchedCount() const;
    bool canFetchMore() const;
    // Fetches up to `rows` more rows; raises when the engine fails on the way.
    int fetchMore(int rows);
    // Moves to the first row (in the dataset's order) whose field has the value; true when
    // found, else it stays where it is. Several fields: "LLLL;ID_Delodajalec;OznakaPN" with a
    // list of as many values. A table searches the database, so it finds rows that SQL or
    // another dataset wrote after it opened.
    bool locate(const QString &field, const QVariant &value);
    bool locate(const QString &fields, const QVariantList &values);
    bool locateKey(const QVariant &key) { return locate(KeyField, key); }
    // The value of a field in a fetched row (for grids), without moving.
    QVariant valueAt(int row, int fieldIndex) const;

    // Editing
    void append();
    void insert() { append(); }
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    bool modified() const { return m_modified; }
    // Posts a pending edit, or cancels an unmodified one.
    void checkBrowseMode();

    // Events, in the class library's order. A handler may raise SilentAbort to stop the
    // operation quietly (a before-post abort leaves the record in edit or insert).
    std::function<void(DataSet &)> BeforeInsert, OnNewRecord, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost,
        BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll, AfterOpen, BeforeClose;
    // Data change: the field that changed, or nullptr for a whole record.
    std::function<void(Field *)> OnDataChange;

    // For fields
    QVariant currentValue(int index) const;
    void setCurrentValue(int index, const QVariant &v);
    // A data-aware control holds a change that it has not handed over yet.
    void notifyControlChange() { emit controlChanged(); }

    // The controls bound to this dataset, in the order they were bound.
    void addControl(RecordControl *control);
    void removeControl(RecordControl *control);
    // The controls hand over what they hold (update-record), each of them also when one before
    // it was refused: a refused control keeps its text, the others' values are in their fields,
    // and then the first refusal is raised.
    void updateRecord();

signals:
    void stateChanged();
    void dataChanged(kqz::Field *field);
    // Rows were fetched, added or removed (grids).
    void rowsChanged();
    // The rows were read anew (open, refresh, close): lists built from them are rebuilt.
    void resultChanged();
    // A data-aware control was changed by the user (typed, pasted, dropped, chosen).
    void controlChanged();

private:
    friend class RowPass;
    friend class RowSource;

    void defineFields(const QList<FieldDef> &defs, const QList<bool> &typedByValue);
    void setState(DataSetState s);
    void fireDataChange(Field *f);

    Kind m_kind;
    QString m_connection;
    // The rows: a table, a query or rows held in memory (rowsource.h).
    std::unique_ptr<RowSource> m_source;
    std::vector<RecordControl *> m_controls;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<Field>> m_retired;   // fields a re-opened query no longer has
    QList<FieldDef> m_memoryDefs;
    QHash<QString, int> m_fieldIndex;   // lower-case name -> index
    bool m_eof = true;
    bool m_bof = true;
    QVariantList m_buffer;              // the record being edited or inserted
    bool m_modified = false;
};

// Reads every row of a dataset once, from its first, for a reader of many rows that keeps none
// of them (the delivery files). On a query the rows the dataset has fetched come in the layer's
// form; the others come straight from the engine's statement (cursor()), and the dataset does
// not keep them: a pass that went past the fetched rows closes the query when it ends. Tables
// and in-memory datasets are walked with their own navigation. The dataset is not to be moved
// or changed while the pass runs.
class RowPass {
public:
    explicit RowPass(DataSet &data);   // opens a closed dataset
    ~RowPass();
    RowPass(const RowPass &) = delete;
    RowPass &operator=(const RowPass &) = delete;

    // To the first row, then to the next: false at the end.
    bool next();
    // The engine's cursor on the current row; nullptr on a row the dataset holds.
    const RowCursor *cursor() const { return m_cursor.get(); }
    // The field's value on the current row, in the layer's form (Field::value()).
    QVariant value(const Field &field) const;

private:
    DataSet &m_data;
    int m_row = -1;                       // the dataset's row, while on one it holds
    std::unique_ptr<RowCursor> m_cursor;  // past them
    bool m_walk = false;                  // tables and in-memory datasets
    bool m_end = false;
};

} // namespace kqz
