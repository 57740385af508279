#pragma once
// The record layer: datasets with states and events over QSqlQuery, in the way the windows
// expect them (browse / edit / insert, append, edit, post, cancel, delete, refresh, locate by
// key; before/after events with a silent abort; data-change naming the changed field), and the
// fields with their run-time metadata. A dataset is a table (editable, written back by row), a
// read-only query (SQL kept as a list of lines so criteria can be merged into it) or an
// in-memory record set (criterion dialogs).
//
// Rows of a query are fetched as they are needed, so a long list opens without loading all of it.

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

enum class FieldType { String, Float, Integer, Date, Boolean };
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
    bool asBoolean() const;
    void setAsFloat(double v) { setValue(v); }

    // Converts to the stored form of this field's type (strings cut to Size, '' as null).
    QVariant coerce(const QVariant &v) const;

private:
    DataSet *m_owner;
    int m_index;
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
    int recNo() const { return m_current; }   // 0-based row, -1 when empty
    int recordCount();                        // counts without loading the rows
    int fetchedCount() const { return int(m_rows.size()); }
    bool canFetchMore() const { return m_query && !m_allFetched; }
    int fetchMore(int rows);
    // Moves to the row whose field has the value; true when found.
    bool locate(const QString &field, const QVariant &value);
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

signals:
    void stateChanged();
    void dataChanged(kqz::Field *field);
    // Data-aware controls hand over what they hold.
    void updateRecord();
    // Rows were fetched, added or removed (grids).
    void rowsChanged();

private:
    void buildFieldsFromTable();
    QString selectSql() const;
    void runQuery();
    // Runs the query again and stands on the row with that rowid (else the first); true when found.
    bool requery(qint64 rowId);
    void fetchUntil(int row);
    void setState(DataSetState s);
    void fireDataChange(Field *f);
    void scrollTo(int row);
    void writeRow();
    QVariant toSql(const Field &f, const QVariant &v) const;
    QVariant fromSql(const Field &f, const QVariant &v) const;

    Kind m_kind;
    QString m_connection;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    QList<FieldDef> m_memoryDefs;
    QHash<QString, int> m_fieldIndex;   // lower-case name -> index
    std::vector<QVariantList> m_rows;   // fetched rows; for tables the last item is the rowid
    std::vector<qint64> m_rowIds;
    std::unique_ptr<QSqlQuery> m_query;
    bool m_allFetched = true;
    int m_count = -1;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    QVariantList m_buffer;              // the record being edited or inserted
    bool m_modified = false;
    int m_insertAt = -1;
};

} // namespace kqz
