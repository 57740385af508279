#include "ziparchive.h"

#include "durablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <limits>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <zip.h>

namespace kqz {

namespace {
// The reason in the user's words: the system's failure when there is one (a full disk), else
// what libzip says went wrong, never its English text.
QString zipErrorText(zip_error_t *error)
{
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        return fileErrorText(zip_error_code_system(error));
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_MEMORY:
        return QStringLiteral("Ni dovolj pomnilnika.");
    case ZIP_ER_EXISTS:
        return QStringLiteral("Arhiv že obstaja.");
    case ZIP_ER_NOENT:
        return QStringLiteral("Datoteka ali mapa ne obstaja.");
    case ZIP_ER_RDONLY:
        return QStringLiteral("Disk je zaščiten pred pisanjem.");
    default:
        return QStringLiteral("Napaka pri pakiranju v arhiv zip (%1).").arg(zip_error_code_zip(error));
    }
}
} // namespace

ZipResult zipSingleFile(const QString &file, const QString &archive)
{
    ZipResult result;
    // Never add to an archive of an earlier delivery.
    if (QFileInfo::exists(archive) && !QFile::remove(archive)) {
        result.error = QStringLiteral("Arhiva %1 ni mogoče zbrisati.").arg(archive);
        return result;
    }
    // The delivery file is opened once, and what was opened is what is packed: its writer has
    // just put it there and replaced any link at its name, so a link, a FIFO or a device there
    // now is not the file that was written. It is refused, never followed or waited on.
    const QFileInfo source(file);
    QFile opened(file);
    QString why;
    if (!openOwnFileForReading(opened, &why)) {
        if (!source.exists() && !source.isSymLink())
            result.error = QStringLiteral("Datoteke %1 ni.").arg(file);
        else
            result.error = QStringLiteral("Datoteke %1 ni mogoče prebrati: %2").arg(file, why);
        return result;
    }

    // The archive is made in memory and written as a file of its owner's alone (it holds what
    // the delivery file holds): libzip would give a file of its own the rights of the umask.
    zip_error_t error;
    zip_error_init(&error);
    auto failed = [&](zip_error_t *e) {
        result.error = zipErrorText(e);
        return result;
    };
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        failed(&error);
        zip_error_fini(&error);
        return result;
    }
    zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!za) {
        failed(&error);
        zip_error_fini(&error);
        zip_source_free(buffer);
        return result;
    }
    zip_error_fini(&error);
    // The buffer outlives the archive, which hands its bytes over to it when closed.
    zip_source_keep(buffer);
    const auto releaseBuffer = qScopeGuard([buffer] { zip_source_free(buffer); });
    auto fail = [&](zip_error_t *e) {
        failed(e);
        zip_discard(za);
        return result;
    };

    zip_source_t *src = nullptr;
#ifdef Q_OS_UNIX
    // libzip reads the open file itself (its own descriptor for the same open file), taking its
    // time and rights from it as it would from the name.
    const int fd = ::dup(opened.handle());
    FILE *stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!stream) {
        if (fd >= 0)
            ::close(fd);
        result.error = QStringLiteral("Datoteke %1 ni mogoče prebrati: %2").arg(file, fileErrorText(errno));
        zip_discard(za);
        return result;
    }
    src = zip_source_filep(za, stream, 0, -1);
    if (!src)
        std::fclose(stream);
#else
    // The bytes of the open file, with its time of change.
    const QByteArray content = opened.readAll();
    if (opened.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("Datoteke %1 ni mogoče prebrati: %2").arg(file, fileErrorText(opened));
        zip_discard(za);
        return result;
    }
    src = zip_source_buffer(za, content.constData(), zip_uint64_t(content.size()), 0);
#endif
    if (!src)
        return fail(zip_get_error(za));
    const QByteArray name = source.fileName().toUtf8();
    const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        return fail(zip_get_error(za));
    }
#ifndef Q_OS_UNIX
    zip_file_set_mtime(za, zip_uint64_t(index), time_t(opened.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch()), 0);
#endif
    if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0)
        return fail(zip_get_error(za));
    if (zip_close(za) < 0)
        return fail(zip_get_error(za));

    // The archive's bytes, as zip_close left them in the buffer.
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(std::numeric_limits<qsizetype>::max() / 2)
        || zip_source_open(buffer) < 0)
        return failed(zip_source_error(buffer));
    bytes.resize(qsizetype(st.size));
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), st.size);
    zip_source_close(buffer);
    if (read < 0 || zip_uint64_t(read) != st.size)
        return failed(zip_source_error(buffer));

    if (!writePrivateFileWhole(archive, bytes, &why)) {
        result.error = why;
        return result;
    }
    result.size = bytes.size();
    result.ok = true;
    return result;
}

} // namespace kqz
