#include "pagesalvage.h"

#include "durablefile.h"
#include "errors.h"
#include "schemastatement.h"

#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kqz {

namespace {

constexpr int kMaxDepth = 40;

quint32 be16(const uchar *p) { return (quint32(p[0]) << 8) | p[1]; }
quint32 be32(const uchar *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }

// A varint of one to nine bytes; answers the bytes it took, 0 when it runs past `end`.
int varint(const uchar *p, const uchar *end, qint64 &value)
{
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end)
            return 0;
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
    if (encoding == 1) {
        int n = 0;
        for (char c : bytes)
            if ((uchar(c) & 0xc0) != 0x80)
                ++n;
        return n;
    }
    int n = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const quint16 unit = encoding == 2 ? quint16(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))
                                           : quint16((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]));
        if (unit < 0xdc00 || unit > 0xdfff)
            ++n;
    }
    return n;
}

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

bool isTreePage(uchar type) { return type == 0x02 || type == 0x05 || type == 0x0a || type == 0x0d; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Shapes

TableShape TableShape::fromCreateStatement(const QString &name, const QString &sql)
{
    TableShape shape;
    shape.name = name;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("Zgradbe tabele %1 ni mogoče prebrati").arg(name));
    }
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
    const QString refused = guard.run(QStringLiteral("table"), name, QString(), plain);
    if (!refused.isEmpty())
        throw DatabaseError(QStringLiteral("Zgradbe tabele %1 ni mogoče prebrati: %2").arg(name, refused));
    sqlite3_stmt *q = nullptr;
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
        if (c.kind == Kind::Text) {
            const QRegularExpressionMatch m = size.match(type);
            if (m.hasMatch())
                c.maxChars = m.captured(1).toInt();
        }
        c.notNull = sqlite3_column_int(q, 1) != 0 || sqlite3_column_int(q, 2) != 0;
        shape.columns << c;
    }
    sqlite3_finalize(q);
    if (shape.columns.isEmpty())
        throw DatabaseError(QStringLiteral("Tabela %1 nima stolpcev").arg(name));
    return shape;
}

TableShape schemaTableShape()
{
    TableShape shape = TableShape::fromCreateStatement(
        QStringLiteral("zgradba"), QStringLiteral("CREATE TABLE zgradba (type TEXT, name TEXT, tbl_name TEXT, rootpage INTEGER, sql TEXT)"));
    shape.name = QStringLiteral("sqlite_schema");
    shape.keepRows = false;
    return shape;
}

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
// Chains

ChainClaims::ChainClaims(qint64 pages) : m_owner(size_t(pages + 1), 0), m_stamp(size_t(pages + 1), 0) {}

void ChainClaims::undoTo(qsizetype mark)
{
    for (qsizetype i = mark; i < qsizetype(m_journal.size()); ++i)
        m_owner[m_journal[size_t(i)]] = 0;
    m_journal.resize(size_t(mark));
}

// ---------------------------------------------------------------------------------------------
// The file

struct PageFile::Mapping {
    QFile file;
    uchar *data = nullptr;
};

PageFile::PageFile() = default;
PageFile::~PageFile() = default;

quint32 PageFile::headerValue(int offset) const { return m_size >= offset + 4 ? be32(m_data + offset) : 0; }

const uchar *PageFile::page(qint64 number) const
{
    if (number < 1 || number > m_pages)
        return nullptr;
    return m_data + (number - 1) * m_pageSize;
}

void PageFile::release() const
{
#ifdef Q_OS_UNIX
    if (m_map && m_map->data) {
        // Only whole pages of the system's memory are given back.
        const long unit = ::sysconf(_SC_PAGESIZE);
        if (unit > 0)
            ::madvise(m_map->data, size_t(m_size / unit * unit), MADV_DONTNEED);
    }
#endif
}

namespace {

// The length of a cell of a b-tree page of type `type` at `c`, as far as the page holds it (its
// payload's local part and the overflow pointer); 0 when it runs past `end`.
qint64 cellExtent(uchar type, const uchar *c, const uchar *end, int usable)
{
    const bool interior = type == 0x02 || type == 0x05;
    const uchar *p = c + (interior ? 4 : 0);
    if (p >= end)
        return 0;
    qint64 value = 0;
    const int a = varint(p, end, value);
    if (!a)
        return 0;
    if (type == 0x05)
        return 4 + a;
    int b = 0;
    qint64 rowid = 0;
    if (type == 0x0d && !(b = varint(p + a, end, rowid)))
        return 0;
    if (value < 0 || value > (qint64(1) << 31))
        return 0;
    const int maxLocal = type == 0x0d ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const int minLocal = (usable - 12) * 32 / 255 - 23;
    qint64 local = value;
    if (value > maxLocal) {
        const qint64 k = minLocal + (value - minLocal) % (usable - 4);
        local = (k <= maxLocal ? k : minLocal) + 4;
    }
    return (p - c) + a + b + local;
}

// Whether the page at `p`, its header at `offset`, reads as a b-tree page whose cells all lie
// inside its `usable` bytes: the test by which the page size and reserved space are recognised
// when the header cannot tell them.
bool soundTreePage(const uchar *p, int offset, int usable)
{
    const uchar *h = p + offset;
    if (!isTreePage(h[0]))
        return false;
    const bool interior = h[0] == 0x02 || h[0] == 0x05;
    const quint32 headerEnd = offset + (interior ? 12 : 8);
    const quint32 cells = be16(h + 3);
    quint32 content = be16(h + 5);
    if (content == 0)
        content = 65536;
    const quint32 freeblock = be16(h + 1);
    if (headerEnd + 2 * cells > content || content > quint32(usable) || h[7] > 60
        || (freeblock != 0 && (freeblock < content || freeblock + 4 > quint32(usable))))
        return false;
    if (cells == 0)
        return content == quint32(usable) && !interior;
    const uchar *end = p + usable;
    bool reachesStart = false;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(p + headerEnd + 2 * i);
        if (off < content || off >= quint32(usable))
            return false;
        reachesStart = reachesStart || off == content;
        const qint64 extent = cellExtent(h[0], p + off, end, usable);
        if (extent == 0 || off + extent > quint32(usable))
            return false;
    }
    return reachesStart;
}

} // namespace

qint64 PageFile::soundPages(int size, int usable) const
{
    qint64 score = 0;
    const qint64 pages = m_size / size;
    const qint64 every = std::max<qint64>(1, (32 << 20) / size);
    for (qint64 n = 2; n <= pages; ++n) {
        score += soundTreePage(m_data + (n - 1) * size, 0, usable);
        if (n % every == 0)
            release();
    }
    return score;
}

qint64 PageFile::sampledSoundPages(int size, int usable) const
{
    // Windows of 64 KiB, which every page size the format allows divides, spread evenly over
    // the file: the counts of two sizes are of the same bytes. A small file is counted whole.
    constexpr qint64 kWindow = 65536;
    constexpr qint64 kWindows = 256;
    const qint64 windows = m_size / kWindow;
    if (windows <= kWindows)
        return soundPages(size, usable);
    qint64 score = 0;
    for (qint64 w = 0; w < kWindows; ++w) {
        const qint64 start = windows * w / kWindows * kWindow;
        for (qint64 at = std::max<qint64>(start, size); at < start + kWindow; at += size)
            score += soundTreePage(m_data + at, 0, usable);
    }
    return score;
}

int PageFile::probePageSize(qint64 *score) const
{
    // Of the sizes the format allows, the one under which the most pages of the whole file read
    // as sound b-tree pages. A wrong size reads at most every second page of a larger one, and
    // the pages of a smaller one hardly ever (their cells lie beyond it).
    int best = 0;
    qint64 bestScore = 0;
    for (int size = 512; size <= 65536; size *= 2) {
        const qint64 s = soundPages(size, size);
        if (s > bestScore) {
            bestScore = s;
            best = size;
        }
    }
    *score = bestScore;
    return best;
}

int PageFile::probeReserve(int size) const
{
    // The engine puts a page's first cell at the very end of its usable space and moves cells
    // there again whenever it tidies a page: the furthest any cell of the file reaches is where
    // the usable space ends. Only cells whose length does not depend on that space are measured.
    const int safeTable = size - 255 - 35;
    const int safeIndex = (size - 255 - 12) * 32 / 255 - 23;
    qint64 furthest = 0;
    const qint64 pages = m_size / size;
    const qint64 every = std::max<qint64>(1, (32 << 20) / size);
    for (qint64 n = 2; n <= pages; ++n) {
        if (n % every == 0)
            release();
        const uchar *p = m_data + (n - 1) * size;
        if (!soundTreePage(p, 0, size))
            continue;
        const bool interior = p[0] == 0x02 || p[0] == 0x05;
        const quint32 cells = be16(p + 3);
        const uchar *end = p + size;
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 off = be16(p + (interior ? 12 : 8) + 2 * i);
            const uchar *c = p + off + (interior ? 4 : 0);
            qint64 value = 0;
            if (p[0] != 0x05) {
                if (!varint(c, end, value) || value > (p[0] == 0x0d ? safeTable : safeIndex))
                    continue;
            }
            furthest = std::max<qint64>(furthest, off + cellExtent(p[0], p + off, end, size));
        }
    }
    const qint64 reserve = furthest > 0 ? size - furthest : 0;
    return reserve >= 0 && reserve <= 255 && size - reserve >= 480 ? int(reserve) : 0;
}

// Whether the header's fields are those a sound file holds.
bool PageFile::headerConsistent() const
{
    const uchar *h = m_data;
    qint64 size = be16(h + 16);
    if (size == 1)
        size = 65536;
    if (std::memcmp(h, "SQLite format 3\0", 16) != 0 || size < 512 || size > 65536 || (size & (size - 1)) != 0)
        return false;
    if (m_size % size != 0 || h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2)
        return false;
    if (size - h[20] < 480 || h[21] != 64 || h[22] != 32 || h[23] != 32)
        return false;
    const quint32 encoding = be32(h + 56);
    if (encoding < 1 || encoding > 3)
        return false;
    for (int i = 72; i < 92; ++i)
        if (h[i] != 0)
            return false;
    return true;
}

namespace {

const QStringList &schemaTypes()
{
    static const QStringList types{QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("trigger"), QStringLiteral("view")};
    return types;
}

// Whether a row of the schema table reads as one under the encoding: a known kind, a name, and a
// statement (when it has one) that begins as the engine writes it.
bool schemaRowReads(const SalvageRow &r, int encoding)
{
    if (r.values.size() != 5)
        return false;
    for (int i : {0, 1, 4})
        if (r.values.at(i).type != SalvageValue::Text && (i != 4 || r.values.at(i).type != SalvageValue::Null))
            return false;
    if (encoding != 1 && (r.values.at(0).bytes.size() % 2 || r.values.at(1).bytes.size() % 2 || r.values.at(4).bytes.size() % 2))
        return false;
    if (!schemaTypes().contains(textOf(r.values.at(0).bytes, encoding)) || r.values.at(1).bytes.isEmpty())
        return false;
    return r.values.at(4).type == SalvageValue::Null || textOf(r.values.at(4).bytes, encoding).startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive);
}

} // namespace

// The encoding under which the schema's texts read; 0 when no schema can be read.
int PageFile::schemaEncoding() const
{
    QList<SalvageRow> rows;
    if (!schemaRows(rows) || rows.isEmpty())
        return 0;
    int best = 0, bestCount = 0;
    for (int e = 1; e <= 3; ++e) {
        const int count = int(std::count_if(rows.cbegin(), rows.cend(), [&](const SalvageRow &r) { return schemaRowReads(r, e); }));
        if (count > bestCount) {
            best = e;
            bestCount = count;
        }
    }
    return best;
}

// The encoding from the first texts of the rows that can be read; the program's own (UTF-16le)
// when none tells.
int PageFile::votedEncoding() const
{
    int encoding = 2;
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
                if (b[1] == 0 && b[3] == 0 && b[0] != 0)
                    ++votes[2];
                else if (b[0] == 0 && b[2] == 0 && b[1] != 0)
                    ++votes[3];
                else if (!b.contains('\0'))
                    ++votes[1];
            }
    }
    for (int e = 1; e <= 3; ++e)
        if (votes[e] > votes[encoding])
            encoding = e;
    return encoding;
}

// Whether the pages read soundly by the page size, reserved space and encoding in use: page 1
// and the roots the schema names are b-tree pages of their kind, and the schema's texts read.
bool PageFile::readsSoundly() const
{
    if (!soundTreePage(page(1), 100, m_usable))
        return false;
    QList<SalvageRow> rows;
    if (!schemaRows(rows) || rows.isEmpty())
        return false;
    for (const SalvageRow &r : std::as_const(rows)) {
        if (!schemaRowReads(r, m_encoding))
            return false;
        const SalvageValue &root = r.values.at(3);
        if (root.type != SalvageValue::Integer || root.integer <= 0)
            continue;
        const QString type = textOf(r.values.at(0).bytes, m_encoding);
        const uchar *p = page(root.integer);
        if (!p || !soundTreePage(p, 0, m_usable))
            return false;
        const bool tableTree = p[0] == 0x05 || p[0] == 0x0d;
        if (tableTree != (type == QLatin1String("table")))
            return false;
    }
    return true;
}

bool PageFile::open(const QString &path, QString *why)
{
    m_map = std::make_unique<Mapping>();
    // Never waits on a pipe put at the name.
    if (!openRegularFileForReading(m_map->file, path, why)) {
        m_map.reset();
        return false;
    }
    m_bytes.clear();
    const qint64 size = m_map->file.size();
    m_map->data = size >= 512 ? m_map->file.map(0, size) : nullptr;
    if (m_map->data) {
        m_data = m_map->data;
        m_size = size;
    } else {
        // A file that cannot be mapped is read whole.
        m_bytes = m_map->file.readAll();
        m_map.reset();
        m_data = reinterpret_cast<const uchar *>(m_bytes.constData());
        m_size = m_bytes.size();
    }
    return load(why);
}

bool PageFile::read(const QByteArray &bytes, QString *why)
{
    m_map.reset();
    m_bytes = bytes;
    m_data = reinterpret_cast<const uchar *>(m_bytes.constData());
    m_size = m_bytes.size();
    return load(why);
}

bool PageFile::load(QString *why)
{
    m_pageSize = m_usable = 0;
    m_pages = 0;
    m_headerSound = false;
    if (m_size < 512) {
        if (why)
            *why = QStringLiteral("datoteka je prekratka");
        return false;
    }
    const uchar *h = m_data;
    const bool consistent = headerConsistent();
    int headerSize = 0, headerUsable = 0, headerEncoding = 0;
    if (consistent) {
        headerSize = be16(h + 16) == 1 ? 65536 : int(be16(h + 16));
        headerUsable = headerSize - h[20];
        headerEncoding = int(be32(h + 56));
        m_pageSize = headerSize;
        m_usable = headerUsable;
        m_encoding = headerEncoding;
        m_pages = m_size / m_pageSize;
        // Trusted when the pages read soundly by it, and about as many of them as by the best
        // of the sizes: told on a sample of the file, so that a sound header costs no reading of
        // the whole file once for every size.
        if (readsSoundly()) {
            const qint64 own = sampledSoundPages(headerSize, headerUsable);
            qint64 best = 0;
            for (int size = 512; size <= 65536; size *= 2)
                best = std::max(best, sampledSoundPages(size, size));
            if (best > 0 && own * 4 >= best * 3) {
                m_headerSound = true;
                release();
                return true;
            }
        }
    }
    // The header is not trusted: the page size is probed over the whole file.
    qint64 probeScore = 0;
    const int probed = probePageSize(&probeScore);
    if (consistent) {
        m_headerSound = (probed == 0 || soundPages(headerSize, headerUsable) * 4 >= probeScore * 3) && readsSoundly();
        if (m_headerSound || probed == 0) {
            // A header with no page to check it against is taken as it stands.
            m_headerSound = true;
            release();
            return true;
        }
    }
    if (probed == 0) {
        if (why)
            *why = QStringLiteral("v datoteki ni nobene strani, ki bi jo bilo mogoče prebrati");
        return false;
    }
    // The page size, reserved space and encoding, each from the pages themselves.
    m_pageSize = probed;
    m_usable = probed - probeReserve(probed);
    m_pages = m_size / m_pageSize;
    const int fromSchema = schemaEncoding();
    m_encoding = fromSchema ? fromSchema : votedEncoding();
    // A header that says what the pages say is as good as they are (a lost root page, say).
    m_headerSound = consistent && m_pageSize == headerSize && m_usable == headerUsable && m_encoding == headerEncoding;
    release();
    return true;
}

PageFile::Payload PageFile::payload(const uchar *cell, qint64 pageNumber, quint32 cellIndex, int maxLocal, int minLocal, qint64 size,
                                    QByteArray &out, ChainClaims *claims, QSet<qint64> &chainPages) const
{
    const uchar *base = page(pageNumber);
    const qint64 start = cell - base;
    qint64 local = size;
    if (size > maxLocal) {
        const qint64 k = minLocal + (size - minLocal) % (m_usable - 4);
        local = k <= maxLocal ? k : minLocal;
    }
    const bool overflow = local < size;
    if (start + local + (overflow ? 4 : 0) > m_usable)
        return Payload::Unsound;
    out = QByteArray(reinterpret_cast<const char *>(cell), local);
    if (!overflow)
        return Payload::Whole;
    // A size that no chain of this file could hold is read as far as the chain goes, and never
    // reserved ahead.
    qint64 remaining = size - local;
    // The whole size is reserved only once the chain has held for a few pages (most cut chains
    // end at their first page), and never beyond what the file could hold.
    const qint64 whole = std::min<qint64>(size, local + (m_pages - 1) * qint64(m_usable - 4));
    out.reserve(std::min<qint64>(whole, local + 4 * qint64(m_usable - 4)));
    // Every page of a chain lies inside the file, is no b-tree page and is new to this pass
    // (with `claims`) or to the chains of this leaf page; the chain is cut at the first page that
    // is not.
    const quint64 id = (quint64(pageNumber) << 16 | cellIndex) + 1;
    if (claims)
        ++claims->m_chain;
    else
        chainPages.insert(pageNumber);
    qint64 next = be32(cell + local);
    qint64 walked = 0;
    while (remaining > 0) {
        const uchar *o = page(next);
        if (!o || next == 1 || (isTreePage(o[0]) && be32(o) > quint64(m_pages)))
            return Payload::Cut;
        if (claims) {
            quint64 &owner = claims->m_owner[size_t(next)];
            quint32 &stamp = claims->m_stamp[size_t(next)];
            if (stamp == claims->m_chain || (claims->m_replay ? owner != id : owner != 0)) {
                if (stamp != claims->m_chain && owner != 0 && owner != id)
                    ++claims->m_shared;
                return Payload::Cut;
            }
            stamp = claims->m_chain;
            if (!claims->m_replay) {
                owner = id;
                claims->m_journal.push_back(quint32(next));
            }
        } else {
            if (chainPages.contains(next))
                return Payload::Cut;
            chainPages.insert(next);
        }
        const qint64 take = std::min<qint64>(remaining, m_usable - 4);
        if (out.size() + take > out.capacity())
            out.reserve(whole);
        out.append(reinterpret_cast<const char *>(o + 4), take);
        remaining -= take;
        next = be32(o);
        // A long chain's pages are not kept in memory besides its copy.
        if (++walked % 1024 == 0)
            release();
    }
    return Payload::Whole;
}

bool PageFile::decodeRecord(QByteArray &data, QList<SalvageValue> &values, bool partial) const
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
        if (!m || serialLength(type) < 0) {
            if (partial)
                break;
            return false;
        }
        pos += m;
        types << type;
    }
    if (pos != headerSize && !partial)
        return false;
    qint64 body = headerSize;
    values.reserve(types.size());
    for (const qint64 &type : std::as_const(types)) {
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
            qint64 x = (v[0] & 0x80) ? -1 : 0;
            for (qint64 i = 0; i < length; ++i)
                x = qint64((quint64(x) << 8) | v[i]);
            value.type = SalvageValue::Integer;
            value.integer = x;
        } else if (type == 7) {
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | v[i];
            value.type = SalvageValue::Real;
            std::memcpy(&value.real, &bits, 8);
        } else if (type == 8 || type == 9) {
            value.type = SalvageValue::Integer;
            value.integer = type - 8;
        } else {
            value.type = type % 2 ? SalvageValue::Text : SalvageValue::Blob;
            if (length >= 65536 && body + length == data.size() && &type == &types.constLast()) {
                // A large value that ends the record takes the record's bytes over instead of a
                // copy of them.
                data.remove(0, body);
                value.bytes = std::move(data);
                values << value;
                return true;
            }
            value.bytes = QByteArray(reinterpret_cast<const char *>(v), length);
        }
        values << value;
        body += length;
    }
    return partial || body == data.size();
}

bool PageFile::leafRows(qint64 number, QList<SalvageRow> &rows, qint64 *cut, ChainClaims *claims) const
{
    const uchar *pg = page(number);
    if (!pg)
        return false;
    const int h = headerOffset(number);
    if (pg[h] != 0x0d)
        return false;
    const quint32 cells = be16(pg + h + 3);
    quint32 content = be16(pg + h + 5);
    if (content == 0)
        content = 65536;
    const quint32 pointers = h + 8 + 2 * cells;
    if (pointers > quint32(m_usable) || (cells > 0 && (content < pointers || content > quint32(m_usable))))
        return false;
    const int maxLocal = m_usable - 35;
    const int minLocal = (m_usable - 12) * 32 / 255 - 23;
    // The chains this page took stay taken when it turns out unsound: they were read once in
    // this pass, and are not read again.
    const auto unsound = [] { return false; };
    QList<SalvageRow> out;
    out.reserve(cells);
    const uchar *end = pg + m_usable;
    QSet<qint64> chainPages; // without claims: the overflow pages of this page's cells
    qint64 cutHere = 0;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(pg + h + 8 + 2 * i);
        if (off < content || off >= quint32(m_usable))
            return unsound();
        const uchar *c = pg + off;
        qint64 size = 0, rowid = 0;
        const int a = varint(c, end, size);
        const int b = a ? varint(c + a, end, rowid) : 0;
        if (!b || size < 0 || size > (qint64(1) << 31))
            return unsound();
        QByteArray data;
        const Payload read = payload(c + a + b, number, i, maxLocal, minLocal, size, data, claims, chainPages);
        if (read == Payload::Unsound)
            return unsound();
        SalvageRow row;
        row.rowid = rowid;
        row.cut = read == Payload::Cut;
        row.cell = int(i);
        if (!decodeRecord(data, row.values, row.cut))
            return unsound();
        if (row.cut) {
            ++cutHere;
            if (row.values.isEmpty())
                continue;
        }
        out << row;
    }
    rows += out;
    if (cut)
        *cut += cutHere;
    return true;
}

bool PageFile::schemaRows(QList<SalvageRow> &rows) const
{
    // One pass of its own: its chains take each page once.
    ChainClaims claims(m_pages);
    QSet<qint64> seen;
    std::function<bool(qint64, int)> walk = [&](qint64 n, int depth) -> bool {
        const uchar *pg = page(n);
        if (!pg || depth > kMaxDepth || seen.contains(n))
            return false;
        seen.insert(n);
        const int h = headerOffset(n);
        if (pg[h] == 0x0d)
            return leafRows(n, rows, nullptr, &claims);
        if (pg[h] != 0x05)
            return false;
        const quint32 cells = be16(pg + h + 3);
        if (h + 12 + 2 * cells > quint32(m_usable))
            return false;
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 off = be16(pg + h + 12 + 2 * i);
            if (off + 4 > quint32(m_usable) || !walk(be32(pg + off), depth + 1))
                return false;
        }
        return walk(be32(pg + h + 8), depth + 1);
    };
    return walk(1, 0);
}

bool PageFile::readSchema(QList<SchemaEntry> &out) const
{
    QList<SalvageRow> rows;
    if (!schemaRows(rows))
        return false;
    out.clear();
    for (const SalvageRow &r : std::as_const(rows)) {
        if (r.values.size() != 5)
            return false;
        const auto text = [&](int i) {
            const SalvageValue &v = r.values.at(i);
            return v.type == SalvageValue::Text ? textOf(v.bytes, m_encoding) : QString();
        };
        SchemaEntry e{text(0), text(1), text(2), text(4), r.values.at(3).type == SalvageValue::Integer ? r.values.at(3).integer : 0};
        if (e.type.isEmpty() || e.name.isEmpty())
            return false;
        out << e;
    }
    return true;
}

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
    if (!m_headerSound)
        return false;
    qint64 trunk = headerValue(32);
    const qint64 count = headerValue(36);
    QSet<qint64> found;
    while (trunk != 0) {
        const uchar *pg = page(trunk);
        if (!pg || found.contains(trunk))
            return false;
        found.insert(trunk);
        const quint32 leaves = be32(pg + 4);
        if (8 + 4 * qint64(leaves) > m_usable)
            return false;
        for (quint32 i = 0; i < leaves; ++i) {
            const qint64 leaf = be32(pg + 8 + 4 * i);
            if (leaf < 2 || leaf > m_pages + 1000000 || found.contains(leaf))
                return false;
            found.insert(leaf);
        }
        trunk = be32(pg);
    }
    if (found.size() != count)
        return false;
    out.unite(found);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The rows

namespace {

// A fingerprint of a row's values, by which two pages' copies of a key are told apart.
quint64 rowHash(const SalvageRow &r)
{
    quint64 h = 1469598103934665603ull;
    const auto mix = [&](const void *p, qsizetype n) {
        const uchar *b = static_cast<const uchar *>(p);
        for (qsizetype i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    };
    const qint64 count = r.values.size();
    mix(&count, sizeof count);
    for (const SalvageValue &v : r.values) {
        const qint64 type = v.type, size = v.bytes.size();
        mix(&type, sizeof type);
        mix(&v.integer, sizeof v.integer);
        mix(&v.real, sizeof v.real);
        mix(&size, sizeof size);
        mix(v.bytes.constData(), size);
    }
    return h;
}

// Whether the first cell of a table leaf page can be a row of the schema table: five columns,
// three texts, a page number and a statement, as its record's header (on the page itself) says.
bool mayHoldSchemaRows(const uchar *p, int usable)
{
    if (p[0] != 0x0d || be16(p + 3) == 0)
        return false;
    const uchar *end = p + usable;
    const quint32 off = be16(p + 8);
    if (off >= quint32(usable))
        return false;
    const uchar *c = p + off;
    qint64 size = 0, rowid = 0, headerSize = 0;
    const int a = varint(c, end, size);
    const int b = a ? varint(c + a, end, rowid) : 0;
    if (!b)
        return false;
    const uchar *r = c + a + b;
    const int hs = varint(r, end, headerSize);
    // A nine-byte size reads as negative: measured, never added to a pointer first.
    if (!hs || headerSize < hs || headerSize > 50 || headerSize > end - r)
        return false;
    qint64 types[5];
    int pos = hs;
    for (qint64 &t : types) {
        const int m = pos < headerSize ? varint(r + pos, r + headerSize, t) : 0;
        if (!m)
            return false;
        pos += m;
    }
    const auto text = [](qint64 t) { return t >= 13 && t % 2 == 1; };
    return pos == headerSize && text(types[0]) && text(types[1]) && text(types[2]) && (types[3] <= 6 || types[3] == 8 || types[3] == 9)
           && (text(types[4]) || types[4] == 0);
}

} // namespace

DatabaseError salvageCancelled() { return DatabaseError(QStringLiteral("Obnova je prekinjena."), SQLITE_INTERRUPT); }

PageSalvage::PageSalvage(const PageFile &file, const QList<TableShape> &shapes, const QList<SchemaEntry> &schema, const SalvageControl &control)
    : m_file(file), m_control(control), m_claims(file.pageCount()), m_owned(size_t(file.pageCount() + 1), false)
{
    const bool treeKnown = !schema.isEmpty();
    QSet<qint64> free;
    const bool freeKnown = file.freePages(free);
    qint64 ticks = 0;
    const auto progress = [&](qint64 position) {
        // Now and then the pages read so far are let go (the file is never in memory whole),
        // the window is kept alive, and the reading can be stopped.
        if (++ticks % 4 == 0)
            file.release();
        m_percent = std::max(m_percent, int(std::min<qint64>(99, position * 100 / std::max<qint64>(1, file.pageCount()))));
        if (m_control.progress)
            m_control.progress(m_rowsRead, m_percent);
        if (m_control.cancelled && m_control.cancelled())
            throw salvageCancelled();
    };
    m_tick = progress;
    progress(0);

    if (treeKnown) {
        m_shapes = &shapes;
        m_treeOf.assign(size_t(file.pageCount() + 1), 0);
        // The schema's own pages.
        walk(QString(), 1, 0, 0, true, true, 0);
        for (const SchemaEntry &e : schema) {
            if (e.root <= 0)
                continue;
            if (e.type == QLatin1String("table")) {
                const QString t = e.name.toLower();
                m_tables[t];
                m_treeNames << t;
                m_walking = qint32(m_treeNames.size());
                walk(t, e.root, 0, 0, true, true, 0);
                m_walking = 0;
            } else if (e.type == QLatin1String("index")) {
                const qint64 n = markIndex(e.root, 0);
                const QString t = e.table.toLower();
                if (n >= 0)
                    m_indexed.insert(t, std::max(m_indexed.value(t, -1), n));
            }
        }
        m_tables.remove(QString());
        giveUpContested();
        m_shapes = nullptr;
        m_treeOf = {};
    }
    QSet<QString> resolved; // tables whose tree was found through a surviving schema row
    if (!treeKnown) {
        // Rows of the schema table that survive on its other pages name the roots of their
        // trees: those trees are followed as they stand.
        QHash<QString, qint64> roots;
        QSet<QString> doubtful;
        QList<QPair<QString, qint64>> indexRoots;
        const TableShape *schemaShape = nullptr;
        for (const TableShape &sh : shapes)
            if (sh.name.compare(QLatin1String("sqlite_schema"), Qt::CaseInsensitive) == 0)
                schemaShape = &sh;
        {
            // A pass of its own, over the pages that can hold such rows.
            ChainClaims claims(file.pageCount());
            for (qint64 n = 2; schemaShape && n <= file.pageCount(); ++n) {
                if (n % 4096 == 0) {
                    file.release();
                    progress(0);
                }
                if (!mayHoldSchemaRows(file.page(n), file.usableSize()))
                    continue;
                QList<SalvageRow> rows;
                if (!file.leafRows(n, rows, nullptr, &claims) || rows.isEmpty())
                    continue;
                QList<SchemaEntry> entries;
                for (const SalvageRow &r : std::as_const(rows)) {
                    // A schema row counts only whole: a cut one may lack the root or the statement.
                    if (r.cut || !schemaShape->fits(r, file.encoding()))
                        break;
                    SchemaEntry e{textOf(r.values.at(0).bytes, file.encoding()), textOf(r.values.at(1).bytes, file.encoding()),
                                  textOf(r.values.at(2).bytes, file.encoding()), textOf(r.values.at(4).bytes, file.encoding()),
                                  r.values.at(3).type == SalvageValue::Integer ? r.values.at(3).integer : 0};
                    if (!schemaTypes().contains(e.type) || e.name.isEmpty()
                        || !(e.sql.isEmpty() || e.sql.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)))
                        break;
                    entries << e;
                }
                if (entries.size() != rows.size())
                    continue;
                for (const SchemaEntry &e : std::as_const(entries)) {
                    if (e.root <= 0)
                        continue;
                    if (e.type == QLatin1String("table")) {
                        const QString t = e.name.toLower();
                        if (roots.contains(t) && roots.value(t) != e.root)
                            doubtful.insert(t);
                        roots.insert(t, e.root);
                    } else if (e.type == QLatin1String("index")) {
                        indexRoots.append({e.table.toLower(), e.root});
                    }
                }
            }
        }
        for (const TableShape &sh : shapes) {
            const QString t = sh.name.toLower();
            if (!sh.keepRows || !roots.contains(t) || doubtful.contains(t))
                continue;
            // The tree is taken only when every row on it has the table's shape; else its pages
            // and chains are given back.
            Trial trial;
            trial.shape = &sh;
            const qsizetype mark = m_claims.mark();
            m_trial = &trial;
            m_tables[t];
            walk(t, roots.value(t), 0, 0, true, true, 0);
            m_trial = nullptr;
            if (!trial.fits) {
                for (quint32 p : trial.owned)
                    m_owned[p] = false;
                m_claims.undoTo(mark);
                m_tables.remove(t);
                m_damaged.remove(t);
                m_lost.remove(t);
                m_cut.remove(t);
                m_shared.remove(t);
                continue;
            }
            resolved.insert(t);
            m_findings << QStringLiteral("Tabela %1 je najdena po ohranjeni vrstici zgradbe baze.").arg(sh.name);
        }
        for (const auto &[t, root] : std::as_const(indexRoots)) {
            if (!resolved.contains(t))
                continue;
            const qint64 n = markIndex(root, 0);
            if (n >= 0)
                m_indexed.insert(t, std::max(m_indexed.value(t, -1), n));
        }
    }

    // The free-page list counts only where no tree contradicts it.
    const bool freeUsed = freeKnown && std::none_of(free.cbegin(), free.cend(), [&](qint64 p) { return p <= file.pageCount() && m_owned[size_t(p)]; });
    if (freeUsed) {
        for (qint64 p : std::as_const(free))
            if (p <= file.pageCount())
                m_owned[size_t(p)] = true;
    } else {
        m_findings << QStringLiteral("Seznama prostih strani ni mogoče prebrati.");
    }
    if (!treeKnown) {
        for (const TableShape &s : shapes) {
            if (!s.keepRows || resolved.contains(s.name.toLower()))
                continue;
            m_tables[s.name.toLower()];
            m_damaged.insert(s.name.toLower());
            m_lost[s.name.toLower()] << Range{0, 0, true};
        }
    }
    // The keys of the trees, for the tables that pages outside them may still belong to.
    for (auto it = m_tables.begin(); it != m_tables.end(); ++it) {
        if (m_damaged.contains(it.key())) {
            std::sort(it->keys.begin(), it->keys.end());
        } else {
            it->keys.clear();
            it->keys.shrink_to_fit();
        }
    }

    // Rows of pages that no tree reaches, by table and key; a key that two such pages give
    // differently is given to neither.
    struct Found {
        qint64 rowid;
        quint64 hash;
        quint32 page;
        quint32 cell;
        int table;
    };
    std::vector<Found> found;
    QStringList placedIn; // the tables of `found`, by number
    for (qint64 n = 2; n <= file.pageCount(); ++n) {
        if (n % 256 == 0)
            progress(n);
        if (m_owned[size_t(n)] || file.page(n)[0] != 0x0d)
            continue;
        const qint64 shared = m_claims.shared();
        QList<SalvageRow> rows;
        qint64 cut = 0;
        // The chains a page takes stay taken, whether the page is kept or not: no chain is read
        // twice in this pass.
        if (!file.leafRows(n, rows, &cut, &m_claims) || rows.isEmpty())
            continue;
        m_rowsRead += rows.size();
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
        if (m_claims.shared() > shared)
            m_shared[table] += m_claims.shared() - shared;
        qsizetype index = placedIn.indexOf(table);
        if (index < 0) {
            index = placedIn.size();
            placedIn << table;
        }
        for (const SalvageRow &r : std::as_const(rows))
            found.push_back({r.rowid, rowHash(r), quint32(n), quint32(r.cell), int(index)});
    }
    for (auto it = m_cut.cbegin(); it != m_cut.cend(); ++it)
        if (it.value() > 0)
            m_findings << QStringLiteral("Tabela %1: %2 vrstic je prebranih le do mesta, kjer je veriga njihovih prelivnih strani pretrgana.")
                              .arg(it.key())
                              .arg(it.value());
    for (auto it = m_shared.cbegin(); it != m_shared.cend(); ++it)
        if (it.value() > 0)
            m_findings << QStringLiteral("Tabela %1: %2 vrstic si deli prelivne strani z drugo vrstico; prebrane so le do tam.")
                              .arg(it.key())
                              .arg(it.value());
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        if (a.table != b.table)
            return a.table < b.table;
        if (a.rowid != b.rowid)
            return a.rowid < b.rowid;
        return a.page != b.page ? a.page < b.page : a.cell < b.cell;
    });
    QHash<int, qint64> conflicting;
    for (size_t i = 0; i < found.size();) {
        size_t j = i + 1;
        while (j < found.size() && found[j].table == found[i].table && found[j].rowid == found[i].rowid)
            ++j;
        Table &t = m_tables[placedIn.at(found[i].table)];
        const qint64 copies = qint64(j - i);
        if (std::binary_search(t.keys.cbegin(), t.keys.cend(), found[i].rowid)) {
            m_rowsLeftOut += copies;
        } else if (std::all_of(found.cbegin() + qsizetype(i), found.cbegin() + qsizetype(j), [&](const Found &f) { return f.hash == found[i].hash; })) {
            // The same row on more pages: the first is taken.
            t.placed.push_back({found[i].page, found[i].cell});
            m_rowsLeftOut += copies - 1;
        } else {
            ++conflicting[found[i].table];
            m_rowsLeftOut += copies;
        }
        i = j;
    }
    for (auto it = conflicting.cbegin(); it != conflicting.cend(); ++it)
        m_findings << QStringLiteral("Tabela %1: %2 vrstic z istim ključem in različno vsebino je izpuščenih.").arg(placedIn.at(it.key())).arg(it.value());
    for (auto it = m_tables.begin(); it != m_tables.end(); ++it) {
        std::sort(it->placed.begin(), it->placed.end());
        it->keys.clear();
        it->keys.shrink_to_fit();
    }
    m_tick = nullptr;
    // From here on the rows are read again exactly as this pass read them.
    m_claims.setReplay(true);
    file.release();
}

bool PageSalvage::readRows(const QString &table, const std::function<bool(const QList<SalvageRow> &)> &sink)
{
    const auto it = m_tables.constFind(table.toLower());
    if (it == m_tables.cend())
        return true;
    qint64 pages = 0;
    const auto released = [&] {
        if (++pages % 512 == 0)
            m_file.release();
    };
    for (quint32 n : it->leaves) {
        QList<SalvageRow> rows;
        m_file.leafRows(n, rows, nullptr, &m_claims);
        released();
        if (!rows.isEmpty() && !sink(rows))
            return false;
    }
    for (size_t i = 0; i < it->placed.size();) {
        size_t j = i;
        while (j < it->placed.size() && it->placed[j].page == it->placed[i].page)
            ++j;
        QList<SalvageRow> rows, kept;
        m_file.leafRows(it->placed[i].page, rows, nullptr, &m_claims);
        released();
        for (const SalvageRow &r : std::as_const(rows))
            if (std::binary_search(it->placed.cbegin() + qsizetype(i), it->placed.cbegin() + qsizetype(j), Placed{it->placed[i].page, quint32(r.cell)}))
                kept << r;
        i = j;
        if (!kept.isEmpty() && !sink(kept))
            return false;
    }
    m_file.release();
    return true;
}

QList<SalvageRow> PageSalvage::rowsOf(const QString &table)
{
    QList<SalvageRow> out;
    readRows(table, [&](const QList<SalvageRow> &rows) {
        out += rows;
        return true;
    });
    return out;
}

qint64 PageSalvage::rowCount(const QString &table) const
{
    const auto it = m_tables.constFind(table.toLower());
    return it == m_tables.cend() ? 0 : it->treeRows + qint64(it->placed.size());
}

// Whether the rows of a leaf the table's tree reaches are not the table's but another's: they do
// not have its shape and they have another table's.
bool PageSalvage::ofAnotherShape(const QString &table, const QList<SalvageRow> &rows) const
{
    if (!m_shapes || rows.isEmpty())
        return false;
    const auto fitsAll = [&](const TableShape &s) {
        return std::all_of(rows.cbegin(), rows.cend(), [&](const SalvageRow &r) { return s.fits(r, m_file.encoding()); });
    };
    const auto own = std::find_if(m_shapes->cbegin(), m_shapes->cend(), [&](const TableShape &s) { return s.name.compare(table, Qt::CaseInsensitive) == 0; });
    if (own == m_shapes->cend() || fitsAll(*own))
        return false;
    return std::any_of(m_shapes->cbegin(), m_shapes->cend(), [&](const TableShape &s) { return &s != &*own && fitsAll(s); });
}

// A leaf that two tables' trees reach is neither's: the first tree gives it back, its rows are
// left out and counted, and both tables are damaged.
void PageSalvage::giveUpContested()
{
    for (quint32 n : std::as_const(m_contested)) {
        const qint32 owner = m_treeOf[n];
        if (owner <= 0)
            continue;
        const QString table = m_treeNames.at(owner - 1);
        Table &t = m_tables[table];
        const auto leaf = std::find(t.leaves.begin(), t.leaves.end(), n);
        if (leaf == t.leaves.end())
            continue;
        t.leaves.erase(leaf);
        QList<SalvageRow> rows;
        m_file.leafRows(n, rows);
        t.treeRows -= rows.size();
        QSet<qint64> gone;
        for (const SalvageRow &r : std::as_const(rows))
            gone.insert(r.rowid);
        t.keys.erase(std::remove_if(t.keys.begin(), t.keys.end(), [&](qint64 k) { return gone.contains(k); }), t.keys.end());
        m_damaged.insert(table);
        ++m_pagesLeftOut;
        m_rowsLeftOut += rows.size();
        m_findings << QStringLiteral("Stran %1 z %2 vrsticami je izpuščena: dosežejo jo drevesa dveh tabel.").arg(n).arg(rows.size());
    }
    m_contested.clear();
}

void PageSalvage::own(qint64 page)
{
    m_owned[size_t(page)] = true;
    if (m_walking > 0)
        m_treeOf[size_t(page)] = m_walking;
    if (m_trial)
        m_trial->owned.push_back(quint32(page));
}

void PageSalvage::walk(const QString &table, qint64 n, qint64 low, qint64 high, bool lowOpen, bool highOpen, int depth)
{
    if (m_trial && !m_trial->fits)
        return;
    const auto lost = [&] {
        if (table.isEmpty())
            return;
        m_damaged.insert(table);
        m_lost[table] << Range{lowOpen ? std::numeric_limits<qint64>::min() : low, highOpen ? std::numeric_limits<qint64>::max() : high,
                               lowOpen && highOpen};
    };
    const uchar *pg = m_file.page(n);
    const int h = PageFile::headerOffset(n);
    if (pg && m_walking > 0 && m_owned[size_t(n)] && m_treeOf[size_t(n)] > 0 && m_treeOf[size_t(n)] != m_walking) {
        // Another table's tree holds the page. A leaf of that table's shape is left to it; one
        // that could be either's is neither's.
        ++m_crossed[table];
        QList<SalvageRow> rows;
        if (pg[h] == 0x0d && m_file.leafRows(n, rows) && !ofAnotherShape(table, rows)) {
            ++m_crossed[m_treeNames.at(m_treeOf[size_t(n)] - 1)];
            m_contested.insert(quint32(n));
        }
    }
    if (!pg || depth > kMaxDepth || m_owned[size_t(n)]) {
        lost();
        return;
    }
    const int usable = m_file.usableSize();
    if (pg[h] == 0x0d) {
        QList<SalvageRow> rows;
        qint64 cut = 0;
        const qint64 shared = m_claims.shared();
        const qsizetype mark = m_claims.mark();
        if (!m_file.leafRows(n, rows, &cut, &m_claims)) {
            lost();
            return;
        }
        if (m_walking > 0 && ofAnotherShape(table, rows)) {
            // Another table's leaf: left to that table's tree, or to the pages no tree reaches.
            m_claims.undoTo(mark);
            m_claims.m_shared = shared;
            ++m_crossed[table];
            lost();
            return;
        }
        own(n);
        m_rowsRead += rows.size();
        if (++m_pagesRead % 64 == 0 && m_tick)
            m_tick(m_pagesRead);
        if (table.isEmpty())
            return;
        Table &t = m_tables[table];
        t.leaves.push_back(quint32(n));
        t.treeRows += rows.size();
        for (const SalvageRow &r : std::as_const(rows)) {
            t.keys.push_back(r.rowid);
            if (m_trial && m_trial->fits && !m_trial->shape->fits(r, m_file.encoding()))
                m_trial->fits = false;
        }
        if (cut > 0) {
            m_cut[table] += cut;
            m_damaged.insert(table);
        }
        if (m_claims.shared() > shared)
            m_shared[table] += m_claims.shared() - shared;
        return;
    }
    const quint32 cells = be16(pg + h + 3);
    if (pg[h] != 0x05 || h + 12 + 2 * cells > quint32(usable)) {
        lost();
        return;
    }
    own(n);
    qint64 previous = low;
    bool previousOpen = lowOpen;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(pg + h + 12 + 2 * i);
        qint64 key = 0;
        if (off + 5 > quint32(usable) || !varint(pg + off + 4, pg + usable, key)) {
            // The keys are lost from here on: so is the range they bounded.
            if (!table.isEmpty()) {
                m_damaged.insert(table);
                m_lost[table] << Range{previousOpen ? std::numeric_limits<qint64>::min() : previous,
                                       highOpen ? std::numeric_limits<qint64>::max() : high, false};
            }
            return;
        }
        walk(table, be32(pg + off), previous, key, previousOpen, false, depth + 1);
        previous = key;
        previousOpen = false;
    }
    walk(table, be32(pg + h + 8), previous, high, previousOpen, highOpen, depth + 1);
}

qint64 PageSalvage::markIndex(qint64 n, int depth)
{
    const uchar *pg = m_file.page(n);
    if (!pg || depth > kMaxDepth || m_owned[size_t(n)])
        return -1;
    const int h = PageFile::headerOffset(n);
    if (pg[h] != 0x02 && pg[h] != 0x0a)
        return -1;
    own(n);
    if (++m_pagesRead % 64 == 0 && m_tick)
        m_tick(m_pagesRead);
    const int usable = m_file.usableSize();
    const quint32 cells = be16(pg + h + 3);
    if (pg[h] == 0x0a)
        return h + 8 + 2 * cells <= quint32(usable) ? qint64(cells) : -1;
    if (h + 12 + 2 * cells > quint32(usable))
        return -1;
    qint64 total = cells;
    bool whole = true;
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 off = be16(pg + h + 12 + 2 * i);
        const qint64 below = off + 4 <= quint32(usable) ? markIndex(be32(pg + off), depth + 1) : -1;
        whole = whole && below >= 0;
        total += std::max<qint64>(0, below);
    }
    const qint64 right = markIndex(be32(pg + h + 8), depth + 1);
    return whole && right >= 0 ? total + right : -1;
}

bool PageSalvage::inLostRange(const QString &table, qint64 rowid) const
{
    for (const Range &r : m_lost.value(table))
        if (r.unbounded || ((r.low == std::numeric_limits<qint64>::min() || rowid > r.low) && rowid <= r.high))
            return true;
    return false;
}

} // namespace kqz
