#include "records.h"

#include "database.h"
#include "errors.h"
#include "codepage.h"
#include "numbers.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

#include <algorithm>
#include <exception>

namespace kqz {

namespace {

constexpr int kFetchChunk = 256;

FieldDef defFromDeclaredType(const QString &name, const QString &declared)
{
    FieldDef d;
    d.name = name;
    const QString t = declared.toUpper();
    static const QRegularExpression sizeRe(QStringLiteral("\\((\\d+)\\)"));
    if (t.contains(QLatin1String("MEMO")) || t.contains(QLatin1String("CLOB"))) {
        d.type = FieldType::Memo;
    } else if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")) || t.contains(QLatin1String("GRAPHIC"))) {
        d.type = FieldType::Blob;
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("STRING"))) {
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
// RowStore

namespace {

enum Tag : char {
    TagNull = 0,        // a variant without a type
    TagTypedNull,       // a null of a type: the type's id follows
    TagDouble,
    TagLongLong,
    TagInt,
    TagText,            // length, then UTF-8
    TagNullText,        // a QString that is null
    TagDate,
    TagFalse,
    TagTrue,
    TagBytes,           // length, then the bytes
    TagOther,           // anything else, as the variant streams itself
};

void putNumber(QByteArray &out, quint32 n)
{
    while (n >= 0x80) {
        out.append(char(n | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

quint32 takeNumber(const char *&p)
{
    quint32 n = 0;
    int shift = 0;
    for (;;) {
        const quint8 b = quint8(*p++);
        n |= quint32(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
        shift += 7;
    }
}

template <typename T>
void putRaw(QByteArray &out, T v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

template <typename T>
T takeRaw(const char *&p)
{
    T v;
    memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

void putValue(QByteArray &out, const QVariant &v)
{
    if (!v.isValid()) {
        out.append(TagNull);
        return;
    }
    const int type = v.metaType().id();
    if (v.isNull()) {
        out.append(TagTypedNull);
        putRaw<qint32>(out, type);
        return;
    }
    switch (type) {
    case QMetaType::Double:
        out.append(TagDouble);
        putRaw<double>(out, v.toDouble());
        return;
    case QMetaType::LongLong:
        out.append(TagLongLong);
        putRaw<qint64>(out, v.toLongLong());
        return;
    case QMetaType::Int:
        out.append(TagInt);
        putRaw<qint32>(out, v.toInt());
        return;
    case QMetaType::QString: {
        const QString *text = static_cast<const QString *>(v.constData());
        if (text->isNull()) {
            out.append(TagNullText);
            return;
        }
        const QByteArray utf8 = text->toUtf8();
        out.append(TagText);
        putNumber(out, quint32(utf8.size()));
        out.append(utf8);
        return;
    }
    case QMetaType::QDate:
        out.append(TagDate);
        putRaw<qint64>(out, v.toDate().toJulianDay());
        return;
    case QMetaType::Bool:
        out.append(v.toBool() ? TagTrue : TagFalse);
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        out.append(TagBytes);
        putNumber(out, quint32(bytes.size()));
        out.append(bytes);
        return;
    }
    default: {
        QByteArray streamed;
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream << v;
        out.append(TagOther);
        putNumber(out, quint32(streamed.size()));
        out.append(streamed);
    }
    }
}

// Reads the value at p and moves p past it; `want` false only skips.
QVariant takeValue(const char *&p, bool want)
{
    switch (Tag(*p++)) {
    case TagNull:
        return QVariant();
    case TagTypedNull: {
        const qint32 type = takeRaw<qint32>(p);
        return want ? QVariant(QMetaType(type)) : QVariant();
    }
    case TagDouble:
        return takeRaw<double>(p);
    case TagLongLong:
        return takeRaw<qint64>(p);
    case TagInt:
        return takeRaw<qint32>(p);
    case TagText: {
        const quint32 n = takeNumber(p);
        const char *at = p;
        p += n;
        return want ? QVariant(QString::fromUtf8(at, qsizetype(n))) : QVariant();
    }
    case TagNullText:
        return QVariant(QString());
    case TagDate: {
        const qint64 day = takeRaw<qint64>(p);
        return QDate::fromJulianDay(day);
    }
    case TagFalse:
        return false;
    case TagTrue:
        return true;
    case TagBytes: {
        const quint32 n = takeNumber(p);
        const char *at = p;
        p += n;
        return want ? QVariant(QByteArray(at, qsizetype(n))) : QVariant();
    }
    case TagOther: {
        const quint32 n = takeNumber(p);
        const char *at = p;
        p += n;
        if (!want)
            return QVariant();
        QVariant v;
        QDataStream stream(QByteArray::fromRawData(at, qsizetype(n)));
        stream >> v;
        return v;
    }
    }
    return QVariant();
}

} // namespace

void RowStore::clear()
{
    m_blocks.clear();
    m_size = 0;
}

void RowStore::append(const QVariantList &values)
{
    if (m_blocks.empty() || int(m_blocks.back().starts.size()) >= kBlockRows) {
        if (!m_blocks.empty())
            m_blocks.back().data.squeeze();
        m_blocks.emplace_back();
        m_blocks.back().starts.reserve(kBlockRows);
    }
    Block &b = m_blocks.back();
    b.starts.push_back(quint32(b.data.size()));
    putNumber(b.data, quint32(values.size()));
    for (const QVariant &v : values)
        putValue(b.data, v);
    ++m_size;
}

QVariant RowStore::value(int row, int column) const
{
    if (row < 0 || row >= m_size || column < 0)
        return QVariant();
    const Block &b = m_blocks[size_t(row / kBlockRows)];
    const char *p = b.data.constData() + b.starts[size_t(row % kBlockRows)];
    const int columns = int(takeNumber(p));
    if (column >= columns)
        return QVariant();
    for (int i = 0; i < column; ++i)
        takeValue(p, false);
    return takeValue(p, true);
}

QVariantList RowStore::row(int row) const
{
    QVariantList out;
    if (row < 0 || row >= m_size)
        return out;
    const Block &b = m_blocks[size_t(row / kBlockRows)];
    const char *p = b.data.constData() + b.starts[size_t(row % kBlockRows)];
    const int columns = int(takeNumber(p));
    out.reserve(columns);
    for (int i = 0; i < columns; ++i)
        out << takeValue(p, true);
    return out;
}

void RowStore::rebuildFrom(int row, const std::function<void(std::vector<QVariantList> &)> &change)
{
    // Rows change in the middle only in short in-memory lists and on a delete: the blocks from
    // the changed one on are packed anew.
    const int first = row / kBlockRows * kBlockRows;
    std::vector<QVariantList> rows;
    for (int r = first; r < m_size; ++r)
        rows.push_back(this->row(r));
    m_blocks.resize(size_t(first / kBlockRows));
    m_size = first;
    change(rows);
    for (const QVariantList &r : rows)
        append(r);
}

void RowStore::replace(int row, const QVariantList &values)
{
    if (row < 0 || row >= m_size)
        return;
    const int first = row / kBlockRows * kBlockRows;
    rebuildFrom(row, [&](std::vector<QVariantList> &rows) { rows[size_t(row - first)] = values; });
}

void RowStore::insert(int at, const QVariantList &values)
{
    at = std::clamp(at, 0, m_size);
    if (at == m_size) {
        append(values);
        return;
    }
    const int first = at / kBlockRows * kBlockRows;
    rebuildFrom(at, [&](std::vector<QVariantList> &rows) { rows.insert(rows.begin() + (at - first), values); });
}

void RowStore::erase(int at)
{
    if (at < 0 || at >= m_size)
        return;
    const int first = at / kBlockRows * kBlockRows;
    rebuildFrom(at, [&](std::vector<QVariantList> &rows) { rows.erase(rows.begin() + (at - first)); });
}

qint64 RowStore::bytes() const
{
    qint64 n = 0;
    for (const Block &b : m_blocks)
        n += b.data.capacity() + qint64(b.starts.capacity() * sizeof(quint32));
    return n;
}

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
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::String:
    case FieldType::Memo: {
        QString s = v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
        // A tab or a line break would split the field's line in a delivery file.
        // Both refusals name the field, so the user sees which text to correct (a conversion
        // error would only say that some value is wrong).
        if (hasControlChars(s))
            throw Error(QStringLiteral("V polje %1 ni mogoče vnesti tabulatorja, preloma vrstice ali drugih kontrolnih znakov.").arg(displayName()),
                        QStringLiteral("EDatabaseError"));
        if (Size > 0 && s.size() > Size)
            s.truncate(Size);
        if (v.metaType().id() == QMetaType::QString && !fitsCp1250(s)) {
            QString bad;
            for (QChar ch : std::as_const(s))
                if (!fitsCp1250(QString(ch)) && !bad.contains(ch))
                    bad += ch;
            throw Error(QStringLiteral("V polje %1 ni mogoče vnesti znakov: %2").arg(displayName(), bad), QStringLiteral("EDatabaseError"));
        }
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Float: {
        if (v.metaType().id() == QMetaType::QString) {
            // text is read the way it is typed, as setAsString reads it
            const QString t = v.toString();
            if (t.trimmed().isEmpty())
                return QVariant();
            double d = 0;
            if (!parseFloat(t, &d))
                throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
            return d;
        }
        return v.toDouble();
    }
    case FieldType::Integer: {
        if (isNumeric(v))
            return qint64(v.toDouble());
        bool ok = false;
        const QString t = v.toString().trimmed();
        const qint64 n = t.toLongLong(&ok);
        if (!ok) {
            if (t.isEmpty())
                return QVariant();
            throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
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
    // an expression column may hold numbers in a text field: they are shown as numbers
    if (m_typedByValue && isNumeric(v) && DataType == FieldType::String)
        return formatFloat(DisplayFormat, v.toDouble());
    switch (DataType) {
    case FieldType::Float:
        if (!isNumeric(v))
            return v.toString();
        return formatFloat(DisplayFormat, v.toDouble());
    case FieldType::Integer:
        return DisplayFormat.isEmpty() ? QString::number(v.toLongLong()) : formatFloat(DisplayFormat, double(v.toLongLong()));
    case FieldType::Date:
        return formatDate(v.toDate());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QString();
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return v.toString();
}

void Field::redefine(const FieldDef &def, int index, bool typedByValue)
{
    if (def.type != DataType) {
        Alignment = def.type == FieldType::Float || def.type == FieldType::Integer ? Qt::AlignRight : Qt::AlignLeft;
        DataType = def.type;
    }
    Size = def.size;
    m_index = index;
    m_typedByValue = typedByValue;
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

namespace {

constexpr int kReadAhead = 64;
constexpr int kPageSize = 256;

bool editingState(DataSetState s) { return s == DataSetState::Edit || s == DataSetState::Insert; }

QString bindName(const QString &name) { return name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name; }

QVariant sqlParam(QVariant v)
{
    if (v.metaType().id() == QMetaType::QDate)
        v = v.toDate().toString(Qt::ISODate);
    return v;
}

void bindAll(QSqlQuery &q, const QVariantMap &params)
{
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.bindValue(bindName(it.key()), sqlParam(it.value()));
}

} // namespace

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

// Fields keep their objects: one of the same name takes the new structure and keeps what the
// windows set on it; a new name gets a new object; one no longer there is retired, not freed.
void DataSet::defineFields(const QList<FieldDef> &defs, const QList<bool> &typedByValue)
{
    std::vector<std::unique_ptr<Field>> old;
    old.swap(m_fields);
    m_fieldIndex.clear();
    for (int i = 0; i < defs.size(); ++i) {
        std::unique_ptr<Field> f;
        for (auto &o : old)
            if (o && o->FieldName.compare(defs[i].name, Qt::CaseInsensitive) == 0) {
                f = std::move(o);
                break;
            }
        for (auto it = m_retired.begin(); !f && it != m_retired.end(); ++it)
            if ((*it)->FieldName.compare(defs[i].name, Qt::CaseInsensitive) == 0) {
                f = std::move(*it);
                m_retired.erase(it);
                break;
            }
        const bool byValue = i < typedByValue.size() && typedByValue[i];
        if (f)
            f->redefine(defs[i], i, byValue);
        else {
            f = std::make_unique<Field>(this, defs[i], i);
            f->m_typedByValue = byValue;
        }
        if (!m_fieldIndex.contains(defs[i].name.toLower()))
            m_fieldIndex.insert(defs[i].name.toLower(), i);
        m_fields.push_back(std::move(f));
    }
    for (auto &o : old)
        if (o)
            m_retired.push_back(std::move(o));
}

QString DataSet::selectSql() const
{
    if (m_kind == Kind::Query)
        return SQL.join(QLatin1Char('\n'));
    return tableSelect(QString(), false, -1);
}

void DataSet::buildFieldsFromTable()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(TableName))))
        throw toDatabaseError(q.lastError());
    QList<FieldDef> defs;
    QStringList pk;
    while (q.next()) {
        FieldDef d = defFromDeclaredType(q.value(1).toString(), q.value(2).toString());
        d.required = q.value(3).toInt() != 0;
        if (q.value(5).toInt() > 0)
            pk << d.name;
        defs << d;
    }
    if (defs.isEmpty())
        throw DatabaseError(QStringLiteral("Table '%1' does not exist").arg(TableName));
    // rows are addressed by a key of one column; a table without one by its rowid
    m_keyColumn = pk.size() == 1 ? pk.first() : QStringLiteral("rowid");
    if (KeyField.isEmpty() && pk.size() == 1)
        KeyField = pk.first();
    m_memoryDefs = defs;
}

void DataSet::open()
{
    if (active())
        return;
    m_rows.clear();
    m_count = -1;
    m_query.reset();
    m_allFetched = true;
    m_buffer.clear();
    m_modified = false;
    dropCaches();
    if (m_kind == Kind::Table) {
        buildFieldsFromTable();
        defineFields(m_memoryDefs, {});
        m_state = DataSetState::Browse;
        const auto rows = readTable(QString(), {}, false, 1);
        if (rows.empty())
            standOnNothing();
        else
            standOn(rows.front(), 0);
    } else {
        if (m_kind == Kind::Query)
            runQuery();
        else
            defineFields(m_memoryDefs, {});
        m_state = DataSetState::Browse;
        try {
            fetchUntil(0);
        } catch (...) {
            m_query.reset();
            m_state = DataSetState::Inactive;
            throw;
        }
        if (m_kind == Kind::Query)
            typeByValues();
        m_current = m_rows.empty() ? -1 : 0;
    }
    m_bof = true;
    m_eof = isEmpty();
    emit stateChanged();
    emit rowsChanged();
    emit resultChanged();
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
    bindAll(*m_query, Params);
    if (!m_query->exec())
        throw toDatabaseError(m_query->lastError());
    m_allFetched = false;

    // field types from the declared column types where the engine knows them; a column
    // without one (an expression) is typed by its values once the first rows are read
    const QSqlRecord rec = m_query->record();
    sqlite3_stmt *stmt = RowCursor::statementOf(*m_query);
    QList<FieldDef> defs;
    QList<bool> byValue;
    for (int i = 0; i < rec.count(); ++i) {
        const char *decl = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
        if (decl) {
            defs << defFromDeclaredType(rec.fieldName(i), QString::fromUtf8(decl));
            byValue << false;
        } else {
            FieldDef d;
            d.name = rec.fieldName(i);
            d.type = FieldType::String;
            defs << d;
            byValue << true;
        }
    }
    defineFields(defs, byValue);
}

// An expression column that holds numbers is a number field: formats, alignment and sums
// treat it so. It is decided anew at every open, from the rows read first.
void DataSet::typeByValues()
{
    for (auto &f : m_fields) {
        if (!f->m_typedByValue)
            continue;
        bool number = false, text = false;
        for (int r = 0; r < m_rows.size(); ++r) {
            const QVariant v = m_rows.value(r, f->index());
            if (v.isNull())
                continue;
            (isNumeric(v) ? number : text) = true;
        }
        FieldDef d;
        d.name = f->FieldName;
        d.type = number && !text ? FieldType::Float : FieldType::String;
        f->redefine(d, f->index(), true);
    }
}

QVariant Field::fromEngine(const QVariant &v) const
{
    if (v.isNull())
        return QVariant();
    if (m_typedByValue) {
        if (isNumeric(v))
            return v.toDouble();
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    switch (DataType) {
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
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::String:
    case FieldType::Memo: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
    return v;
}

QVariant DataSet::fromSql(const Field &f, const QVariant &v) const { return f.fromEngine(v); }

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
    while (m_query && !m_allFetched && m_rows.size() <= row)
        fetchMore(std::max(kFetchChunk, row + 1 - m_rows.size()));
}

int DataSet::fetchMore(int rows)
{
    if (m_kind == Kind::Table || !m_query || m_allFetched)
        return 0;
    int got = 0;
    while (got < rows) {
        if (!m_query->next()) {
            // the end of the rows, or a step that failed: a failure is never a short list
            const QSqlError error = m_query->lastError();
            m_allFetched = true;
            m_query.reset();
            if (error.type() != QSqlError::NoError) {
                if (got)
                    emit rowsChanged();
                throw toDatabaseError(error);
            }
            break;
        }
        QVariantList row;
        row.reserve(int(m_fields.size()));
        for (size_t i = 0; i < m_fields.size(); ++i)
            row << fromSql(*m_fields[i], m_query->value(int(i)));
        m_rows.append(row);
        ++got;
    }
    if (m_allFetched)
        m_count = m_rows.size();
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
    m_buffer.clear();
    m_modified = false;
    m_current = -1;
    m_count = -1;
    m_hasRow = false;
    m_row = TableRow();
    dropCaches();
    setState(DataSetState::Inactive);
    emit rowsChanged();
    emit resultChanged();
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
    if (m_kind == Kind::Table) {
        // the current row as it is now; when it is gone, the one after it, else the one before
        dropCaches();
        TableRow row;
        if (m_hasRow && readByKey(currentKey(), row)) {
            standOn(row, -1);
        } else if (m_hasRow) {
            QVariantMap binds;
            const QString after = seekCondition(m_row.order, true, binds);
            auto rows = readTable(after, binds, false, 1);
            if (rows.empty()) {
                binds.clear();
                rows = readTable(seekCondition(m_row.order, false, binds), binds, true, 1);
            }
            if (rows.empty())
                standOnNothing();
            else
                standOn(rows.front(), -1);
        } else {
            const auto rows = readTable(QString(), {}, false, 1);
            if (rows.empty())
                standOnNothing();
            else
                standOn(rows.front(), 0);
        }
        m_bof = !m_hasRow || m_position == 0;
        m_eof = !m_hasRow;
        emit rowsChanged();
        emit resultChanged();
        fireDataChange(nullptr);
        return;
    }
    QVariant key;
    Field *k = findField(KeyField);
    if (m_current >= 0 && k)
        key = m_rows.value(m_current, k->index());
    m_rows.clear();
    m_count = -1;
    runQuery();
    fetchUntil(0);
    typeByValues();
    m_current = m_rows.empty() ? -1 : 0;
    emit rowsChanged();
    emit resultChanged();
    if (!key.isNull() && (k = findField(KeyField)))
        locateInRows({k}, {key});
    m_bof = m_current <= 0;
    m_eof = m_rows.empty();
    fireDataChange(nullptr);
}

bool DataSet::isEmpty()
{
    if (m_kind == Kind::Table)
        return !m_hasRow;
    fetchUntil(0);
    return m_rows.empty();
}

int DataSet::recordCount()
{
    if (!active())
        return 0;
    if (m_kind == Kind::Table) {
        const qint64 stamp = changeStamp();
        if (m_tableCount < 0 || m_countStamp != stamp) {
            QSqlQuery q(QSqlDatabase::database(m_connection));
            QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(TableName);
            if (!Filter.trimmed().isEmpty())
                sql += QStringLiteral("\nWHERE ") + Filter;
            q.prepare(sql);
            bindAll(q, FilterParams);
            if (!q.exec() || !q.next())
                throw toDatabaseError(q.lastError());
            m_tableCount = q.value(0).toInt();
            m_countStamp = stamp;
        }
        return m_tableCount;
    }
    if (m_count >= 0)
        return m_count;
    if (m_allFetched)
        return m_count = m_rows.size();
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM (\n") + withoutFinalOrder(selectSql()) + QStringLiteral("\n)"));
    bindAll(q, Params);
    if (!q.exec() || !q.next())
        throw toDatabaseError(q.lastError());
    return m_count = q.value(0).toInt();
}

int DataSet::fetchedCount() const
{
    if (m_kind == Kind::Table)
        return active() ? const_cast<DataSet *>(this)->recordCount() : 0;
    return m_rows.size();
}

int DataSet::recNo() const
{
    if (m_kind != Kind::Table)
        return m_current;
    if (!m_hasRow)
        return -1;
    if (m_position < 0) {
        QVariantMap binds;
        QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(TableName) + QStringLiteral("\nWHERE ");
        if (!Filter.trimmed().isEmpty())
            sql += QLatin1Char('(') + Filter + QStringLiteral(") AND ");
        sql += QLatin1Char('(') + seekCondition(m_row.order, false, binds) + QLatin1Char(')');
        QSqlQuery q(QSqlDatabase::database(m_connection));
        q.prepare(sql);
        bindAll(q, FilterParams);
        bindAll(q, binds);
        if (!q.exec() || !q.next())
            throw toDatabaseError(q.lastError());
        m_position = q.value(0).toInt();
    }
    return m_position;
}

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    if (m_kind == Kind::Table) {
        if (!active())
            return QVariant();
        const qint64 stamp = changeStamp();
        const int start = row / kPageSize * kPageSize;
        if (m_pageStart != start || m_pageStamp != stamp) {
            m_page = readTable(QString(), {}, false, kPageSize, start);
            m_pageStart = start;
            m_pageStamp = stamp;
        }
        const size_t at = size_t(row - start);
        return at < m_page.size() ? m_page[at].values[fieldIndex] : QVariant();
    }
    return m_rows.value(row, fieldIndex);
}

QVariant DataSet::currentValue(int index) const
{
    if (editingState(m_state))
        return index < m_buffer.size() ? m_buffer[index] : QVariant();
    if (m_kind == Kind::Table)
        return m_hasRow && index < m_row.values.size() ? m_row.values[index] : QVariant();
    return m_rows.value(m_current, index);
}

void DataSet::setCurrentValue(int index, const QVariant &v)
{
    if (!editingState(m_state))
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (sameValue(m_buffer[index], v) && m_buffer[index].isNull() == v.isNull())
        return;
    m_buffer[index] = v;
    m_modified = true;
    // the field object outlives whatever the handlers do (move, close, re-open)
    fireDataChange(m_fields[size_t(index)].get());
}

// ---------------------------------------------------------------------------------------------
// Navigation

void DataSet::scrollTo(int row)
{
    checkBrowseMode();
    fetchUntil(row);
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        m_current = -1;
        return;
    }
    row = std::clamp(row, 0, m_rows.size() - 1);
    if (BeforeScroll)
        BeforeScroll(*this);
    m_current = row;
    if (AfterScroll)
        AfterScroll(*this);
    fireDataChange(nullptr);
}

void DataSet::moveToTableRow(const TableRow &row, int position)
{
    if (BeforeScroll)
        BeforeScroll(*this);
    standOn(row, position);
    if (AfterScroll)
        AfterScroll(*this);
    fireDataChange(nullptr);
}

void DataSet::first()
{
    if (m_kind == Kind::Table) {
        checkBrowseMode();
        const auto rows = readTable(QString(), {}, false, 1);
        if (rows.empty())
            standOnNothing();
        else
            moveToTableRow(rows.front(), 0);
        m_bof = true;
        m_eof = !m_hasRow;
        return;
    }
    scrollTo(0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void DataSet::next()
{
    if (m_kind == Kind::Table) {
        checkBrowseMode();
        if (!m_hasRow) {
            m_eof = true;
            return;
        }
        // rows read ahead serve while nothing was written since
        const qint64 stamp = changeStamp();
        if (m_ahead.empty() || m_aheadStamp != stamp) {
            QVariantMap binds;
            m_ahead = readTable(seekCondition(m_row.order, true, binds), binds, false, kReadAhead);
            std::reverse(m_ahead.begin(), m_ahead.end());
            m_aheadStamp = stamp;
        }
        if (m_ahead.empty()) {
            m_eof = true;
            return;
        }
        const TableRow row = std::move(m_ahead.back());
        m_ahead.pop_back();
        const int position = m_position >= 0 ? m_position + 1 : -1;
        auto keep = std::move(m_ahead);
        moveToTableRow(row, position);
        if (changeStamp() == stamp)
            m_ahead = std::move(keep);
        m_bof = false;
        m_eof = false;
        return;
    }
    fetchUntil(m_current + 1);
    if (m_current + 1 >= m_rows.size()) {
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
    if (m_kind == Kind::Table) {
        checkBrowseMode();
        if (!m_hasRow) {
            m_bof = true;
            return;
        }
        QVariantMap binds;
        const auto rows = readTable(seekCondition(m_row.order, false, binds), binds, true, 1);
        if (rows.empty()) {
            m_bof = true;
            return;
        }
        moveToTableRow(rows.front(), m_position > 0 ? m_position - 1 : -1);
        m_bof = false;
        m_eof = false;
        return;
    }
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
    if (m_kind == Kind::Table) {
        checkBrowseMode();
        const auto rows = readTable(QString(), {}, true, 1);
        if (rows.empty())
            standOnNothing();
        else
            moveToTableRow(rows.front(), -1);
        m_eof = true;
        m_bof = !m_hasRow;
        return;
    }
    fetchUntil(INT_MAX - 1);
    scrollTo(m_rows.size() - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

bool DataSet::moveTo(int row)
{
    if (m_kind == Kind::Table) {
        if (row < 0)
            return false;
        checkBrowseMode();
        const auto rows = readTable(QString(), {}, false, 1, row);
        if (rows.empty())
            return false;
        if (!m_hasRow || !sameValue(rows.front().order.last(), currentKey()))
            moveToTableRow(rows.front(), row);
        else
            standOn(rows.front(), row);
        m_bof = row == 0;
        m_eof = false;
        return true;
    }
    fetchUntil(row);
    if (row < 0 || row >= m_rows.size())
        return false;
    if (row != m_current)
        scrollTo(row);
    m_bof = row == 0;
    m_eof = false;
    return true;
}

bool DataSet::locate(const QString &fieldName, const QVariant &value)
{
    if (fieldName.contains(QLatin1Char(';')))
        return locate(fieldName, value.toList());
    return locate(fieldName, QVariantList{value});
}

bool DataSet::locate(const QString &fieldNames, const QVariantList &values)
{
    checkBrowseMode();
    QList<Field *> fields;
    for (const QString &n : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields << &fieldByName(n.trimmed());
    if (fields.isEmpty() || fields.size() != values.size())
        throw DatabaseError(QStringLiteral("Locate: %1 fields, %2 values").arg(fields.size()).arg(values.size()));
    QVariantList want;
    try {
        for (int i = 0; i < fields.size(); ++i)
            want << fields[i]->coerce(values[i]);
    } catch (const Error &) {
        return false;
    }
    if (m_kind != Kind::Table)
        return locateInRows(fields, want);

    // exact matches, searched in the database in the table's order
    QStringList conds;
    QVariantMap binds;
    for (int i = 0; i < fields.size(); ++i) {
        const QString col = quoteIdentifier(fields[i]->FieldName);
        if (want[i].isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            const QString name = QStringLiteral(":kqz_l%1").arg(i);
            conds << col + QStringLiteral(" = ") + name + (fields[i]->DataType == FieldType::String ? QStringLiteral(" COLLATE BINARY") : QString());
            binds.insert(name, toSql(*fields[i], want[i]));
        }
    }
    const auto rows = readTable(conds.join(QStringLiteral(" AND ")), binds, false, 1);
    if (rows.empty())
        return false;
    moveToTableRow(rows.front(), -1);
    m_bof = false;
    m_eof = false;
    return true;
}

bool DataSet::locateInRows(const QList<Field *> &fields, const QVariantList &want)
{
    for (int i = 0;; ++i) {
        fetchUntil(i);
        if (i >= m_rows.size())
            return false;
        bool match = true;
        for (int j = 0; match && j < fields.size(); ++j)
            match = sameValue(m_rows.value(i, fields[j]->index()), want[j]);
        if (match) {
            moveTo(i);
            return true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The live table cursor

// The table's order: its index fields, then the key, so that every row has one place.
QStringList DataSet::orderColumns() const
{
    QStringList cols;
    for (const QString &c : IndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        cols << c.trimmed();
    bool hasKey = false;
    for (const QString &c : std::as_const(cols))
        hasKey = hasKey || c.compare(m_keyColumn, Qt::CaseInsensitive) == 0;
    if (hasKey) {
        // the key ends the order: what follows it changes nothing
        while (cols.last().compare(m_keyColumn, Qt::CaseInsensitive) != 0)
            cols.removeLast();
    } else {
        cols << m_keyColumn;
    }
    return cols;
}

QString DataSet::tableSelect(const QString &where, bool descending, int limit, int offset) const
{
    QStringList cols;
    for (const auto &f : m_fields)
        cols << quoteIdentifier(f->FieldName);
    const QStringList order = orderColumns();
    QStringList orderBy;
    for (const QString &c : order) {
        const QString q = c.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ? c : quoteIdentifier(c);
        cols << q;
        orderBy << q + (descending ? QStringLiteral(" DESC") : QString());
    }
    QString sql = QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + quoteIdentifier(TableName);
    QStringList conds;
    if (!Filter.trimmed().isEmpty())
        conds << QLatin1Char('(') + Filter + QLatin1Char(')');
    if (!where.isEmpty())
        conds << QLatin1Char('(') + where + QLatin1Char(')');
    if (!conds.isEmpty())
        sql += QStringLiteral("\nWHERE ") + conds.join(QStringLiteral(" AND "));
    sql += QStringLiteral("\nORDER BY ") + orderBy.join(QLatin1Char(','));
    if (limit >= 0)
        sql += QStringLiteral("\nLIMIT %1").arg(limit);
    if (offset >= 0)
        sql += QStringLiteral(" OFFSET %1").arg(offset);
    return sql;
}

std::vector<DataSet::TableRow> DataSet::readTable(const QString &where, const QVariantMap &binds, bool descending, int limit,
                                                  int offset) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Database '%1' is not open").arg(m_connection));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(tableSelect(where, descending, limit, offset)))
        throw toDatabaseError(q.lastError());
    bindAll(q, FilterParams);
    bindAll(q, binds);
    if (!q.exec())
        throw toDatabaseError(q.lastError());
    std::vector<TableRow> rows;
    const int nf = int(m_fields.size());
    const int no = int(orderColumns().size());
    while (q.next()) {
        TableRow r;
        r.values.reserve(nf);
        for (int i = 0; i < nf; ++i)
            r.values << fromSql(*m_fields[size_t(i)], q.value(i));
        r.order.reserve(no);
        for (int i = 0; i < no; ++i)
            r.order << q.value(nf + i);
        rows.push_back(std::move(r));
    }
    if (q.lastError().type() != QSqlError::NoError)
        throw toDatabaseError(q.lastError());
    return rows;
}

// The rows after (or before) a place in the order. NULL sorts first, as the engine sorts it;
// each column compares in its own collation, as ORDER BY does.
QString DataSet::seekCondition(const QVariantList &order, bool after, QVariantMap &binds) const
{
    const QStringList cols = orderColumns();
    QStringList alternatives;
    for (int i = 0; i < cols.size() && i < order.size(); ++i) {
        QStringList parts;
        for (int j = 0; j <= i; ++j) {
            const QString c = cols[j].compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ? cols[j] : quoteIdentifier(cols[j]);
            const QString name = QStringLiteral(":kqz_s%1_%2").arg(i).arg(j);
            const bool null = order[j].isNull();
            if (!null)
                binds.insert(name, order[j]);
            if (j < i)
                parts << (null ? c + QStringLiteral(" IS NULL") : c + QStringLiteral(" = ") + name);
            else if (after)
                parts << (null ? c + QStringLiteral(" IS NOT NULL") : c + QStringLiteral(" > ") + name);
            else
                parts << (null ? QStringLiteral("0") : QLatin1Char('(') + c + QStringLiteral(" < ") + name + QStringLiteral(" OR ") + c + QStringLiteral(" IS NULL)"));
        }
        alternatives << QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    return alternatives.isEmpty() ? QStringLiteral("0") : alternatives.join(QStringLiteral(" OR "));
}

bool DataSet::readByKey(const QVariant &key, TableRow &row) const
{
    if (key.isNull())
        return false;
    const QString col = m_keyColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ? m_keyColumn : quoteIdentifier(m_keyColumn);
    auto rows = readTable(col + QStringLiteral(" = :kqz_key"), {{QStringLiteral(":kqz_key"), key}}, false, 1);
    if (rows.empty())
        return false;
    row = std::move(rows.front());
    return true;
}

QVariant DataSet::currentKey() const { return m_hasRow && !m_row.order.isEmpty() ? m_row.order.last() : QVariant(); }

void DataSet::standOn(const TableRow &row, int position)
{
    m_row = row;
    m_hasRow = true;
    m_position = position;
}

void DataSet::standOnNothing()
{
    m_row = TableRow();
    m_hasRow = false;
    m_position = -1;
}

qint64 DataSet::changeStamp() const
{
    // every row this connection inserted, changed or deleted counts, also through SQL
    return sqlite3_total_changes64(sqliteHandle(QSqlDatabase::database(m_connection, false)));
}

void DataSet::dropCaches()
{
    m_ahead.clear();
    m_aheadStamp = -1;
    m_page.clear();
    m_pageStart = -1;
    m_pageStamp = -1;
    m_tableCount = -1;
    m_countStamp = -1;
}

void DataSet::raiseRowGone() const
{
    throw DatabaseError(QStringLiteral("Zapisa ni več v tabeli %1: medtem je bil zbrisan.").arg(TableName));
}

// ---------------------------------------------------------------------------------------------
// Editing

void DataSet::addControl(RecordControl *control)
{
    if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
        m_controls.push_back(control);
}

void DataSet::removeControl(RecordControl *control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void DataSet::updateRecord()
{
    // A hand-over may change fields that other controls show, or even unbind one: walk a copy
    // and skip what has gone meanwhile.
    const std::vector<RecordControl *> controls = m_controls;
    std::exception_ptr first;
    for (RecordControl *c : controls) {
        if (std::find(m_controls.begin(), m_controls.end(), c) == m_controls.end())
            continue;
        try {
            c->handOver();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void DataSet::checkBrowseMode()
{
    if (editingState(m_state)) {
        updateRecord();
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
    setState(DataSetState::Insert);
    if (OnNewRecord)
        OnNewRecord(*this);
    if (AfterInsert)
        AfterInsert(*this);
    fireDataChange(nullptr);
}

void DataSet::edit()
{
    if (editingState(m_state))
        return;
    if (!active())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (m_kind == Kind::Query)
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (isEmpty()) {
        append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(*this);
    bool changed = false;
    if (m_kind == Kind::Table) {
        // edit what the database holds now, not what was read when the row became current
        TableRow now;
        if (!readByKey(currentKey(), now))
            raiseRowGone();
        for (int i = 0; !changed && i < now.values.size(); ++i)
            changed = !sameValue(now.values[i], m_row.values.value(i)) || now.values[i].isNull() != m_row.values.value(i).isNull();
        m_row.values = now.values;
        m_row.order = now.order;
        m_editKey = currentKey();
        m_editOriginal = m_row.values;
        m_buffer = m_row.values;
    } else {
        m_buffer = m_rows.row(m_current);
    }
    m_modified = false;
    setState(DataSetState::Edit);
    if (changed)
        fireDataChange(nullptr);
    if (AfterEdit)
        AfterEdit(*this);
}

void DataSet::post()
{
    if (!editingState(m_state))
        return;
    updateRecord();
    if (BeforePost)
        BeforePost(*this);
    for (const auto &f : m_fields)
        if (f->Required && m_buffer[f->index()].isNull())
            throw DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->FieldName));

    // What to go back to when the write or the after-post step fails.
    const DataSetState state = m_state;
    const QVariantList buffer = m_buffer;
    const bool hadRow = m_hasRow;
    const TableRow row = m_row;
    const int position = m_position;
    const int current = m_current;
    const RowStore rows = m_kind == Kind::Memory ? m_rows : RowStore();
    const int count = m_count;
    const QVariant editKey = m_editKey;
    const QVariantList editOriginal = m_editOriginal;
    auto restore = [&] {
        m_state = state;
        m_buffer = buffer;
        m_modified = true;
        m_hasRow = hadRow;
        m_row = row;
        m_position = position;
        m_editKey = editKey;
        m_editOriginal = editOriginal;
        if (m_kind == Kind::Memory) {
            m_rows = rows;
            m_current = current;
            m_count = count;
        }
        dropCaches();
        emit stateChanged();
        emit rowsChanged();
    };

    std::unique_ptr<Transaction> savepoint;
    if (m_kind == Kind::Table)
        savepoint = std::make_unique<Transaction>(QSqlDatabase::database(m_connection));
    try {
        writeRow();
        m_modified = false;
        setState(DataSetState::Browse);
        if (AfterPost)
            AfterPost(*this);
        if (savepoint)
            savepoint->commit();
    } catch (...) {
        savepoint.reset();
        restore();
        throw;
    }
    fireDataChange(nullptr);
}

void DataSet::writeRow()
{
    if (m_kind == Kind::Memory) {
        if (m_state == DataSetState::Insert) {
            const int at = m_current < 0 ? 0 : m_current + 1;
            m_rows.insert(at, m_buffer);
            m_current = at;
            m_count = m_rows.size();
            emit rowsChanged();
        } else {
            m_rows.replace(m_current, m_buffer);
        }
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery q(db);
    const bool byRowid = m_keyColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
    QVariant key;
    if (m_state == DataSetState::Insert) {
        QStringList cols, marks;
        for (const auto &f : m_fields) {
            cols << quoteIdentifier(f->FieldName);
            marks << QStringLiteral("?");
        }
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdentifier(TableName), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const auto &f : m_fields)
            q.addBindValue(toSql(*f, m_buffer[f->index()]));
        if (!q.exec())
            throw toDatabaseError(q.lastError());
        if (q.numRowsAffected() != 1)
            throw DatabaseError(QStringLiteral("Zapis ni bil shranjen v tabelo %1.").arg(TableName));
        key = byRowid ? q.lastInsertId() : m_buffer[fieldByName(m_keyColumn).index()];
    } else {
        // only what changed is written, to the row with the key it had when the edit began
        QStringList sets;
        QVariantList values;
        for (const auto &f : m_fields) {
            const QVariant &now = m_buffer[f->index()];
            const QVariant was = m_editOriginal.value(f->index());
            if (sameValue(now, was) && now.isNull() == was.isNull())
                continue;
            sets << quoteIdentifier(f->FieldName) + QStringLiteral(" = ?");
            values << toSql(*f, now);
        }
        const QString keyCol = byRowid ? m_keyColumn : quoteIdentifier(m_keyColumn);
        if (sets.isEmpty()) {
            TableRow still;
            if (!readByKey(m_editKey, still))
                raiseRowGone();
        } else {
            q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(quoteIdentifier(TableName), sets.join(QLatin1Char(',')), keyCol));
            for (const QVariant &v : std::as_const(values))
                q.addBindValue(v);
            q.addBindValue(m_editKey);
            if (!q.exec())
                throw toDatabaseError(q.lastError());
            const int n = q.numRowsAffected();
            if (n == 0)
                raiseRowGone();
            if (n != 1)
                throw DatabaseError(QStringLiteral("Ključ %1 ima v tabeli %2 več zapisov.").arg(m_editKey.toString(), TableName));
        }
        key = byRowid ? m_editKey : m_buffer[fieldByName(m_keyColumn).index()];
    }
    // stand on the row as it was stored (the table may have cut or changed its values)
    dropCaches();
    TableRow stored;
    if (!readByKey(key, stored))
        raiseRowGone();
    standOn(stored, -1);
    m_editKey = QVariant();
    m_editOriginal.clear();
    emit rowsChanged();
}

void DataSet::cancel()
{
    if (!editingState(m_state))
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    m_buffer.clear();
    m_modified = false;
    m_editKey = QVariant();
    m_editOriginal.clear();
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
    if (isEmpty())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (m_state == DataSetState::Edit)
        cancel();
    if (BeforeDelete)
        BeforeDelete(*this);
    if (m_kind == Kind::Table) {
        const bool byRowid = m_keyColumn.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
        QSqlQuery q(QSqlDatabase::database(m_connection));
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdentifier(TableName), byRowid ? m_keyColumn : quoteIdentifier(m_keyColumn)));
        q.addBindValue(currentKey());
        if (!q.exec())
            throw toDatabaseError(q.lastError());
        if (q.numRowsAffected() == 0)
            raiseRowGone();
        // the row after it, else the one before
        dropCaches();
        QVariantMap binds;
        auto rows = readTable(seekCondition(m_row.order, true, binds), binds, false, 1);
        int position = m_position;
        if (rows.empty()) {
            binds.clear();
            rows = readTable(seekCondition(m_row.order, false, binds), binds, true, 1);
            position = m_position > 0 ? m_position - 1 : -1;
        }
        if (rows.empty())
            standOnNothing();
        else
            standOn(rows.front(), position);
        m_eof = !m_hasRow;
    } else {
        m_rows.erase(m_current);
        if (m_count > 0)
            --m_count;
        if (m_current >= m_rows.size())
            m_current = m_rows.size() - 1;
        m_eof = m_rows.empty();
    }
    emit rowsChanged();
    if (AfterDelete)
        AfterDelete(*this);
    fireDataChange(nullptr);
}

// ---------------------------------------------------------------------------------------------
// RowPass

RowPass::RowPass(DataSet &data) : m_data(data)
{
    if (!m_data.active())
        m_data.open();
    m_walk = m_data.kind() == DataSet::Kind::Table;
}

RowPass::~RowPass()
{
    // The rows read past the fetched ones are not the dataset's: it cannot go back over them.
    if (m_cursor) {
        try {
            m_data.close();
        } catch (...) {
        }
    }
}

bool RowPass::next()
{
    if (m_end)
        return false;
    if (m_walk) {
        if (m_row < 0) {
            m_row = 0;
            m_data.first();
        } else {
            m_data.next();
        }
        m_end = m_data.eof();
        return !m_end;
    }
    if (!m_cursor) {
        // The statement stands on the last row fetched; one fetched row at least, so that the
        // engine's cursor never starts on a row the driver still holds back.
        if (m_data.m_rows.empty())
            m_data.fetchMore(1);
        if (++m_row < m_data.m_rows.size())
            return true;
        sqlite3_stmt *stmt = m_data.m_query && !m_data.m_allFetched ? RowCursor::statementOf(*m_data.m_query) : nullptr;
        if (!stmt) {
            // Not SQLite underneath: fetched as the dataset fetches.
            if (m_data.fetchMore(1) > 0)
                return true;
            m_end = true;
            return false;
        }
        m_cursor = std::make_unique<RowCursor>(stmt);
        m_row = -1;
    }
    if (m_cursor->next())
        return true;
    m_end = true;
    return false;
}

QVariant RowPass::value(const Field &field) const
{
    if (m_cursor)
        return field.fromEngine(m_cursor->value(field.index()));
    if (m_walk)
        return field.value();
    return m_data.m_rows.value(m_row, field.index());
}

} // namespace kqz
