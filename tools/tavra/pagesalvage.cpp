/*
 * Recovers table rows from the raw bytes of an SQLite database file that may be damaged. PageFile
 * holds the bytes and takes the page size, reserved space and text encoding from the header when
 * its fields are consistent; otherwise it guesses the page size from which pages read as b-tree
 * pages and the encoding from votes over texts. It decodes table leaf pages, following overflow
 * chains, into rows of typed values. TableShape learns a table's columns by running its CREATE
 * TABLE statement in a private in-memory database, and tests whether a decoded row could belong to
 * that table. PageSalvage walks each table's tree from a given schema, or from schema rows that
 * survive on other pages, and records the pages it owns and the key ranges it lost. It then places
 * each leaf page that no tree reaches with the one table whose shape fits all its rows and whose
 * lost ranges cover them.
 */
#include "pagesalvage.h"

#include "durablefile.h"
#include "errors.h"
#include "schemastatement.h"

#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <limits>

namespace kqz {

namespace {

// Limits the recursion of every tree walk here; a page below this depth counts as unreadable.
constexpr int kMaxDepth = 40;

// Big-endian readers for the format's 2- and 4-byte fields; callers must make sure the bytes lie
// inside the buffer.
quint32 be16(const uchar *p) { return (quint32(p[0]) << 8) | p[1]; }
quint32 be32(const uchar *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }

// A varint of one to nine bytes; answers the bytes it took, 0 when it runs past `end`.
int varint(const uchar *p, const uchar *end, qint64 &value)
{
    quint64 v = 0;
    // Each of the first eight bytes gives seven bits, a set high bit meaning more follow. Example:
    // bytes 0x81 0x00 give (1<<7)|0 = 128 and answer 2.
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
        // The ninth byte gives all eight of its bits, so nine bytes hold 8*7+8 = 64 bits.
        if (i == 8) {
            v = (v << 8) | p[i];
            value = qint64(v);
            return 9;
        }
        v = (v << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            value = qint64(v);
            return i + 1;
        }
    }
    return 0;
}

// The length of a value by its serial type; -1 for the types the format reserves.
qint64 serialLength(qint64 type)
{
    // Types 8 and 9 take no bytes, and 10 and 11 are refused. From 12 on, even types are blobs and
    // odd types texts. Example: type 19 is a text of (19-13)/2 = 3 bytes, type 18 a blob of
    // (18-12)/2 = 3 bytes.
    static const int fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    if (type < 0)
        return -1;
    if (type < 12)
        return fixed[type];
    return (type - (type % 2 ? 13 : 12)) / 2;
}

// The characters of a text as the engine counts them.
int characters(const QByteArray &bytes, int encoding)
{
    // In UTF-8 every byte that is not a continuation byte (10xxxxxx) starts a character.
    if (encoding == 1) {
        int n = 0;
        for (char c : bytes)
            if ((uchar(c) & 0xc0) != 0x80)
                ++n;
        return n;
    }
    // In UTF-16 each code unit counts except the low half of a surrogate pair, so a pair counts
    // once; encoding 2 reads units little-endian, any other big-endian, and an odd last byte is
    // ignored.
    int n = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const quint16 unit = encoding == 2 ? quint16(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))
                                           : quint16((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]));
        if (unit < 0xdc00 || unit > 0xdfff)
            ++n;
    }
    return n;
}

// Decodes a text value by the same encoding numbers; an odd last byte of a UTF-16 text is dropped.
QString textOf(const QByteArray &bytes, int encoding)
{
    if (encoding == 1)
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(encoding == 2 ? quint16(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)) : quint16((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return out;
}

// The four b-tree page types: 0x05 and 0x02 are interior pages of tables and indexes, 0x0d and
// 0x0a their leaves.
bool isTreePage(uchar type) { return type == 0x02 || type == 0x05 || type == 0x0a || type == 0x0d; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Shapes

TableShape TableShape::fromCreateStatement(const QString &name, const QString &sql)
{
    TableShape shape;
    shape.name = name;
    sqlite3 *db = nullptr;
    // A failed open may still hand back a handle, so it is closed before the throw.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("Zgradbe tabele %1 ni mogoče prebrati").arg(name));
    }
    // Closes the connection on every way out of this function, the throws below included.
    struct Close {
        sqlite3 *db;
        ~Close() { sqlite3_close(db); }
    } close{db};
    // The collations the statement names are not needed to learn its columns.
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\s+(SL_CI|SL)\\b"), QRegularExpression::CaseInsensitiveOption);
    QString plain = sql;
    plain.replace(collate, QString());
    // The text comes from the file: only the one CREATE TABLE of this table runs, on a connection
    // that can reach no other file.
    SchemaGuard guard(db);
    // An empty answer means the statement ran; any other text is why it was refused, and goes into
    // the error.
    const QString refused = guard.run(QStringLiteral("table"), name, QString(), plain);
    if (!refused.isEmpty())
        throw DatabaseError(QStringLiteral("Zgradbe tabele %1 ni mogoče prebrati: %2").arg(name, refused));
    sqlite3_stmt *q = nullptr;
    // Ordered by cid, the columns follow their declaration, the order in which a record stores its
    // values.
    const QByteArray pragma = "SELECT type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid";
    if (sqlite3_prepare_v2(db, pragma.constData(), -1, &q, nullptr) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("Zgradbe tabele %1 ni mogoče prebrati").arg(name));
    // The table the statement created, whatever it calls it.
    QByteArray created;
    {
        sqlite3_stmt *t = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' LIMIT 1", -1, &t, nullptr) == SQLITE_OK
            && sqlite3_step(t) == SQLITE_ROW)
            created = reinterpret_cast<const char *>(sqlite3_column_text(t, 0));
        sqlite3_finalize(t);
    }
    sqlite3_bind_text(q, 1, created.constData(), int(created.size()), SQLITE_TRANSIENT);
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    while (sqlite3_step(q) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0))).toUpper();
        Column c;
        // The engine's rules of affinity, in their order.
        if (type.contains(QLatin1String("INT")))
            c.kind = Kind::Integer;
        else if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
            c.kind = Kind::Text;
        else if (type.contains(QLatin1String("BLOB")) || type.isEmpty())
            c.kind = type.isEmpty() ? Kind::Any : Kind::Blob;
        else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
            c.kind = Kind::Real;
        else
            c.kind = Kind::Numeric;
        // Only text columns carry a length: VARCHAR(20) gives maxChars 20, while a type with no
        // single parenthesised number keeps the Column's default.
        if (c.kind == Kind::Text) {
            const QRegularExpressionMatch m = size.match(type);
            if (m.hasMatch())
                c.maxChars = m.captured(1).toInt();
        }
        // A column counts as not null when declared so or when it belongs to the primary key.
        c.notNull = sqlite3_column_int(q, 1) != 0 || sqlite3_column_int(q, 2) != 0;
        shape.columns << c;
    }
    sqlite3_finalize(q);
    // A statement that yielded no columns is refused, including when the created table could not
    // be found.
    if (shape.columns.isEmpty())
        throw DatabaseError(QStringLiteral("Tabela %1 nima stolpcev").arg(name));
    return shape;
}

// A row fits when it has no more values than the table has columns (exactly as many unless cut),
// each null is in a nullable column and each value's storage class suits the column's kind.
bool TableShape::fits(const SalvageRow &row, int encoding) const
{
    // Of a row that was cut, the columns that were read.
    if (row.cut ? row.values.size() > columns.size() : row.values.size() != columns.size())
        return false;
    for (qsizetype i = 0; i < row.values.size(); ++i) {
        const Column &c = columns.at(i);
        const SalvageValue &v = row.values.at(i);
        if (v.type == SalvageValue::Null) {
            if (c.notNull)
                return false;
            continue;
        }
        switch (c.kind) {
        // Integer and Real columns accept either numeric class; texts and blobs are refused.
        case Kind::Real:
        case Kind::Integer:
            if (v.type != SalvageValue::Integer && v.type != SalvageValue::Real)
                return false;
            break;
        case Kind::Numeric:
            if (v.type == SalvageValue::Blob)
                return false;
            break;
        case Kind::Text:
            // In UTF-16 files a text of odd byte length is no whole string. Example: encoding 2,
            // VARCHAR(3) and an 8-byte text give 4 characters, more than 3, so the row does not
            // fit.
            if (v.type != SalvageValue::Text || (encoding != 1 && v.bytes.size() % 2 != 0))
                return false;
            if (c.maxChars > 0 && characters(v.bytes, encoding) > c.maxChars)
                return false;
            break;
        case Kind::Blob:
            if (v.type != SalvageValue::Blob)
                return false;
            break;
        case Kind::Any:
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The file

quint32 PageFile::headerValue(int offset) const
{
    // A file too short to hold the field answers 0, the same as an empty field.
    return m_data.size() >= offset + 4 ? be32(reinterpret_cast<const uchar *>(m_data.constData()) + offset) : 0;
}

const uchar *PageFile::page(qint64 number) const
{
    // Pages are numbered from 1 and page n starts at (n-1)*pageSize, so page 1 begins with the
    // file header; outside 1..pageCount the answer is nullptr, which every caller tests.
    if (number < 1 || number > m_pages)
        return nullptr;
    return reinterpret_cast<const uchar *>(m_data.constData()) + (number - 1) * m_pageSize;
}

namespace {

// Whether `p` reads as a b-tree page of `size` bytes (no reserved space) whose cells all lie
// inside it: the test by which a page size is recognised when the header cannot tell it.
bool soundTreePage(const uchar *p, int size)
{
    if (!isTreePage(p[0]))
        return false;
    const bool interior = p[0] == 0x02 || p[0] == 0x05;
    // Interior pages hold a 4-byte right-child page number after the 8 header bytes all tree pages
    // share.
    const quint32 headerSize = interior ? 12 : 8;
    const quint32 cells = be16(p + 3);
    quint32 content = be16(p + 5);
    // A stored content start of 0 stands for 65536, which does not fit 16 bits.
    if (content == 0)
        content = 65536;
    const quint32 freeblock = be16(p + 1);
    // The pointer array must end before the content area, the content lie in the page, the byte at
    // offset 7 be at most 60 and a first freeblock lie inside the content area.
    if (headerSize + 2 * cells > content || content > quint32(size) || p[7] > 60
        || (freeblock != 0 && (freeblock < content || freeblock + 4 > quint32(size))))
        return false;
    // An empty page counts only as a leaf whose content area starts at its very end.
    if (cells == 0)
        return content == quint32(size) && !interior;
    const uchar *end = p + size;
    // Example for size 4096: a table leaf has maxLocal 4096-35 = 4061, an index page
    // (4084*64/255)-23 = 1002, and both minLocal (4084*32/255)-23 = 489.
    const int maxLocal = p[0] == 0x0d ? size - 35 : (size - 12) * 64 / 255 - 23;
    const int minLocal = (size - 12) * 32 / 255 - 23;
    // Some cell or the first freeblock must begin exactly at the content start, or the page is
    // refused.
    bool reachesStart = freeblock == content;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(p + headerSize + 2 * i);
        if (off < content || off >= quint32(size))
            return false;
        reachesStart = reachesStart || off == content;
        // Interior cells begin with a 4-byte child page number.
        const uchar *c = p + off + (interior ? 4 : 0);
        if (c >= end)
            return false;
        qint64 value = 0;
        const int a = varint(c, end, value);
        if (!a)
            return false;
        // Interior table cells hold only a child and a key, so nothing more is checked.
        if (p[0] == 0x05)
            continue;
        int b = 0;
        qint64 rowid = 0;
        // Only table leaf cells carry a rowid varint after the payload size.
        if (p[0] == 0x0d && !(b = varint(c + a, end, rowid)))
            return false;
        if (value < 0 || value > (qint64(1) << 31))
            return false;
        qint64 local = value;
        // The local part is found as in payload(), plus 4 for the overflow pointer. Example, size
        // 4096, payload 5000: k = 489 + 4511 % 4092 = 908, within 4061, so 912 bytes must lie in
        // the page.
        if (value > maxLocal) {
            const qint64 k = minLocal + (value - minLocal) % (size - 4);
            local = (k <= maxLocal ? k : minLocal) + 4;
        }
        if (c + a + b + local > end)
            return false;
    }
    return reachesStart;
}

} // namespace

int PageFile::probePageSize() const
{
    // Of the sizes the format allows, the one under which the most pages of the whole file read
    // as sound b-tree pages. A wrong size reads at most every second page of a larger one, and
    // the pages of a smaller one hardly ever (their cells lie beyond it).
    int best = 0;
    qint64 bestScore = 0;
    const uchar *data = reinterpret_cast<const uchar *>(m_data.constData());
    for (int size = 512; size <= 65536; size *= 2) {
        const qint64 pages = m_data.size() / size;
        qint64 score = 0;
        // Page 1 is skipped: it begins with the file header, not a page header.
        for (qint64 n = 2; n <= pages; ++n)
            score += soundTreePage(data + (n - 1) * size, size);
        // Only a strictly higher score replaces the best, so a tie keeps the smaller size; when no
        // page reads as sound at any size the answer is 0.
        if (score > bestScore) {
            bestScore = score;
            best = size;
        }
    }
    return best;
}

// Whether the header's fields are those a sound file holds; then its page size, reserved
// space and text encoding are taken as they stand.
bool PageFile::headerConsistent() const
{
    // Reads bytes up to offset 91; read() calls this only after making sure the file has at least
    // 512 bytes.
    const uchar *h = reinterpret_cast<const uchar *>(m_data.constData());
    qint64 size = be16(h + 16);
    if (size == 1)
        size = 65536;
    // The file must begin with the format's 16-byte magic string and state a page size that is a
    // power of two from 512 to 65536.
    if (std::memcmp(h, "SQLite format 3\0", 16) != 0 || size < 512 || size > 65536 || (size & (size - 1)) != 0)
        return false;
    // The file must be a whole number of such pages, and bytes 18 and 19 must each be 1 or 2.
    if (m_data.size() % size != 0 || h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2)
        return false;
    // Reserved space must leave at least 480 usable bytes, and bytes 21 to 23 must hold 64, 32 and
    // 32.
    if (size - h[20] < 480 || h[21] != 64 || h[22] != 32 || h[23] != 32)
        return false;
    // The text encoding is stored at offset 56 and must be 1, 2 or 3.
    const quint32 encoding = be32(h + 56);
    if (encoding < 1 || encoding > 3)
        return false;
    // Bytes 72 to 91 must all be zero.
    for (int i = 72; i < 92; ++i)
        if (h[i] != 0)
            return false;
    return true;
}

bool PageFile::open(const QString &path, QString *why)
{
    // A failed open leaves the bytes already held unchanged and puts the reason into `why` when
    // given.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = fileErrorText(f);
        return false;
    }
    return read(f.readAll(), why);
}

bool PageFile::read(const QByteArray &bytes, QString *why)
{
    // The sizes are reset first so that after a failed read the page count is 0 and page() answers
    // nullptr for every number.
    m_data = bytes;
    m_pageSize = m_usable = 0;
    m_pages = 0;
    // A file shorter than the smallest page size holds no page.
    if (m_data.size() < 512) {
        if (why)
            *why = QStringLiteral("datoteka je prekratka");
        return false;
    }
    const uchar *h = reinterpret_cast<const uchar *>(m_data.constData());
    m_headerSound = headerConsistent();
    if (m_headerSound) {
        m_pageSize = be16(h + 16) == 1 ? 65536 : int(be16(h + 16));
        // Byte 20 gives the reserved space at the end of each page, which no cell may use.
        m_usable = m_pageSize - h[20];
        m_encoding = int(be32(h + 56));
    } else {
        const int probed = probePageSize();
        if (probed == 0) {
            if (why)
                *why = QStringLiteral("v datoteki ni nobene strani, ki bi jo bilo mogoče prebrati");
            return false;
        }
        m_pageSize = probed;
        // With the header not trusted, no reserved space is assumed.
        m_usable = probed;
    }
    // Bytes after the last whole page are ignored.
    m_pages = m_data.size() / m_pageSize;
    if (!m_headerSound) {
        // The encoding, from the first texts of the rows that can be read; the program's own
        // (UTF-16le) when none tells.
        m_encoding = 2;
        // Rows are read from the first pages on until 50 texts have cast a vote. leafRows needs
        // the page size and count set above, which is why the vote comes after them.
        int votes[4] = {0, 0, 0, 0};
        for (qint64 n = 1; n <= m_pages && votes[1] + votes[2] + votes[3] < 50; ++n) {
            QList<SalvageRow> rows;
            if (!leafRows(n, rows))
                continue;
            for (const SalvageRow &r : std::as_const(rows))
                for (const SalvageValue &v : r.values) {
                    if (v.type != SalvageValue::Text || v.bytes.size() < 4)
                        continue;
                    const QByteArray &b = v.bytes;
                    // A text of four or more bytes with zeros at offsets 1 and 3 but not 0 votes
                    // little-endian UTF-16, zeros at 0 and 2 but not 1 big-endian, and no zero at
                    // all UTF-8. Example: "ab" stored as 61 00 62 00 votes for 2.
                    if (b[1] == 0 && b[3] == 0 && b[0] != 0)
                        ++votes[2];
                    else if (b[0] == 0 && b[2] == 0 && b[1] != 0)
                        ++votes[3];
                    else if (!b.contains('\0'))
                        ++votes[1];
                }
        }
        // Only a strictly larger count wins, so ties keep the encoding already chosen: votes of 5
        // for 1, 5 for 2 and none for 3 keep 2.
        for (int e = 1; e <= 3; ++e)
            if (votes[e] > votes[m_encoding])
                m_encoding = e;
    }
    return true;
}

PageFile::Payload PageFile::payload(const uchar *cell, qint64 pageNumber, int maxLocal, int minLocal, qint64 size, QByteArray &out,
                                    QSet<qint64> &chainPages) const
{
    const uchar *base = page(pageNumber);
    const qint64 start = cell - base;
    // The format's rule for the part stored in the cell. Example, usable 4096, size 5000: k = 489
    // + 4511 % 4092 = 908, within maxLocal, so 908 bytes stay local and 4092 go to one overflow
    // page.
    qint64 local = size;
    if (size > maxLocal) {
        const qint64 k = minLocal + (size - minLocal) % (m_usable - 4);
        local = k <= maxLocal ? k : minLocal;
    }
    const bool overflow = local < size;
    // The local part, with its 4-byte overflow pointer when there is one, must end within the
    // usable area, or the cell is unsound.
    if (start + local + (overflow ? 4 : 0) > m_usable)
        return Payload::Unsound;
    out = QByteArray(reinterpret_cast<const char *>(cell), local);
    if (!overflow)
        return Payload::Whole;
    // A size that no chain of this file could hold is read as far as the chain goes, and never
    // reserved.
    qint64 remaining = size - local;
    out.reserve(std::min<qint64>(size, local + (m_pages - 1) * qint64(m_usable - 4)));
    // Every page of a chain is new to it and to the other chains of its leaf page, lies inside
    // the file and is no b-tree page; the chain is cut at the first page that is not.
    chainPages.insert(pageNumber);
    qint64 next = be32(cell + local);
    while (remaining > 0) {
        const uchar *o = page(next);
        // The chain is cut at a page outside the file, at page 1 or at a page already used. A page
        // whose first byte is a tree type is still taken when its first four bytes, the next
        // pointer of an overflow page, name a page inside the file.
        if (!o || next == 1 || chainPages.contains(next) || (isTreePage(o[0]) && be32(o) > quint64(m_pages)))
            return Payload::Cut;
        chainPages.insert(next);
        // Each overflow page carries usable-4 bytes after its 4-byte next pointer.
        const qint64 take = std::min<qint64>(remaining, m_usable - 4);
        out.append(reinterpret_cast<const char *>(o + 4), take);
        remaining -= take;
        next = be32(o);
    }
    // The chain ends when the size is reached; the last page's next pointer is not read.
    return Payload::Whole;
}

bool PageFile::decodeRecord(const QByteArray &data, QList<SalvageValue> &values, bool partial) const
{
    // `partial`: the record was cut short; the columns that lie whole in `data` are taken.
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    const uchar *end = p + data.size();
    values.clear();
    qint64 headerSize = 0;
    int n = varint(p, end, headerSize);
    // A header that was cut leaves no column whole.
    if (!n || headerSize < n || headerSize > data.size())
        return partial;
    const qint64 headerEnd = headerSize;
    QList<qint64> types;
    qint64 pos = n;
    while (pos < headerEnd) {
        qint64 type = 0;
        const int m = varint(p + pos, p + headerEnd, type);
        // A reserved type or a type varint that runs past the header ends the header: a whole
        // record fails, a cut one keeps the types read so far.
        if (!m || serialLength(type) < 0) {
            if (partial)
                break;
            return false;
        }
        pos += m;
        types << type;
    }
    // In a whole record the types must end exactly where the header size says.
    if (pos != headerSize && !partial)
        return false;
    qint64 body = headerSize;
    values.reserve(types.size());
    for (qint64 type : std::as_const(types)) {
        const qint64 length = serialLength(type);
        if (body + length > data.size()) {
            if (partial)
                break;
            return false;
        }
        const uchar *v = p + body;
        SalvageValue value;
        if (type == 0) {
            value.type = SalvageValue::Null;
        } else if (type >= 1 && type <= 6) {
            // The value is sign-extended from its first byte. Example: type 1 with byte 0xff gives
            // -1; type 6 reads 8 bytes.
            qint64 x = (v[0] & 0x80) ? -1 : 0;
            for (qint64 i = 0; i < length; ++i)
                x = qint64((quint64(x) << 8) | v[i]);
            value.type = SalvageValue::Integer;
            value.integer = x;
        } else if (type == 7) {
            // Type 7 is a big-endian IEEE double; its bits are copied as they stand.
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | v[i];
            value.type = SalvageValue::Real;
            std::memcpy(&value.real, &bits, 8);
        } else if (type == 8 || type == 9) {
            value.type = SalvageValue::Integer;
            value.integer = type - 8;
        } else {
            // Text bytes are kept raw and decoded later by the file's encoding.
            value.type = type % 2 ? SalvageValue::Text : SalvageValue::Blob;
            value.bytes = QByteArray(reinterpret_cast<const char *>(v), length);
        }
        values << value;
        body += length;
    }
    // A whole record must end exactly where its data ends.
    return partial || body == data.size();
}

bool PageFile::leafRows(qint64 number, QList<SalvageRow> &rows, qint64 *cut) const
{
    const uchar *pg = page(number);
    if (!pg)
        return false;
    const int h = headerOffset(number);
    // Only table leaf pages hold rows; any other page is refused.
    if (pg[h] != 0x0d)
        return false;
    const quint32 cells = be16(pg + h + 3);
    quint32 content = be16(pg + h + 5);
    if (content == 0)
        content = 65536;
    const quint32 pointers = h + 8 + 2 * cells;
    // The pointer array must fit the usable area and, when there are cells, the content area must
    // lie between its end and the usable end.
    if (pointers > quint32(m_usable) || (cells > 0 && (content < pointers || content > quint32(m_usable))))
        return false;
    // Table leaf thresholds; index pages use another maxLocal.
    const int maxLocal = m_usable - 35;
    const int minLocal = (m_usable - 12) * 32 / 255 - 23;
    QList<SalvageRow> out;
    out.reserve(cells);
    const uchar *end = pg + m_usable;
    QSet<qint64> chainPages; // the overflow pages of this page's cells: no two share one
    qint64 cutHere = 0;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(pg + h + 8 + 2 * i);
        if (off < content || off >= quint32(m_usable))
            return false;
        const uchar *c = pg + off;
        qint64 size = 0, rowid = 0;
        const int a = varint(c, end, size);
        const int b = a ? varint(c + a, end, rowid) : 0;
        // A payload size above 2^31 is refused, as in soundTreePage.
        if (!b || size < 0 || size > (qint64(1) << 31))
            return false;
        QByteArray data;
        const Payload read = payload(c + a + b, number, maxLocal, minLocal, size, data, chainPages);
        // Any unsound cell refuses the whole page, and `rows` is left as it was; rows are appended
        // only when every cell reads.
        if (read == Payload::Unsound)
            return false;
        SalvageRow row;
        row.rowid = rowid;
        row.cut = read == Payload::Cut;
        // A cut row keeps the columns that lie whole before the cut.
        if (!decodeRecord(data, row.values, row.cut))
            return false;
        if (row.cut) {
            ++cutHere;
            // A cut row with no whole column is counted in `cut` but not kept.
            if (row.values.isEmpty())
                continue;
        }
        out << row;
    }
    rows += out;
    // `cut` is added to, not set, so callers can total it over pages.
    if (cut)
        *cut += cutHere;
    return true;
}

bool PageFile::readSchema(QList<SchemaEntry> &out) const
{
    QList<SalvageRow> rows;
    QSet<qint64> seen;
    // Walks the schema table's tree from page 1, collecting its leaf rows. Any page out of range,
    // already seen, too deep or of another type fails the whole read.
    std::function<bool(qint64, int)> walk = [&](qint64 n, int depth) -> bool {
        const uchar *pg = page(n);
        if (!pg || depth > kMaxDepth || seen.contains(n))
            return false;
        seen.insert(n);
        const int h = headerOffset(n);
        if (pg[h] == 0x0d)
            return leafRows(n, rows);
        if (pg[h] != 0x05)
            return false;
        const quint32 cells = be16(pg + h + 3);
        if (h + 12 + 2 * cells > quint32(m_usable))
            return false;
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 off = be16(pg + h + 12 + 2 * i);
            // Each interior cell begins with its left child; the rightmost child is stored at
            // offset 8 of the page header.
            if (off + 4 > quint32(m_usable) || !walk(be32(pg + off), depth + 1))
                return false;
        }
        return walk(be32(pg + h + 8), depth + 1);
    };
    // On failure `out` is left as it was.
    if (!walk(1, 0))
        return false;
    out.clear();
    for (const SalvageRow &r : std::as_const(rows)) {
        // Each schema row must have five values: type, name, table, root page and statement. A
        // non-text value reads as an empty string and a non-integer root as 0.
        if (r.values.size() != 5)
            return false;
        const auto text = [&](int i) {
            const SalvageValue &v = r.values.at(i);
            return v.type == SalvageValue::Text ? textOf(v.bytes, m_encoding) : QString();
        };
        SchemaEntry e{text(0), text(1), text(2), text(4), r.values.at(3).type == SalvageValue::Integer ? r.values.at(3).integer : 0};
        // A row without a type or a name refuses the whole schema.
        if (e.type.isEmpty() || e.name.isEmpty())
            return false;
        out << e;
    }
    return true;
}

// Counts the cells of an index tree, interior cells included since they hold keys too. Example: a
// root with 2 cells over three leaves of 10 gives 2 + 30 = 32. Any unsound, repeated or too deep
// page answers -1.
qint64 PageFile::indexEntries(qint64 root, int depth, QSet<qint64> &seen) const
{
    const uchar *pg = page(root);
    if (!pg || depth > kMaxDepth || seen.contains(root))
        return -1;
    seen.insert(root);
    const int h = headerOffset(root);
    const quint32 cells = be16(pg + h + 3);
    if (pg[h] == 0x0a)
        return h + 8 + 2 * cells <= quint32(m_usable) ? qint64(cells) : -1;
    if (pg[h] != 0x02 || h + 12 + 2 * cells > quint32(m_usable))
        return -1;
    qint64 total = cells;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(pg + h + 12 + 2 * i);
        if (off + 4 > quint32(m_usable))
            return -1;
        const qint64 below = indexEntries(be32(pg + off), depth + 1, seen);
        if (below < 0)
            return -1;
        total += below;
    }
    const qint64 right = indexEntries(be32(pg + h + 8), depth + 1, seen);
    return right < 0 ? -1 : total + right;
}

qint64 PageFile::indexEntries(qint64 root) const
{
    QSet<qint64> seen;
    return indexEntries(root, 0, seen);
}

bool PageFile::freePages(QSet<qint64> &out) const
{
    // Without a trusted header the free-page list is not read at all.
    if (!m_headerSound)
        return false;
    // Header offset 32 names the first trunk page and offset 36 the number of free pages.
    qint64 trunk = headerValue(32);
    const qint64 count = headerValue(36);
    QSet<qint64> found;
    while (trunk != 0) {
        const uchar *pg = page(trunk);
        if (!pg || found.contains(trunk))
            return false;
        found.insert(trunk);
        // A trunk holds the next trunk at offset 0, its leaf count at 4 and the leaf page numbers
        // from 8.
        const quint32 leaves = be32(pg + 4);
        if (8 + 4 * qint64(leaves) > m_usable)
            return false;
        for (quint32 i = 0; i < leaves; ++i) {
            const qint64 leaf = be32(pg + 8 + 4 * i);
            // A leaf number must be at least 2 and at most 1000000 past the file's last page, and
            // appear only once among trunks and leaves.
            if (leaf < 2 || leaf > m_pages + 1000000 || found.contains(leaf))
                return false;
            found.insert(leaf);
        }
        trunk = be32(pg);
    }
    // Trunks and leaves together must match the stored count; only then is `out` extended.
    if (found.size() != count)
        return false;
    out.unite(found);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The rows

PageSalvage::PageSalvage(const PageFile &file, const QList<TableShape> &shapes, const QList<SchemaEntry> &schema) : m_file(file)
{
    // With a schema given, each table's tree is walked from its stated root and each index tree
    // marked, all by that schema.
    const bool treeKnown = !schema.isEmpty();
    QSet<qint64> free;
    const bool freeKnown = file.freePages(free);

    if (treeKnown) {
        // The schema's own pages.
        QSet<qint64> seen;
        // An empty table name makes walk own the schema tree's pages without keeping their rows.
        walk(QString(), 1, 0, 0, true, true, 0, seen);
        for (const SchemaEntry &e : schema) {
            if (e.root <= 0)
                continue;
            if (e.type == QLatin1String("table")) {
                QSet<qint64> s;
                // The entry is made before the walk so a table whose tree holds no rows still
                // appears.
                m_rows.insert(e.name.toLower(), {});
                walk(e.name.toLower(), e.root, 0, 0, true, true, 0, s);
            } else if (e.type == QLatin1String("index")) {
                QSet<qint64> s;
                // Index pages are owned so the scan below does not take them for lost leaves; each
                // table keeps the largest entry count of its indexes.
                markIndex(e.root, 0, s);
                const qint64 n = file.indexEntries(e.root);
                const QString t = e.table.toLower();
                if (n >= 0)
                    m_indexed.insert(t, std::max(m_indexed.value(t, -1), n));
            }
        }
        // A table entry with an empty name would have been stored under the empty key; it is
        // dropped.
        m_rows.remove(QString());
    }
    QSet<QString> resolved; // tables whose tree was found through a surviving schema row
    if (!treeKnown) {
        // Rows of the schema table that survive on its other pages name the roots of their
        // trees: those trees are followed as they stand.
        QHash<QString, qint64> roots;
        QSet<QString> doubtful;
        QList<QPair<QString, qint64>> indexRoots;
        const TableShape *schemaShape = nullptr;
        // Without a shape named sqlite_schema no schema rows are searched, and every table counts
        // as lost below.
        for (const TableShape &sh : shapes)
            if (sh.name.compare(QLatin1String("sqlite_schema"), Qt::CaseInsensitive) == 0)
                schemaShape = &sh;
        for (qint64 n = 2; schemaShape && n <= file.pageCount(); ++n) {
            // Pages from 2 on have no file header, so the page type is their first byte.
            if (file.page(n)[0] != 0x0d)
                continue;
            QList<SalvageRow> rows;
            if (!file.leafRows(n, rows) || rows.isEmpty())
                continue;
            QList<SchemaEntry> entries;
            for (const SalvageRow &r : std::as_const(rows)) {
                // A schema row counts only whole: a cut one may lack the root or the statement.
                if (r.cut || !schemaShape->fits(r, file.encoding()))
                    break;
                SchemaEntry e{textOf(r.values.at(0).bytes, file.encoding()), textOf(r.values.at(1).bytes, file.encoding()),
                              textOf(r.values.at(2).bytes, file.encoding()), textOf(r.values.at(4).bytes, file.encoding()),
                              r.values.at(3).type == SalvageValue::Integer ? r.values.at(3).integer : 0};
                static const QStringList types{QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("trigger"), QStringLiteral("view")};
                if (!types.contains(e.type) || e.name.isEmpty() || !(e.sql.isEmpty() || e.sql.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)))
                    break;
                entries << e;
            }
            // A page is used only when every row on it reads as a schema row.
            if (entries.size() != rows.size())
                continue;
            for (const SchemaEntry &e : std::as_const(entries)) {
                if (e.root <= 0)
                    continue;
                if (e.type == QLatin1String("table")) {
                    const QString t = e.name.toLower();
                    // A table that two surviving rows give different roots is not followed.
                    if (roots.contains(t) && roots.value(t) != e.root)
                        doubtful.insert(t);
                    roots.insert(t, e.root);
                } else if (e.type == QLatin1String("index")) {
                    indexRoots.append({e.table.toLower(), e.root});
                }
            }
        }
        for (const TableShape &sh : shapes) {
            const QString t = sh.name.toLower();
            if (!sh.keepRows || !roots.contains(t) || doubtful.contains(t))
                continue;
            // The tree is taken only when every row on it has the table's shape.
            const QSet<qint64> ownedBefore = m_owned;
            QSet<qint64> seen;
            m_rows.insert(t, {});
            walk(t, roots.value(t), 0, 0, true, true, 0, seen);
            const QList<SalvageRow> &rows = m_rows[t];
            if (!std::all_of(rows.cbegin(), rows.cend(), [&](const SalvageRow &r) { return sh.fits(r, file.encoding()); })) {
                m_owned = ownedBefore;
                m_rows.remove(t);
                m_damaged.remove(t);
                m_lost.remove(t);
                continue;
            }
            resolved.insert(t);
            m_findings << QStringLiteral("Tabela %1 je najdena po ohranjeni vrstici zgradbe baze.").arg(sh.name);
        }
        // Indexes are marked only for tables whose tree was taken.
        for (const auto &[t, root] : std::as_const(indexRoots)) {
            if (!resolved.contains(t))
                continue;
            QSet<qint64> seen;
            markIndex(root, 0, seen);
            const qint64 n = file.indexEntries(root);
            if (n >= 0)
                m_indexed.insert(t, std::max(m_indexed.value(t, -1), n));
        }
    }

    // The free-page list counts only where no tree contradicts it.
    const bool freeUsed = freeKnown && !free.intersects(m_owned);
    if (freeUsed)
        m_owned.unite(free);
    else
        m_findings << QStringLiteral("Seznama prostih strani ni mogoče prebrati.");
    // A table whose tree was not found is lost in whole, so orphan pages that fit it may be placed
    // with it.
    if (!treeKnown) {
        for (const TableShape &s : shapes) {
            if (!s.keepRows || resolved.contains(s.name.toLower()))
                continue;
            m_rows.insert(s.name.toLower(), {});
            m_damaged.insert(s.name.toLower());
            m_lost[s.name.toLower()] << Range{0, 0, true};
        }
    }

    // Leaf pages that no tree reaches.
    QHash<QString, QSet<qint64>> known;
    // Rowids already found through trees, by table.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        QSet<qint64> &k = known[it.key()];
        for (const SalvageRow &r : it.value())
            k.insert(r.rowid);
    }
    // Rows of pages that no tree reaches, by table and key; a key that two such pages give
    // differently is given to neither.
    QHash<QString, QHash<qint64, SalvageRow>> found;
    QHash<QString, QSet<qint64>> conflicting;
    for (qint64 n = 2; n <= file.pageCount(); ++n) {
        // Pages that a tree, an index or the free list owns are not scanned, nor pages that are no
        // table leaf.
        if (m_owned.contains(n) || file.page(n)[0] != 0x0d)
            continue;
        QList<SalvageRow> rows;
        qint64 cut = 0;
        if (!file.leafRows(n, rows, &cut) || rows.isEmpty())
            continue;
        const TableShape *only = nullptr;
        int fitting = 0;
        for (const TableShape &s : shapes) {
            // A table whose whole tree stands owns no page outside it, as far as the free-page
            // list tells which pages are free.
            if (freeUsed && resolved.contains(s.name.toLower()) && !m_damaged.contains(s.name.toLower()))
                continue;
            const bool all = std::all_of(rows.cbegin(), rows.cend(), [&](const SalvageRow &r) { return s.fits(r, file.encoding()); });
            if (all) {
                ++fitting;
                only = &s;
            }
        }
        const QString table = only ? only->name.toLower() : QString();
        QString why;
        if (fitting != 1)
            why = fitting == 0 ? QStringLiteral("njene vrstice ne ustrezajo nobeni znani tabeli")
                               : QStringLiteral("njene vrstice ustrezajo več tabelam (%1)").arg(fitting);
        else if (!only->keepRows)
            continue;
        else if (!m_damaged.contains(table) || !std::all_of(rows.cbegin(), rows.cend(), [&](const SalvageRow &r) { return inLostRange(table, r.rowid); }))
            why = QStringLiteral("njene vrstice ustrezajo tabeli %1, vendar ne delu tabele, ki je izgubljen").arg(only->name);
        if (!why.isEmpty()) {
            ++m_pagesLeftOut;
            m_rowsLeftOut += rows.size();
            m_findings << QStringLiteral("Stran %1 z %2 vrsticami je izpuščena: %3.").arg(n).arg(rows.size()).arg(why);
            continue;
        }
        ++m_pagesPlaced;
        m_cut[table] += cut;
        QHash<qint64, SalvageRow> &f = found[table];
        for (const SalvageRow &r : std::as_const(rows)) {
            // A rowid already found through the tree keeps the tree's row.
            if (known.value(table).contains(r.rowid)) {
                ++m_rowsLeftOut;
                continue;
            }
            auto it = f.find(r.rowid);
            if (it == f.end()) {
                f.insert(r.rowid, r);
                continue;
            }
            bool same = it->values.size() == r.values.size();
            for (qsizetype i = 0; same && i < r.values.size(); ++i) {
                const SalvageValue &a = it->values.at(i), &b = r.values.at(i);
                // Reals are compared by their bits, so two equal NaNs count as the same value.
                same = a.type == b.type && a.integer == b.integer && std::memcmp(&a.real, &b.real, sizeof(double)) == 0 && a.bytes == b.bytes;
            }
            if (!same)
                conflicting[table].insert(r.rowid);
            else
                ++m_rowsLeftOut;
        }
    }
    for (auto it = m_cut.cbegin(); it != m_cut.cend(); ++it)
        if (it.value() > 0)
            m_findings << QStringLiteral("Tabela %1: %2 vrstic je prebranih le do mesta, kjer je veriga njihovih prelivnih strani pretrgana.")
                              .arg(it.key())
                              .arg(it.value());
    // A rowid given differently by two pages is dropped from all of them; the other rows follow
    // the tree's rows.
    for (auto it = found.begin(); it != found.end(); ++it) {
        const QSet<qint64> bad = conflicting.value(it.key());
        if (!bad.isEmpty())
            m_findings << QStringLiteral("Tabela %1: %2 vrstic z istim ključem in različno vsebino je izpuščenih.").arg(it.key()).arg(bad.size());
        QList<SalvageRow> &rows = m_rows[it.key()];
        for (auto r = it->cbegin(); r != it->cend(); ++r) {
            if (bad.contains(r.key()))
                ++m_rowsLeftOut;
            else
                rows << r.value();
        }
    }
}

void PageSalvage::walk(const QString &table, qint64 n, qint64 low, qint64 high, bool lowOpen, bool highOpen, int depth, QSet<qint64> &seen)
{
    // Records the whole key range of the subtree that could not be read. Open bounds become the
    // qint64 limits, and the range is unbounded only when both are open.
    const auto lost = [&] {
        if (table.isEmpty())
            return;
        m_damaged.insert(table);
        m_lost[table] << Range{lowOpen ? std::numeric_limits<qint64>::min() : low, highOpen ? std::numeric_limits<qint64>::max() : high,
                               lowOpen && highOpen};
    };
    const uchar *pg = m_file.page(n);
    // A page already owned is taken as lost when reached again, except page 1.
    if (!pg || depth > kMaxDepth || seen.contains(n) || (n != 1 && m_owned.contains(n))) {
        lost();
        return;
    }
    seen.insert(n);
    const int h = PageFile::headerOffset(n);
    const int usable = m_file.usableSize();
    if (pg[h] == 0x0d) {
        QList<SalvageRow> rows;
        qint64 cut = 0;
        if (!m_file.leafRows(n, rows, &cut)) {
            lost();
            return;
        }
        m_owned.insert(n);
        if (!table.isEmpty()) {
            m_rows[table] += rows;
            // Rows cut short mark the table damaged though no range is lost.
            if (cut > 0) {
                m_cut[table] += cut;
                m_damaged.insert(table);
            }
        }
        return;
    }
    const quint32 cells = be16(pg + h + 3);
    if (pg[h] != 0x05 || h + 12 + 2 * cells > quint32(usable)) {
        lost();
        return;
    }
    m_owned.insert(n);
    qint64 previous = low;
    bool previousOpen = lowOpen;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(pg + h + 12 + 2 * i);
        qint64 key = 0;
        // An interior cell is a 4-byte child followed by its key varint, so at least 5 bytes must
        // lie in the usable area.
        if (off + 5 > quint32(usable) || !varint(pg + off + 4, pg + usable, key)) {
            // The keys are lost from here on: so is the range they bounded.
            const auto rest = [&] {
                if (table.isEmpty())
                    return;
                m_damaged.insert(table);
                m_lost[table] << Range{previousOpen ? std::numeric_limits<qint64>::min() : previous,
                                       highOpen ? std::numeric_limits<qint64>::max() : high, false};
            };
            rest();
            return;
        }
        // Each child covers the keys above the previous key up to its own. Example: keys 10 and 20
        // give the children (low,10] and (10,20], and the right child (20,high].
        walk(table, be32(pg + off), previous, key, previousOpen, false, depth + 1, seen);
        previous = key;
        previousOpen = false;
    }
    walk(table, be32(pg + h + 8), previous, high, previousOpen, highOpen, depth + 1, seen);
}

void PageSalvage::markIndex(qint64 n, int depth, QSet<qint64> &seen)
{
    // Marks index pages as owned; unlike indexEntries, an unsound cell is skipped, not fatal.
    const uchar *pg = m_file.page(n);
    if (!pg || depth > kMaxDepth || seen.contains(n))
        return;
    seen.insert(n);
    const int h = PageFile::headerOffset(n);
    // A page of another type is neither owned nor followed.
    if (pg[h] != 0x02 && pg[h] != 0x0a)
        return;
    m_owned.insert(n);
    if (pg[h] == 0x0a)
        return;
    const quint32 cells = be16(pg + h + 3);
    if (h + 12 + 2 * cells > quint32(m_file.usableSize()))
        return;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(pg + h + 12 + 2 * i);
        if (off + 4 <= quint32(m_file.usableSize()))
            markIndex(be32(pg + off), depth + 1, seen);
    }
    markIndex(be32(pg + h + 8), depth + 1, seen);
}

bool PageSalvage::inLostRange(const QString &table, qint64 rowid) const
{
    // A range holds the keys above low up to and including high; a low of the qint64 minimum
    // includes that minimum too. Example: Range{10, 20} holds 11 to 20 but not 10.
    for (const Range &r : m_lost.value(table))
        if (r.unbounded || ((r.low == std::numeric_limits<qint64>::min() || rowid > r.low) && rowid <= r.high))
            return true;
    return false;
}

} // namespace kqz
