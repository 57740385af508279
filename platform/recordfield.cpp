// Field: a column of a dataset with the metadata the windows set, and the conversions between
// what the user types, what the layer holds and what the engine stores.

#include "rowsource.h"

#include "codepage.h"
#include "errors.h"
#include "numbers.h"

#include <QRegularExpression>

namespace kqz {

// The checks run in a fixed order and the first substring that matches wins. So DATETIME is a
// Date, because DATE is tested before INT; VARCHAR(40) is a String of size 40; BIGINT is an
// Integer; CHAR BINARY is a Blob, because BLOB, BINARY and GRAPHIC are tested before CHAR. An
// unmatched type becomes a String and keeps FieldDef's default size.
FieldDef defFromDeclaredType(const QString &name, const QString &declared)
{
    FieldDef d;
    d.name = name;
    const QString t = declared.toUpper();
    // Captures a single number in parentheses. It is read only for text types, so CHAR(10) gives a
    // size of 10, while a text type without such a number keeps the default size.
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

// Bool counts as numeric here, so sameValue compares true equal to the number 1.
bool isNumericValue(const QVariant &v)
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

// Two nulls are equal and a null never equals a non-null. Numbers are compared as doubles, so the
// integer 3 equals 3.0. Values of one type use QVariant's equality. Anything else is compared by
// its text, so the text 5 equals the integer 5.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (isNumericValue(a) && isNumericValue(b))
        return a.toDouble() == b.toDouble();
    if (a.metaType() == b.metaType())
        return a == b;
    return a.toString() == b.toString();
}

namespace {

// Adds the colon that named binding needs, unless it is already there: id becomes :id.
QString bindName(const QString &name) { return name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name; }

// A date is bound as ISO text (year-month-day); every other value is bound unchanged.
QVariant sqlParam(QVariant v)
{
    if (v.metaType().id() == QMetaType::QDate)
        v = v.toDate().toString(Qt::ISODate);
    return v;
}

} // namespace

void bindAll(QSqlQuery &q, const QVariantMap &params)
{
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        q.bindValue(bindName(it.key()), sqlParam(it.value()));
}

// ---------------------------------------------------------------------------------------------
// Field

Field::Field(DataSet *owner, const FieldDef &def, int index)
    : FieldName(def.name), DisplayLabel(def.name), Required(def.required), Size(def.size), DataType(def.type), m_owner(owner), m_index(index)
{
    // Numeric fields are right-aligned. The display width is the size of a sized String field, and
    // 10 for any other field: a String of size 40 gets 40, one of size 0 gets 10.
    if (def.type == FieldType::Float || def.type == FieldType::Integer)
        Alignment = Qt::AlignRight;
    DisplayWidth = def.type == FieldType::String && def.size > 0 ? def.size : 10;
}

// Read from the owner's current row at m_index, so the index must match the owner's column layout;
// redefine keeps it up to date.
QVariant Field::value() const { return m_owner->currentValue(m_index); }

bool Field::isNull() const { return value().isNull(); }

// Every assignment goes through coerce, so the owner only ever holds null or a value already in
// the field's type.
void Field::setValue(const QVariant &v) { m_owner->setCurrentValue(m_index, coerce(v)); }

// Converts any incoming value to what the owner stores for this field's DataType, turning blank
// input into null and refusing text that cannot be read with ConversionError.
QVariant Field::coerce(const QVariant &v) const
{
    // Null or invalid input becomes null, whatever the type.
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (DataType) {
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::String:
    case FieldType::Memo: {
        // Letters typed or pasted with separate marks are kept composed, as they show; composed
        // first, so the size counts what the user sees.
        QString s = composed(v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
        // A tab or a line break would split the field's line in a delivery file.
        // Both refusals name the field, so the user sees which text to correct (a conversion
        // error would only say that some value is wrong).
        if (hasControlChars(s))
            throw Error(QStringLiteral("V polje %1 ni mogoče vnesti tabulatorja, preloma vrstice ali drugih kontrolnih znakov.").arg(displayName()),
                        QStringLiteral("EDatabaseError"));
        // Longer text is shortened rather than refused. The limit is Size, and pairSafeLength
        // works out where the cut falls.
        if (Size > 0 && s.size() > Size)
            s.truncate(pairSafeLength(s, Size));
        // Checked only when the value arrived as a QString; text made from a date or another type
        // skips this check.
        if (v.metaType().id() == QMetaType::QString && !fitsCp1250(s))
            throw Error(QStringLiteral("V polje %1 ni mogoče vnesti znakov: %2").arg(displayName(), unfitCharacters(s)),
                        QStringLiteral("EDatabaseError"));
        // Empty text is stored as null, so a text field never holds an empty string.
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
        // Numbers go through a double and are truncated toward zero: 3.9 becomes 3, and -3.9
        // becomes -3.
        if (isNumericValue(v))
            return qint64(v.toDouble());
        // Trimmed text must be a whole integer: " 12 " gives 12, 12.5 raises ConversionError, and
        // blank text gives null.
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
        // An invalid QDate becomes null, and a QDateTime keeps only its date. Anything else is
        // read as text with parseDate.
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
        // After trimming and lower-casing, only 1, true and da give true; any other text gives
        // false and never raises an error.
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("da");
        }
        return v.toBool();
    }
    return v;
}

// Display text of a value. Null shows empty, and so does a Blob.
QString Field::textOf(const QVariant &v) const
{
    if (v.isNull())
        return QString();
    // an expression column may hold numbers in a text field: they are shown as numbers
    if (m_typedByValue && isNumericValue(v) && DataType == FieldType::String)
        return formatFloat(DisplayFormat, v.toDouble());
    switch (DataType) {
    case FieldType::Float:
        if (!isNumericValue(v))
            return v.toString();
        return formatFloat(DisplayFormat, v.toDouble());
    case FieldType::Integer:
        // An Integer without a DisplayFormat shows plain digits; with one, it is formatted like a
        // float.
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

// Alignment is reset only when the type changes, so an alignment a window set survives a redefine
// that keeps the type. Size, the index and the typed-by-value flag are always replaced; labels and
// width stay as they are.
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
    // Floats use EditFormat rather than DisplayFormat, and integers show plain digits, so what is
    // edited can be read back by setAsString.
    if (DataType == FieldType::Float)
        return formatFloat(EditFormat, v.toDouble());
    if (DataType == FieldType::Integer)
        return QString::number(v.toLongLong());
    return asString();
}

// For numbers and dates blank text means null; other types hand the text to setValue, and coerce
// handles it there.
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
        // Base 10 only, so text such as 1e3 is refused for an integer field.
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
    // These readers turn null into 0.0, 0 or an invalid QDate. asInteger truncates through a
    // double, like coerce does.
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

// Turns what the engine returned into the field's type. A field typed by value keeps numbers as
// doubles and everything else as text, with empty text becoming null.
QVariant Field::fromEngine(const QVariant &v) const
{
    if (v.isNull())
        return QVariant();
    if (m_typedByValue) {
        if (isNumericValue(v))
            return v.toDouble();
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    switch (DataType) {
    case FieldType::Date: {
        // Only the first ten characters are parsed as an ISO date, so a stored text with a time
        // after the date still yields the date. Text that is not a date gives null.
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

} // namespace kqz
