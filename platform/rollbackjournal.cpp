#include "rollbackjournal.h"

#include "durablefile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace kqz {

namespace {

const uchar kMark[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr int kHeaderBytes = 28;

quint32 be32(const QByteArray &b, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

bool markAt(const QByteArray &b, qint64 at) { return at + kHeaderBytes <= b.size() && std::memcmp(b.constData() + at, kMark, sizeof kMark) == 0; }

bool powerOfTwo(quint32 v, quint32 low, quint32 high) { return v >= low && v <= high && (v & (v - 1)) == 0; }

} // namespace

RollbackJournal RollbackJournal::read(const QByteArray &bytes, int pageSize)
{
    RollbackJournal j;
    if (!markAt(bytes, 0))
        return j;
    j.hot = true;
    j.pageSize = int(be32(bytes, 24));
    j.pagesBefore = be32(bytes, 16);
    // The sector size of the first header places every segment.
    const quint32 sector = be32(bytes, 20);
    if (!powerOfTwo(sector, 32, 65536) || !powerOfTwo(quint32(pageSize), 512, 65536))
        return j;
    const qint64 record = 4 + qint64(pageSize) + 4;
    qint64 at = 0;
    while (markAt(bytes, at)) {
        j.headers << at;
        const quint32 seed = be32(bytes, at + 12);
        qint64 count = be32(bytes, at + 8);
        qint64 next = at + sector;
        if (count == 0xffffffff)
            count = std::max<qint64>(0, (bytes.size() - next) / record);
        for (qint64 i = 0; i < count; ++i) {
            if (next + record > bytes.size())
                return j;
            const quint32 page = be32(bytes, next);
            if (page == 0)
                return j;
            const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + next + 4;
            quint32 sum = seed;
            for (int k = pageSize - 200; k > 0; k -= 200)
                sum += data[k];
            if (sum != be32(bytes, next + 4 + pageSize))
                return j;
            j.pages << page;
            next += record;
        }
        // The next segment's header begins at the next sector.
        at = next == at + sector ? next : ((next - 1) / sector + 1) * sector;
    }
    j.whole = true;
    return j;
}

bool RollbackJournal::setPageSize(const QString &path, int pageSize)
{
    // Only a journal that is there is mended (the open below would make a missing one), never
    // through a link at its name, and a FIFO or a device there is refused, never waited on.
    if (isLink(path) || !isRegularFile(path))
        return false;
    QFile f(path);
    if (!openOwnFile(f, QIODevice::ReadWrite))
        return false;
    QList<qint64> headers;
    {
        const uchar *mapped = f.map(0, f.size());
        if (!mapped)
            return false;
        // The journal may be as large as the file: it is read where it lies.
        headers = read(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), f.size()), pageSize).headers;
        f.unmap(const_cast<uchar *>(mapped));
    }
    const char field[4] = {char(quint32(pageSize) >> 24), char(quint32(pageSize) >> 16), char(quint32(pageSize) >> 8), char(pageSize)};
    for (const qint64 at : std::as_const(headers))
        if (!f.seek(at + 24) || f.write(field, 4) != 4)
            return false;
    return f.flush();
}

} // namespace kqz
