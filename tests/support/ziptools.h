#pragma once
// Reading zip archives back in tests, and making a file whose archive has an exact size.

#include "ziparchive.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <zip.h>

namespace kqz::test {

struct ZipEntry {
    QString name;
    QByteArray data;
    int method = -1;   // ZIP_CM_DEFLATE, ZIP_CM_STORE, ...
};

// Every entry of the archive; empty when it cannot be read.
inline QList<ZipEntry> zipEntries(const QString &archive)
{
    QList<ZipEntry> out;
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            continue;
        ZipEntry e;
        e.name = QString::fromUtf8(st.name);
        e.method = st.comp_method;
        if (zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
            e.data.resize(qsizetype(st.size));
            const zip_int64_t got = zip_fread(f, e.data.data(), st.size);
            e.data.resize(got < 0 ? 0 : qsizetype(got));
            zip_fclose(f);
        }
        out << e;
    }
    zip_discard(za);
    return out;
}

// Writes `file` with incompressible bytes so that its archive is exactly `archiveSize` bytes;
// false when no length gives that size.
inline bool makeFileForArchiveSize(const QString &file, const QString &archive, qint64 archiveSize)
{
    QRandomGenerator random(20131231);
    QByteArray pool(qsizetype(archiveSize + 4096), Qt::Uninitialized);
    for (qsizetype i = 0; i < pool.size(); ++i)
        pool[i] = char(random.bounded(256));
    qint64 length = archiveSize - 200;
    for (int attempt = 0; attempt < 40; ++attempt) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(pool.left(qsizetype(length)));
        f.close();
        const ZipResult r = zipSingleFile(file, archive);
        if (!r.ok)
            return false;
        if (r.size == archiveSize)
            return true;
        length += (archiveSize - r.size) > 0 ? std::max<qint64>(1, (archiveSize - r.size) / 2) : std::min<qint64>(-1, (archiveSize - r.size) / 2);
    }
    return false;
}

} // namespace kqz::test
