#include "ziparchive.h"

#include "durablefile.h"

#include <QFile>
#include <QFileInfo>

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
    const QFileInfo source(file);
    if (!source.isFile()) {
        result.error = QStringLiteral("Datoteke %1 ni.").arg(file);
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
        result.error = QStringLiteral("Arhiva %1 ni.").arg(archive);
    return result;
}

} // namespace kqz
