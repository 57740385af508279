#include "ziparchive.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace kqz {

namespace {
QString zipErrorText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}
} // namespace

ZipResult zipSingleFile(const QString &file, const QString &archive)
{
    ZipResult result;
    // Never add to an archive of an earlier delivery.
    if (QFileInfo::exists(archive) && !QFile::remove(archive)) {
        result.error = QStringLiteral("cannot remove %1").arg(archive);
        return result;
    }
    const QFileInfo source(file);
    if (!source.isFile()) {
        result.error = QStringLiteral("no file %1").arg(file);
        return result;
    }

    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        result.error = zipErrorText(&error);
        zip_error_fini(&error);
        return result;
    }
    auto fail = [&](zip_error_t *error) {
        result.error = zipErrorText(error);
        zip_discard(za);
        QFile::remove(archive);
        return result;
    };

    zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
    if (!src)
        return fail(zip_get_error(za));
    const QByteArray name = source.fileName().toUtf8();
    const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        return fail(zip_get_error(za));
    }
    if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0)
        return fail(zip_get_error(za));
    if (zip_close(za) < 0)
        return fail(zip_get_error(za));

    result.size = QFileInfo(archive).size();
    result.ok = result.size >= 0;
    if (!result.ok)
        result.error = QStringLiteral("no archive %1").arg(archive);
    return result;
}

} // namespace kqz
