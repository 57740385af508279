/*
 * RowStore packs rows into blocks of kBlockRows rows. Each row is its column count followed by its
 * values, each a tag byte and a variable-length payload, and starts holds each row's offset in its
 * block's data. Reading a column skips the earlier values of the row without building them. A text
 * of three or more UTF-8 bytes met again in the same block is written once and later referred to
 * by its offset, so m_texts is valid only for the block m_textsBlock names. A change in the middle
 * re-appends every row from the start of the changed block.
 */
#include "records.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kqz {

namespace {

// The order of the enumerators fixes each tag's byte, which putValue writes and takeValue reads
// back.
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
    TagWholeDouble,     // a double that is a whole number: the number, zigzag
    TagCentDouble,      // a double that is a whole number of hundredths: the hundredths, zigzag
    TagTextAgain,       // a text already in the block: where its TagText stands
    TagText16,          // a text that UTF-8 cannot carry (a surrogate without its partner):
                        // length in UTF-16 units, then the units
};

void putNumber(QByteArray &out, quint32 n)
{
    // Seven bits a byte, lowest first, the high bit set on every byte but the last: 300 becomes
    // 0xAC 0x02.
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
        // Reads until a byte with the high bit clear: 0xAC 0x02 gives 0x2C | 2 << 7 = 300, leaving
        // p after the 0x02.
        const quint8 b = quint8(*p++);
        n |= quint32(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
        shift += 7;
    }
}

void putNumber64(QByteArray &out, quint64 n)
{
    // The same encoding for 64-bit numbers, at most ten bytes.
    while (n >= 0x80) {
        out.append(char(n | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

quint64 takeNumber64(const char *&p)
{
    quint64 n = 0;
    int shift = 0;
    for (;;) {
        const quint8 b = quint8(*p++);
        n |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
        shift += 7;
    }
}

// Small magnitudes of either sign stay short: 0→0, -1→1, 1→2, -2→3; unzigzag undoes it, 3 → 1 ^ -1
// = -2.
quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
qint64 unzigzag(quint64 n) { return qint64(n >> 1) ^ -qint64(n & 1); }

// A double kept as a whole number of units (1 or 1/100) when it reads back bit for bit.
bool putShortDouble(QByteArray &out, double d)
{
    constexpr double limit = 9007199254740992.0;   // 2^53: every whole number below is exact
    // NaN and infinities fail the fabs test. Negative zero would read back as +0 from a whole
    // number, so it is also kept as raw bytes.
    if (!(std::fabs(d) < limit) || (d == 0 && std::signbit(d)))
        return false;
    // 42.0 is stored as zigzag 84, a single byte after the tag.
    if (d == std::trunc(d)) {
        out.append(TagWholeDouble);
        putNumber64(out, zigzag(qint64(d)));
        return true;
    }
    const double cents = std::round(d * 100);
    // 12.34 gives 1234 hundredths, and 1234.0 / 100 equals 12.34, so zigzag 2468 is stored in two
    // bytes. 0.125 rounds to 13 hundredths, which reads back as 0.13, so it falls back to the raw
    // double.
    if (std::fabs(cents) < limit && double(qint64(cents)) / 100 == d) {
        out.append(TagCentDouble);
        putNumber64(out, zigzag(qint64(cents)));
        return true;
    }
    return false;
}

template <typename T>
void putRaw(QByteArray &out, T v)
{
    // Host byte order; takeRaw copies back with memcpy because values in a block's data have no
    // alignment.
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

// `texts` holds where each text of the block stands, so a text met again is kept once.
void putValue(QByteArray &out, const QVariant &v, QHash<QByteArray, quint32> &texts)
{
    if (!v.isValid()) {
        out.append(TagNull);
        return;
    }
    const int type = v.metaType().id();
    // A typed null keeps its type id, so it reads back as a null of the same type.
    if (v.isNull()) {
        out.append(TagTypedNull);
        putRaw<qint32>(out, type);
        return;
    }
    switch (type) {
    case QMetaType::Double:
        if (putShortDouble(out, v.toDouble()))
            return;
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
        if (!text->isValidUtf16()) {
            // UTF-8 would turn the lone half into "?": the text is kept as it was given.
            out.append(TagText16);
            // The length counts UTF-16 units, and the units are written as they are in memory.
            putNumber(out, quint32(text->size()));
            out.append(reinterpret_cast<const char *>(text->constData()), text->size() * qsizetype(sizeof(QChar)));
            return;
        }
        const QByteArray utf8 = text->toUtf8();
        // Only texts of three or more UTF-8 bytes are looked up or recorded; shorter ones are
        // always written in full.
        if (utf8.size() >= 3) {
            const auto at = texts.constFind(utf8);
            if (at != texts.cend()) {
                out.append(TagTextAgain);
                putNumber(out, at.value());
                return;
            }
            // The offset recorded is that of the TagText byte about to be written, so a later
            // reference reads the text from its tag.
            texts.insert(utf8, quint32(out.size()));
        }
        out.append(TagText);
        putNumber(out, quint32(utf8.size()));
        out.append(utf8);
        return;
    }
    case QMetaType::QDate:
        out.append(TagDate);
        // A date is kept as its Julian day number.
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
        // The length prefix lets a skip jump over the streamed value without decoding it.
        putNumber(out, quint32(streamed.size()));
        out.append(streamed);
    }
    }
}

// Reads the value at p and moves p past it; `want` false only skips. `block` is where the
// block's data begins.
QVariant takeValue(const char *&p, bool want, const char *block)
{
    switch (Tag(*p++)) {
    case TagWholeDouble:
        return double(unzigzag(takeNumber64(p)));
    case TagCentDouble:
        return double(unzigzag(takeNumber64(p))) / 100;
    case TagTextAgain: {
        // The reference is an offset from the block's start. Reading through a second pointer
        // leaves p just after the reference.
        const char *at = block + takeNumber(p);
        return want ? takeValue(at, true, block) : QVariant();
    }
    case TagNull:
        return QVariant();
    case TagTypedNull: {
        const qint32 type = takeRaw<qint32>(p);
        // QMetaType(type) rebuilds a null value of the stored type.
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
    case TagText16: {
        const quint32 n = takeNumber(p);
        const char *at = p;
        p += qsizetype(n) * qsizetype(sizeof(QChar));
        if (!want)
            return QVariant();
        QString text(qsizetype(n), Qt::Uninitialized);
        // The units are copied unchanged, lone surrogates included.
        memcpy(text.data(), at, size_t(n) * sizeof(QChar));
        return QVariant(text);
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
    // An unknown tag gives an invalid QVariant and moves p only past the tag byte.
    return QVariant();
}

} // namespace

void RowStore::clear()
{
    m_blocks.clear();
    m_texts.clear();
    // size_t(-1) names no block, so the next append starts with an empty m_texts.
    m_textsBlock = size_t(-1);
    m_size = 0;
}

void RowStore::append(const QVariantList &values)
{
    if (m_blocks.empty() || int(m_blocks.back().starts.size()) >= kBlockRows) {
        // The block being left is full and will not grow again, so its spare capacity is given
        // back.
        if (!m_blocks.empty())
            m_blocks.back().data.squeeze();
        m_blocks.emplace_back();
        m_blocks.back().starts.reserve(kBlockRows);
    }
    Block &b = m_blocks.back();
    // Offsets in m_texts point into one block's data; writing into another block starts an empty
    // map.
    if (m_textsBlock != m_blocks.size() - 1) {
        m_texts.clear();
        m_textsBlock = m_blocks.size() - 1;
    }
    // The row's offset is taken before its column count is written, so value() and row() start at
    // the count.
    b.starts.push_back(quint32(b.data.size()));
    putNumber(b.data, quint32(values.size()));
    for (const QVariant &v : values)
        putValue(b.data, v, m_texts);
    ++m_size;
}

QVariant RowStore::value(int row, int column) const
{
    if (row < 0 || row >= m_size || column < 0)
        return QVariant();
    // row / kBlockRows picks the block and the remainder picks the row's offset within it.
    const Block &b = m_blocks[size_t(row / kBlockRows)];
    const char *p = b.data.constData() + b.starts[size_t(row % kBlockRows)];
    const int columns = int(takeNumber(p));
    // Rows may differ in width: a column past this row's count reads as an invalid QVariant.
    if (column >= columns)
        return QVariant();
    // Earlier values are skipped, not built, but still walked, so reading column n costs n skips.
    for (int i = 0; i < column; ++i)
        takeValue(p, false, b.data.constData());
    return takeValue(p, true, b.data.constData());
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
        out << takeValue(p, true, b.data.constData());
    return out;
}

void RowStore::rebuildFrom(int row, const std::function<void(std::vector<QVariantList> &)> &change)
{
    // Rows change in the middle only in short in-memory lists and on a delete: the blocks from
    // the changed one on are packed anew.
    const int first = row / kBlockRows * kBlockRows;
    // The rows are copied out before the blocks are cut, since row() reads from them.
    std::vector<QVariantList> rows;
    for (int r = first; r < m_size; ++r)
        rows.push_back(this->row(r));
    // Every block kept before first is full, so the first append below opens a new block.
    m_blocks.resize(size_t(first / kBlockRows));
    m_texts.clear();
    m_textsBlock = size_t(-1);
    m_size = first;
    // The callback indexes rows from first: a row r is rows[r - first].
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
    // A negative place inserts at the front and one past the end appends.
    at = std::clamp(at, 0, m_size);
    // Inserting at the end needs no rebuild.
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

} // namespace kqz
