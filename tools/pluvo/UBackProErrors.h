#pragma once
// The archive engine's error kinds. Every failure inside a backup or restore is one of these;
// the engine catches them at the end of the operation and turns them into its result code.

#include "errors.h"

namespace kqz {

// The answer of an engine event: go on (retry or ignore) or stop.
enum TReaction { AW_RETRY, AW_IGNORE, AW_ABORT };

class EUB_Error : public Error {
public:
    EUB_Error(int code, QString message, QString className)
        : Error(std::move(message), std::move(className)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

#define KQZ_UB_ERROR(Name, Code)                                                                   \
    class Name : public EUB_Error {                                                                \
    public:                                                                                        \
        explicit Name(QString message) : EUB_Error(Code, std::move(message), QStringLiteral(#Name)) {} \
    };

KQZ_UB_ERROR(EUB_ParameterError, 1)
KQZ_UB_ERROR(EUB_DiskFullError, 2)
KQZ_UB_ERROR(EUB_ZipError, 3)
KQZ_UB_ERROR(EUB_FileOpenError, 4)
KQZ_UB_ERROR(EUB_FileReadError, 5)
KQZ_UB_ERROR(EUB_BackupWriteError, 6)
KQZ_UB_ERROR(EUB_CreateStreamError, 7)
KQZ_UB_ERROR(EUB_NoProperBackup, 8)
KQZ_UB_ERROR(EUB_BackupReadError, 9)
KQZ_UB_ERROR(EUB_TapeError, 10)
KQZ_UB_ERROR(EUB_FileWriteError, 11)
KQZ_UB_ERROR(EUB_UserAbortion, 12)
KQZ_UB_ERROR(EUB_WrongMedium, 13)
KQZ_UB_ERROR(EUB_WrongPassword, 14)
KQZ_UB_ERROR(EUB_FTPError, 15)
KQZ_UB_ERROR(EUB_VerificationFailed, 98)
// The archive was written, but files the archive cannot hold were left out of it.
KQZ_UB_ERROR(EUB_IncompleteBackup, 16)
// A restored file whose checksum differs; handled per file. A damaged file is a damaged archive.
KQZ_UB_ERROR(EUB_CRCError, 9)
// A file of the archive that belongs to a directory the restore may not write to; handled per
// file, as an archive read error.
KQZ_UB_ERROR(EUB_OutsideRestoreRoots, 9)

// A restored file whose name, or a folder on the way to it, is a link: the file is not written
// through it. Handled per file, as a failed write.
class EUB_LinkInTheWay : public EUB_Error {
public:
    explicit EUB_LinkInTheWay(QString link)
        : EUB_Error(11, QStringLiteral("Link in the way of ") + link, QStringLiteral("EUB_LinkInTheWay")), m_link(std::move(link)) {}
    const QString &link() const noexcept { return m_link; }

private:
    QString m_link;
};

#undef KQZ_UB_ERROR

} // namespace kqz
