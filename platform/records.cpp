#include "records.h"

#include "database.h"
#include "errors.h"
#include "numbers.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace kqz {

namespace {

constexpr int kFetchChunk = 256;

FieldDef defFromDeclaredType(const QString &name, const QString &declared)
{
    FieldDef d;
    d.name = name;
    const QString t = declared.toUpper();
    static const QRegularExpression sizeRe(QStringLiteral("\\((\\d+)\\)"));
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("STRING"))) {
        d.type = FieldType::String;
        if (auto m = sizeRe.match(t); m.hasMatch())
            d.size = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("DATE"))) {
        d.type = FieldType::Date;
    } else if (t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("LOGICAL"))) {
        d.type = FieldType::Boolean;
    } else if (t.contains(QLatin1String("INT"))) {
        d.type = FieldType::Integer;
    } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")) ||
               t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("MONEY"))) {
        d.type = FieldType::Float;
    } else {
        d.type = FieldType::String;
    }
    return d;
}

bool isNumeric(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (isNumeric(a) && isNumeric(b))
        return a.toDouble() == b.toDouble();
    if (a.metaType() == b.metaType())
        return a == b;
    return a.toString() == b.toString();
}

// The statement without its final ORDER BY, which changes the order of the rows but not how
// many there are (the engine would sort them all just to count them). Kept whole when the
// ORDER BY is not at the top level or a LIMIT or OFFSET follows it.
QString withoutFinalOrder(const QString &sql)
{
    static const QRegularExpression orderBy(QStringLiteral("(^|\\n)\\s*ORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("\\b(LIMIT|OFFSET)\\b"), QRegularExpression::CaseInsensitiveOption);
    qsizetype at = -1;
    for (auto it = orderBy.globalMatch(sql); it.hasNext();)
        at = it.next().capturedStart();
    if (at < 0)
        return sql;
    const QString head = sql.left(at);
    if (head.count(QLatin1Char('(')) != head.count(QLatin1Char(')')) || sql.mid(at).contains(limit))
        return sql;
    return head;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field

Field::Field(DataSet *owner, const FieldDef &def, int index)
    : FieldName(def.name), DisplayLabel(def.name), Required(def.required), Size(def.size), DataType(def.type), m_owner(owner), m_index(index)
{
    if (def.type == FieldType::Float || def.type == FieldType::Integer)
        Alignment = Qt::AlignRight;
    DisplayWidth = def.type == FieldType::String && def.size > 0 ? def.size : 10;
}

QVariant Field::value() const { return m_owner->currentValue(m_index); }

bool Field::isNull() const { return value().isNull(); }

void Field::setValue(const QVariant &v) { m_owner->setCurrentValue(m_index, coerce(v)); }

QVariant Field::coerce(const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (DataType) {
    case FieldType::String: {
        QString s = v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
        if (Size > 0 && s.size() > Size)
            s.truncate(Size);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Float: {
        if (v.metaType().id() == QMetaType::QString) {
            double d = 0;
            if (!parseFloat(v.toString(), &d)) {
                bool ok = false;
                d = v.toString().toDouble(&ok); // the C form from SQL
                if (!ok) {
                    if (v.toString().trimmed().isEmpty())
                        return QVariant();
                    throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(v.toString(), FieldName));
                }
            }
            return d;
        }
        return v.toDouble();
    }
    case FieldType::Integer: {
        bool ok = false;
        const qint64 n = v.metaType().id() == QMetaType::Double ? qint64(v.toDouble()) : v.toLongLong(&ok);
        if (v.metaType().id() != QMetaType::Double && !ok) {
            if (v.toString().trimmed().isEmpty())
                return QVariant();
            throw DatabaseError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(v.toString(), FieldName));
        }
        return n;
    }
    case FieldType::Date: {
        if (v.metaType().id() == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().date();
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        const QDate d = parseDate(s);
        if (!d.isValid())
            throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(s));
        return d;
    }
    case FieldType::Boolean:
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("da");
        }
        return v.toBool();
    }
    return v;
}

QString Field::textOf(const QVariant &v) const
{
    if (v.isNull())
        return QString();
    switch (DataType) {
    case FieldType::Float:
        return formatFloat(DisplayFormat, v.toDouble());
    case FieldType::Integer:
        return DisplayFormat.isEmpty() ? QString::number(v.toLongLong()) : formatFloat(DisplayFormat, double(v.toLongLong()));
    case FieldType::Date:
        return formatDate(v.toDate());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::String:
        break;
    }
    return v.toString();
}

QString Field::editText() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (DataType == FieldType::Float)
        return formatFloat(EditFormat, v.toDouble());
    if (DataType == FieldType::Integer)
        return QString::number(v.toLongLong());
    return asString();
}

void Field::setAsString(const QString &text)
{
    switch (DataType) {
    case FieldType::Float: {
        if (text.trimmed().isEmpty()) {
            setValue(QVariant());
            return;
        }
        double d = 0;
        if (!parseFloat(text, &d))
            throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        setValue(d);
        return;
    }
    case FieldType::Integer: {
        if (text.trimmed().isEmpty()) {
            setValue(QVariant());
            return;
        }
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        setValue(n);
        return;
    }
    case FieldType::Date: {
        if (text.trimmed().isEmpty()) {
            setValue(QVariant());
            return;
        }
        const QDate d = parseDate(text);
        if (!d.isValid())
            throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
        setValue(d);
        return;
    }
    default:
        setValue(text);
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    return v.isNull() ? 0 : qint64(v.toDouble());
}

QDate Field::asDate() const
{
    const QVariant v = value();
    return v.isNull() ? QDate() : v.toDate();
}

bool Field::asBoolean() const { return value().toBool(); }

// ---------------------------------------------------------------------------------------------
// DataSet

DataSet::DataSet(Kind kind, QObject *parent, const QString &connectionName) : QObject(parent), m_kind(kind), m_connection(connectionName) {}

DataSet::~DataSet() = default;

void DataSet::addFieldDef(const FieldDef &def) { m_memoryDefs.append(def); }

Field *DataSet::findField(const QString &name) const
{
    auto it = m_fieldIndex.constFind(name.toLower());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

Field &DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName().isEmpty() ? TableName : objectName(), name));
    return *f;
}

void DataSet::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void DataSet::fireDataChange(Field *f)
{
    if (OnDataChange)
        OnDataChange(f);
    emit dataChanged(f);
}

QString DataSet::selectSql() const
{
    if (m_kind == Kind::Query)
        return SQL.join(QLatin1Char('\n'));
    QString sql = QStringLiteral("SELECT rowid, * FROM ") + quoteIdentifier(TableName);
    if (!Filter.trimmed().isEmpty())
        sql += QStringLiteral("\nWHERE ") + Filter;
    if (!IndexFieldNames.isEmpty()) {
        QStringList cols;
        for (const QString &c : IndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            cols << quoteIdentifier(c.trimmed());
        sql += QStringLiteral("\nORDER BY ") + cols.join(QLatin1Char(','));
    } else {
        sql += QStringLiteral("\nORDER BY rowid");
    }
    return sql;
}

void DataSet::buildFieldsFromTable()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(TableName))))
        throw toDatabaseError(q.lastError());
    QList<FieldDef> defs;
    QString pk;
    while (q.next()) {
        FieldDef d = defFromDeclaredType(q.value(1).toString(), q.value(2).toString());
        d.required = q.value(3).toInt() != 0;
        if (q.value(5).toInt() == 1)
            pk = d.name;
        defs << d;
    }
    if (defs.isEmpty())
        throw DatabaseError(QStringLiteral("Table '%1' does not exist").arg(TableName));
    if (KeyField.isEmpty())
        KeyField = pk;
    m_memoryDefs = defs;
}

void DataSet::open()
{
    if (active())
        return;
    if (m_kind == Kind::Table)
        buildFieldsFromTable();

    m_rows.clear();
    m_rowIds.clear();
    m_count = -1;
    m_query.reset();
    m_allFetched = true;

    if (m_kind != Kind::Memory) {
        runQuery();
    }
    // fields: keep the run-time metadata of fields that stay
    if (m_kind != Kind::Query) {
        std::vector<std::unique_ptr<Field>> old;
        old.swap(m_fields);
        m_fieldIndex.clear();
        for (int i = 0; i < m_memoryDefs.size(); ++i) {
            auto f = std::make_unique<Field>(this, m_memoryDefs[i], i);
            for (auto &o : old)
                if (o && o->FieldName.compare(f->FieldName, Qt::CaseInsensitive) == 0) {
                    f->DisplayLabel = o->DisplayLabel;
                    f->Required = o->Required;
                    f->Tag = o->Tag;
                    f->DisplayWidth = o->DisplayWidth;
                    f->Alignment = o->Alignment;
                    f->DisplayFormat = o->DisplayFormat;
                    f->EditFormat = o->EditFormat;
                    f->Visible = o->Visible;
                    f->ReadOnly = o->ReadOnly;
                }
            m_fieldIndex.insert(f->FieldName.toLower(), i);
            m_fields.push_back(std::move(f));
        }
    }
    m_state = DataSetState::Browse;
    fetchUntil(0);
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit stateChanged();
    emit rowsChanged();
    if (AfterOpen)
        AfterOpen(*this);
    fireDataChange(nullptr);
}

void DataSet::runQuery()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Database '%1' is not open").arg(m_connection));
    m_query = std::make_unique<QSqlQuery>(db);
    m_query->setForwardOnly(true);
    if (!m_query->prepare(selectSql()))
        throw toDatabaseError(m_query->lastError());
    const QVariantMap &params = m_kind == Kind::Query ? Params : FilterParams;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        QVariant v = it.value();
        if (v.metaType().id() == QMetaType::QDate)
            v = v.toDate().toString(Qt::ISODate);
        m_query->bindValue(name, v);
    }
    if (!m_query->exec())
        throw toDatabaseError(m_query->lastError());
    m_allFetched = false;

    if (m_kind == Kind::Query) {
        // field types from the declared column types where the engine knows them
        const QSqlRecord rec = m_query->record();
        sqlite3_stmt *stmt = nullptr;
        const QVariant h = m_query->result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt *const *>(h.data());
        QList<FieldDef> defs;
        for (int i = 0; i < rec.count(); ++i) {
            const char *decl = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
            FieldDef d;
            if (decl) {
                d = defFromDeclaredType(rec.fieldName(i), QString::fromUtf8(decl));
            } else {
                d.name = rec.fieldName(i);
                const int t = rec.field(i).metaType().id();
                d.type = (t == QMetaType::Double) ? FieldType::Float
                         : (t == QMetaType::Int || t == QMetaType::LongLong) ? FieldType::Integer
                                                                             : FieldType::String;
            }
            defs << d;
        }
        // keep fields whose names stay, with their metadata
        bool same = int(m_fields.size()) == defs.size();
        for (int i = 0; same && i < defs.size(); ++i)
            same = m_fields[size_t(i)]->FieldName == defs[i].name;
        if (!same) {
            m_fields.clear();
            m_fieldIndex.clear();
            for (int i = 0; i < defs.size(); ++i) {
                m_fields.push_back(std::make_unique<Field>(this, defs[i], i));
                if (!m_fieldIndex.contains(defs[i].name.toLower()))
                    m_fieldIndex.insert(defs[i].name.toLower(), i);
            }
        }
    }
}

QVariant DataSet::fromSql(const Field &f, const QVariant &v) const
{
    if (v.isNull())
        return QVariant();
    switch (f.DataType) {
    case FieldType::Date: {
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Integer:
        return v.toLongLong();
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::String: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
    return v;
}

QVariant DataSet::toSql(const Field &f, const QVariant &v) const
{
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    switch (f.DataType) {
    case FieldType::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

void DataSet::fetchUntil(int row)
{
    while (m_query && !m_allFetched && int(m_rows.size()) <= row)
        fetchMore(std::max(kFetchChunk, row + 1 - int(m_rows.size())));
}

int DataSet::fetchMore(int rows)
{
    if (!m_query || m_allFetched)
        return 0;
    int got = 0;
    const int offset = m_kind == Kind::Table ? 1 : 0;
    while (got < rows) {
        if (!m_query->next()) {
            m_allFetched = true;
            m_query.reset();
            break;
        }
        QVariantList row;
        row.reserve(int(m_fields.size()));
        for (size_t i = 0; i < m_fields.size(); ++i)
            row << fromSql(*m_fields[i], m_query->value(int(i) + offset));
        m_rows.push_back(std::move(row));
        if (m_kind == Kind::Table)
            m_rowIds.push_back(m_query->value(0).toLongLong());
        ++got;
    }
    if (m_allFetched)
        m_count = int(m_rows.size());
    if (got)
        emit rowsChanged();
    return got;
}

void DataSet::close()
{
    if (!active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    m_query.reset();
    m_rows.clear();
    m_rowIds.clear();
    m_buffer.clear();
    m_modified = false;
    m_current = -1;
    m_count = -1;
    setState(DataSetState::Inactive);
    emit rowsChanged();
}

void DataSet::refresh()
{
    if (!active())
        return;
    checkBrowseMode();
    if (m_kind == Kind::Memory) {
        fireDataChange(nullptr);
        return;
    }
    QVariant key;
    qint64 rowId = -1;
    if (m_current >= 0) {
        if (Field *k = findField(KeyField))
            key = m_rows[size_t(m_current)][k->index()];
        if (m_kind == Kind::Table)
            rowId = m_rowIds[size_t(m_current)];
    }
    bool found = requery(rowId);
    if (!found && !key.isNull())
        found = locate(KeyField, key);
    m_bof = m_current <= 0;
    m_eof = m_rows.empty();
    fireDataChange(nullptr);
}

bool DataSet::isEmpty()
{
    fetchUntil(0);
    return m_rows.empty();
}

int DataSet::recordCount()
{
    if (!active())
        return 0;
    if (m_count >= 0)
        return m_count;
    if (m_allFetched)
        return m_count = int(m_rows.size());
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM (\n") + withoutFinalOrder(selectSql()) + QStringLiteral("\n)"));
    const QVariantMap &params = m_kind == Kind::Query ? Params : FilterParams;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(), it.value());
    if (!q.exec() || !q.next())
        throw toDatabaseError(q.lastError());
    return m_count = q.value(0).toInt();
}

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_rows.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    return m_rows[size_t(row)][fieldIndex];
}

QVariant DataSet::currentValue(int index) const
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return index < m_buffer.size() ? m_buffer[index] : QVariant();
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return QVariant();
    return m_rows[size_t(m_current)][index];
}

void DataSet::setCurrentValue(int index, const QVariant &v)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (sameValue(m_buffer[index], v) && m_buffer[index].isNull() == v.isNull())
        return;
    m_buffer[index] = v;
    m_modified = true;
    fireDataChange(m_fields[size_t(index)].get());
}

void DataSet::scrollTo(int row)
{
    checkBrowseMode();
    fetchUntil(row);
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        m_current = -1;
        return;
    }
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    if (BeforeScroll)
        BeforeScroll(*this);
    m_current = row;
    if (AfterScroll)
        AfterScroll(*this);
    fireDataChange(nullptr);
}

void DataSet::first()
{
    scrollTo(0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void DataSet::next()
{
    fetchUntil(m_current + 1);
    if (m_current + 1 >= int(m_rows.size())) {
        checkBrowseMode();
        m_eof = true;
        return;
    }
    scrollTo(m_current + 1);
    m_bof = false;
    m_eof = false;
}

void DataSet::prior()
{
    if (m_current <= 0) {
        checkBrowseMode();
        m_bof = true;
        return;
    }
    scrollTo(m_current - 1);
    m_bof = false;
    m_eof = false;
}

void DataSet::last()
{
    fetchUntil(INT_MAX - 1);
    scrollTo(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

bool DataSet::moveTo(int row)
{
    fetchUntil(row);
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    if (row != m_current)
        scrollTo(row);
    m_bof = row == 0;
    m_eof = false;
    return true;
}

bool DataSet::locate(const QString &fieldName, const QVariant &value)
{
    checkBrowseMode();
    const Field &f = fieldByName(fieldName);
    QVariant want;
    try {
        want = f.coerce(value);
    } catch (const Error &) {
        return false;
    }
    for (int i = 0;; ++i) {
        fetchUntil(i);
        if (i >= int(m_rows.size()))
            return false;
        if (sameValue(m_rows[size_t(i)][f.index()], want)) {
            moveTo(i);
            return true;
        }
    }
}

void DataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        emit updateRecord();
        if (m_modified)
            post();
        else
            cancel();
    }
}

void DataSet::append()
{
    if (!active())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_kind == Kind::Query)
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    checkBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    m_buffer = QVariantList();
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_buffer << QVariant();
    m_modified = false;
    m_insertAt = m_current;
    setState(DataSetState::Insert);
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterInsert)
        AfterInsert(*this);
    fireDataChange(nullptr);
}

void DataSet::edit()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (!active())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_kind == Kind::Query)
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_current < 0) {
        append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    m_buffer = m_rows[size_t(m_current)];
    m_modified = false;
    setState(DataSetState::Edit);
    if (AfterEdit)
        AfterEdit(*this);
}

void DataSet::post()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    emit updateRecord();
    if (BeforePost)
        BeforePost(*this);
    for (const auto &f : m_fields)
        if (f->Required && m_buffer[f->index()].isNull())
            throw DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName));
    writeRow();
    m_modified = false;
    setState(DataSetState::Browse);
    if (AfterPost)
        AfterPost(*this);
    fireDataChange(nullptr);
}

void DataSet::writeRow()
{
    if (m_kind == Kind::Memory) {
        if (m_state == DataSetState::Insert) {
            const int at = m_current < 0 ? 0 : m_current + 1;
            m_rows.insert(m_rows.begin() + at, m_buffer);
            m_current = at;
            m_count = int(m_rows.size());
            emit rowsChanged();
        } else {
            m_rows[size_t(m_current)] = m_buffer;
        }
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery q(db);
    QStringList cols, marks;
    QVariantList values;
    for (const auto &f : m_fields) {
        cols << quoteIdentifier(f->FieldName);
        marks << QStringLiteral("?");
        values << toSql(*f, m_buffer[f->index()]);
    }
    qint64 rowId = -1;
    if (m_state == DataSetState::Insert) {
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdentifier(TableName), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw toDatabaseError(q.lastError());
        rowId = q.lastInsertId().toLongLong();
    } else {
        rowId = m_rowIds[size_t(m_current)];
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral("=?");
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quoteIdentifier(TableName), sets.join(QLatin1Char(','))));
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.addBindValue(rowId);
        if (!q.exec())
            throw toDatabaseError(q.lastError());
    }
    // read the rows again in their order and stand on the written one
    requery(rowId);
}

bool DataSet::requery(qint64 rowId)
{
    m_rows.clear();
    m_rowIds.clear();
    m_count = -1;
    runQuery();
    fetchUntil(0);
    m_current = m_rows.empty() ? -1 : 0;
    bool found = false;
    if (rowId >= 0 && m_kind == Kind::Table) {
        for (int i = 0; !found; ++i) {
            fetchUntil(i);
            if (i >= int(m_rows.size()))
                break;
            if (m_rowIds[size_t(i)] == rowId) {
                m_current = i;
                found = true;
            }
        }
    }
    emit rowsChanged();
    return found;
}

void DataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    m_buffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    if (AfterCancel)
        AfterCancel(*this);
    fireDataChange(nullptr);
}

void DataSet::deleteRecord()
{
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_kind == Kind::Query)
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_current < 0)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (m_state == DataSetState::Edit)
        cancel();
    if (BeforeDelete)
        BeforeDelete(*this);
    if (m_kind == Kind::Table) {
        QSqlQuery q(QSqlDatabase::database(m_connection));
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(quoteIdentifier(TableName)));
        q.addBindValue(m_rowIds[size_t(m_current)]);
        if (!q.exec())
            throw toDatabaseError(q.lastError());
        m_rowIds.erase(m_rowIds.begin() + m_current);
    }
    m_rows.erase(m_rows.begin() + m_current);
    if (m_count > 0)
        --m_count;
    fetchUntil(m_current);
    if (m_current >= int(m_rows.size()))
        m_current = int(m_rows.size()) - 1;
    m_eof = m_rows.empty();
    emit rowsChanged();
    if (AfterDelete)
        AfterDelete(*this);
    fireDataChange(nullptr);
}

} // namespace kqz
