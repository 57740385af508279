/*
 * Backs up files into one archive and restores them from it. Backup scans the include lines into a
 * list of entries, removes those the exclude lines match, and leaves out with a warning any file
 * the archive cannot hold. It then writes a header, the entry count, the whole entry list, and
 * each file's data as blocks, each one optionally deflated and enciphered, ended by an all-zero
 * block header. Restore reads the header and list, picks entries by the include lines, and reads
 * every entry's blocks through to its end block, so that the next entry can be found. Chosen files
 * are written beside their target and renamed into place only after the length and CRC check. Both
 * operations share the stream, the zlib state, the log and the statistics, guarded by m_running;
 * finish() releases them and turns the outcome into a result code.
 */
#include "UBackPro.h"
#include "durablefile.h"

#include "codepage.h"
#include "connection.h"
#include "databasefiles.h"
#include "datadirectory.h"
#include "dialogs.h"
#include "fileattributes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <zlib.h>

namespace kqz {

namespace {

// Messages of the EUB_UserAbortion thrown when a scan or disk-change callback answers AW_ABORT.
const QString kFileScanAbort = QStringLiteral("Terminated by user during file scan");
const QString kDiskChangeAbort = QStringLiteral("Terminated by user during disk change");

// Both separators count, so archive paths written with backslashes split the same way as local
// ones.
bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Directory part (with its trailing separator) and name of a path or line.
std::pair<QString, QString> splitPath(const QString &path)
{
    qsizetype i = path.size() - 1;
    while (i >= 0 && !isSeparator(path[i]))
        --i;
    return {path.left(i + 1), path.mid(i + 1)};
}

QString withSeparator(const QString &dir)
{
    // An empty directory stays empty, so that a name appended to it stays relative; a directory
    // already ending in either separator is not given a second one.
    if (dir.isEmpty() || isSeparator(dir.back()))
        return dir;
    return dir + QDir::separator();
}

// The mask of a directory listing: "*" and "?" as wildcards, case-insensitive; "*.*" is every name.
bool maskMatches(const QString &mask, const QString &name)
{
    // These two masks take every name without walking the characters.
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    // star holds the mask position of the last "*", and mark the name position it has absorbed up
    // to. On a mismatch the star absorbs one more character and matching resumes after it. Tracing
    // mask "a*c" against "abcc": the first "c" matches, the mask ends with one name character
    // left, the star takes that "c" too, and the last "c" matches, so the result is true.
    qsizetype m = 0, n = 0, star = -1, mark = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            star = m++;
            mark = n;
        } else if (star >= 0) {
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

// The "/S" switch of a line: only where nothing but blanks or the end follow it, since "/" is
// also the separator of the paths on this platform.
qsizetype switchPosition(const QString &line)
{
    // i + 1 < size keeps line[i + 1] in range. In "/data/S1 /S" the "/S" of "/S1" is passed over
    // because "1" follows it, and 9 is returned.
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == QLatin1Char('/') && line[i + 1].toUpper() == QLatin1Char('S')
            && (i + 2 == line.size() || line[i + 2] == QLatin1Char(' ')))
            return i;
    }
    return -1;
}

// Day.month.year with hours unpadded, as used in every log line with a time.
QString dateTimeText(const QDateTime &t) { return t.toString(QStringLiteral("d.M.yyyy H:mm:ss")); }

// Format of the disk prompt: %d takes the disk number, %s the destination, %% a percent sign.
QString formatPrompt(const QString &format, int disk, const QString &destination)
{
    // A "%" followed by any other character, or a "%" at the very end, is copied unchanged. For
    // example "Insert disk %d in %s" with 2 and "/mnt" gives "Insert disk 2 in /mnt".
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar c = format[i + 1];
            if (c == QLatin1Char('d')) {
                out += QString::number(disk);
                ++i;
                continue;
            }
            if (c == QLatin1Char('s')) {
                out += destination;
                ++i;
                continue;
            }
            if (c == QLatin1Char('%')) {
                out += c;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// A name as the user can read it: its text, with each byte that is no part of UTF-8 text
// written as \xFF.
QString readableName(const std::string &raw)
{
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4, and any other byte is 0 and is written escaped.
    QString out;
    size_t i = 0;
    while (i < raw.size()) {
        const auto c = quint8(raw[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length > 0 && i + length <= raw.size()) {
            const QString piece = QString::fromUtf8(raw.data() + i, qsizetype(length));
            // A piece is kept only if it decodes without a replacement character and encodes back
            // to the same bytes in the file-name encoding. So the bytes 'a', 0xFF, 'b' come out as
            // "a\xFFb".
            if (!piece.contains(QChar::ReplacementCharacter) && QFile::encodeName(piece) == QByteArray(raw.data() + i, qsizetype(length))) {
                out += piece;
                i += length;
                continue;
            }
        }
        // Two upper-case hex digits per escaped byte.
        out += QStringLiteral("\\x") + QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        ++i;
    }
    return out;
}

// The explanation logged after "left out:" by leaveOut.
QString leftOutText(TLeftOutReason reason)
{
    switch (reason) {
    case LO_PathTooLong: return QStringLiteral("path longer than 128 characters");
    case LO_Characters: return QStringLiteral("path with characters the archive cannot hold");
    case LO_NotText: return QStringLiteral("name that is not text");
    case LO_TooLarge: return QStringLiteral("file larger than 2 GB");
    case LO_NotAFile: return QStringLiteral("not a file");
    }
    return QString();
}

// Rounded percentage. A total of zero or less gives 100, so an empty job reads as done; for
// example part 1 of total 3 gives 33.
int percentOf(qint64 part, qint64 total) { return total > 0 ? int(std::llround(double(part) * 100.0 / double(total))) : 100; }

} // namespace

// The zlib stream is allocated once and initialised per operation. The gather buffer collects
// restored bytes before they are written.
TUBackPro::TUBackPro() : m_zip(std::make_unique<z_stream_s>()), m_gather(std::make_unique<char[]>(kGatherSize)) {}

// zlib state exists only while m_zipReady is set; m_inflating says which end call matches the init
// that created it.
TUBackPro::~TUBackPro()
{
    if (m_zipReady)
        m_inflating ? inflateEnd(m_zip.get()) : deflateEnd(m_zip.get());
}

// Code 0 is success and has no text; finish() logs these texts after its prefix. Any unlisted code
// is named by number.
QString TUBackPro::ErrorText(int code)
{
    switch (code) {
    case 0: return QString();
    case 1: return QStringLiteral("Error due to illegal values of parameters");
    case 2: return QStringLiteral("Error due to a full disk");
    case 3: return QStringLiteral("Internal error compressing the data");
    case 4: return QStringLiteral("Error due to a file which was held open by another process");
    case 5: return QStringLiteral("Error during read of a file");
    case 6: return QStringLiteral("Error during writing data to the backup archive");
    case 7: return QStringLiteral("Error creating the backup archive");
    case 8: return QStringLiteral("Error because backup archive contained no valid header and is probably no or a damaged archive");
    case 9: return QStringLiteral("Error during read of a backup archive");
    case 10: return QStringLiteral("Error using the tape device");
    case 11: return QStringLiteral("Error during creation of a temporary file");
    case 12: return QStringLiteral("Abortion by the calling application / user");
    case 13: return QStringLiteral("Failed to detect first medium");
    case 14: return QStringLiteral("Password provided incorrect or too short");
    case 15: return QStringLiteral("Error during FTP communication occured");
    case 16: return QStringLiteral("Backup incomplete: files were left out of the archive");
    case 98: return QStringLiteral("Error during verification of files");
    case 99: return QStringLiteral("Other error with no specific reason");
    default: return QStringLiteral("Other error (Error code ") + QString::number(code) + QStringLiteral(")");
    }
}

// Width 6 in each range. For example 1536 gives "  1536", 3000 gives "   2.9k" (3000 / 1024), and
// 5242880 gives "   5.0M"; 2097151 is the largest value still written in k.
QString TUBackPro::SizeText(qint64 bytes)
{
    if (bytes < 2048)
        return QString::asprintf("%6.0f", double(bytes));
    if (bytes <= 2097151)
        return QString::asprintf("%6.1f", double(bytes) / 1024.0) + QLatin1Char('k');
    return QString::asprintf("%6.1f", double(bytes) / 1048576.0) + QLatin1Char('M');
}

// Only the name part of the path is walked against the line's pattern. The directory part is then
// compared as a whole, or found anywhere inside the path's directory when subDirs is set.
bool TUBackPro::Matches(const QString &line, const QString &path, bool subDirs)
{
    const auto [lineDir, pattern] = splitPath(line);
    const auto [pathDir, name] = splitPath(path);
    // Left to right; a "*" is left behind when the name's next character is the one after it.
    qsizetype p = 0, n = 0;
    bool matched = false;
    while (p < pattern.size() && n < name.size()) {
        const QChar pc = pattern[p].toCaseFolded();
        if (pc == QLatin1Char('?')) {
            ++p;
            ++n;
        } else if (pc != QLatin1Char('*')) {
            if (pc != name[n].toCaseFolded())
                return false;
            ++p;
            ++n;
        } else {
            // A star that is the pattern's last character, or one reached at the name's last
            // character, ends the walk as a match.
            if (p == pattern.size() - 1 || n == name.size() - 1) {
                matched = true;
                break;
            }
            // The star is passed over only when the next name character is the one after it;
            // otherwise it absorbs this character.
            if (name[n + 1].toCaseFolded() == pattern[p + 1].toCaseFolded())
                ++p;
            ++n;
        }
    }
    // A pattern not walked to its end, with no star having ended it, fails.
    if (!matched && p < pattern.size())
        return false;
    // A line with no directory part matches the name in any directory.
    if (lineDir.isEmpty())
        return true;
    // Case-insensitive substring test: line directory "/docs/" matches "/home/u/docs/" and every
    // directory below it.
    if (subDirs)
        return pathDir.contains(lineDir, Qt::CaseInsensitive);
    return pathDir.compare(lineDir, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------------------------
// Services of the operations

bool TUBackPro::streamSpanDisks() const { return SpanDisks && !BackupToTape && !BackupToFTP; }

// Total written over all volumes, as shown in the statistics and the summary.
void TUBackPro::streamBytesWritten(qint64 count) { m_stat.BytesWritten += count; }

// Only counted during restore; during backup, BackupFile adds each file's size itself when its
// data is done.
void TUBackPro::streamBytesRead(qint64 count)
{
    if (!m_writing)
        m_stat.BytesRead += count;
}

// m_pendingVerified holds, in archive order, the stream position after each file's end block. With
// (1000, a) and (2500, b) pending, a count reaching 1200 logs a only, and b waits until 2500.
void TUBackPro::streamBytesVerified(qint64 count)
{
    m_verified += count;
    m_stat.BytesVerified = m_verified;
    while (!m_pendingVerified.empty() && m_pendingVerified.front().first <= m_verified) {
        log(QStringLiteral("File ") + m_pendingVerified.front().second + QStringLiteral(" backed up and verified successfully"));
        m_pendingVerified.pop_front();
    }
}

// Events are pumped only when RunInBackground is set and an application object exists.
void TUBackPro::processMessages() const
{
    if (RunInBackground && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// A callback's answer decides; its default AW_IGNORE means go on. Without one, the first of
// Messages is the prompt format, and only the Abort button gives AW_ABORT.
TReaction TUBackPro::AskForDisk(int diskNo)
{
    if (OnNextDisk) {
        TReaction r = AW_IGNORE;
        OnNextDisk(diskNo, r);
        return r;
    }
    const QString format = Messages.isEmpty() ? QString() : Messages.first();
    const Button b = askUser(MessageKind::Information, formatPrompt(format, diskNo, BackupDestination), {Button::Ok, Button::Abort});
    return b == Button::Abort ? AW_ABORT : AW_IGNORE;
}

// A missing callback does nothing. Of the reactions, only AW_ABORT stops the operation, thrown
// with the given text.
void TUBackPro::fire(const std::function<void(const QString &, TReaction &)> &event, const QString &arg, const QString &abortText)
{
    if (!event)
        return;
    TReaction r = AW_IGNORE;
    event(arg, r);
    if (r == AW_ABORT)
        throw EUB_UserAbortion(abortText);
}

// Output normally goes to m_ciphered. RestoreFile points it at m_packed while deciphering and sets
// it back, so writeBlock always finds it here.
void TUBackPro::prepareCipher()
{
    m_cipher.InputType = SourceByteArray;
    m_cipher.CipherMode = ECBMode;
    m_cipher.setKey(EncryptKey);
    m_cipher.OutputPointer = m_ciphered;
}

// Returns the log line at which writeSummary inserts the summary. LFM_NoLog leaves m_log null, and
// log() then writes nothing; a new log puts the summary at its top.
int TUBackPro::openLog()
{
    m_log.reset();
    if (LogFileMode == LFM_NoLog)
        return 0;
    m_log = std::make_unique<TLogFile>(LogFileName);
    if (LogFileMode == LFM_CreateNew) {
        m_log->CreateNew();
        return 0;
    }
    m_log->Append();
    // The summary of a backup goes right after the lines of the earlier runs.
    return m_log->CountLines() + 1;
}

void TUBackPro::log(const QString &line)
{
    if (m_log)
        m_log->WriteLine(line);
}

// Turns the outcome of an operation into its result code, logs it and closes the log.
int TUBackPro::finish(const std::exception_ptr &error, const QString &prefix)
{
    // An EUB_Error gives its own code. Any other exception becomes 99 and is rethrown after the
    // cleanup below.
    int code = 0;
    std::exception_ptr rethrow;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const EUB_Error &e) {
            code = e.code();
        } catch (...) {
            code = 99;
            rethrow = std::current_exception();
        }
    }
    // The stream and zlib state are released before the log is written, so a stream that fails to
    // close does not keep the log open.
    m_stream.reset();
    if (m_zipReady) {
        m_inflating ? inflateEnd(m_zip.get()) : deflateEnd(m_zip.get());
        m_zipReady = false;
    }
    m_pendingVerified.clear();
    m_running = false;
    // An error in logging or closing the log propagates only when there is no other exception to
    // rethrow; otherwise the first exception wins.
    try {
        if (code != 0)
            log(prefix + ErrorText(code));
        if (m_log)
            m_log->Close();
    } catch (...) {
        if (!rethrow) {
            m_log.reset();
            throw;
        }
    }
    // The log object is dropped in every case, so the next operation opens it afresh.
    m_log.reset();
    if (rethrow)
        std::rethrow_exception(rethrow);
    return code;
}

// ---------------------------------------------------------------------------------------------
// Scan

int TUBackPro::ScanDirectory(const QString &line, bool subDirs)
{
    // Returns the number of entries added, subdirectories included; zero lets Backup warn about a
    // line that found nothing.
    processMessages();
    auto [dir, mask] = splitPath(line);
    // A line with no directory part is taken relative to the current directory.
    if (dir.isEmpty())
        dir = withSeparator(QDir::currentPath());
    const QDir d(dir);
    // A missing directory adds nothing and raises no error here.
    if (!d.exists())
        return 0;
    fire(OnScanNextDir, dir, kFileScanAbort);
    findUnreadableNames(dir, mask, subDirs);
    // Something at the database's names that is no file is never read (a pipe would never
    // answer), but named: an archive without the database must not read as whole.
    for (const DatabaseFiles::NotAFile &n : inspectDatabaseFiles(dir + databaseFileName()).notFiles)
        if (maskMatches(mask, QFileInfo(n.path).fileName()) && !(subDirs && n.kind == FileKind::Directory))
            m_unreadable.append({{n.path, LO_NotAFile}, n.path});
    int added = 0;
    // Regular files only, hidden ones included, links not listed, sorted by name so that the
    // archive order stays the same from run to run.
    const QFileInfoList files = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &f : files) {
        if (!maskMatches(mask, f.fileName()))
            continue;
        const QString path = dir + f.fileName();
        fire(OnScanNextFile, path, kFileScanAbort);
        processMessages();
        // Attributes that cannot be read count as 0: such a file is not held back as hidden, and
        // it is not taken by an incremental or differential backup.
        const quint32 attributes = fileAttributes(path).value_or(0);
        if ((attributes & (FileAttrHidden | FileAttrSystem)) && !BackupHiddenSysFiles)
            continue;
        bool take = true;
        switch (BackupMode) {
        case BM_Full: break;
        case BM_Incremental:
        // Incremental and differential take only files whose archive attribute is set;
        // clearArchiveFlags later clears it after full and incremental backups only.
        case BM_Differential: take = attributes & FileAttrArchive; break;
        case BM_Special: take = f.lastModified() >= SpecialBackupDate; break;
        }
        if (!take) {
            // Counted for the summary's "unchanged" figure.
            ++m_unchanged;
            continue;
        }
        ArchiveFileEntry e;
        e.Path = path;
        // Clamped to fit the 32-bit field; leaveOutUnfit later removes files by their real size.
        e.Size = qint32(std::min<qint64>(f.size(), std::numeric_limits<qint32>::max()));
        bool read = true;
        // The CRC is taken now, because the entry list is written before any data. A file the CRC
        // read failed on is marked, and openForBackup refuses it later.
        e.Crc = NoFileCRCs ? 0 : FileCrc(path, &read);
        if (!read)
            m_checksumUnread.insert(path);
        e.Attributes = attributes;
        e.Modified = ToArchiveDate(f.lastModified());
        m_files.append(e);
        // m_backedUp runs parallel to m_files; every removal below takes out the same index in
        // both.
        m_backedUp.append(false);
        ++added;
    }
    if (subDirs) {
        const QStringList subs = d.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QString &s : subs)
            added += ScanDirectory(dir + s + QDir::separator() + mask, true);
    }
    return added;
}

// Names the file system holds but that are not text: no QString names such a file, so the
// directory listing above cannot see it. Each is reported and left out, never dropped in silence.
void TUBackPro::findUnreadableNames(const QString &dir, const QString &mask, bool subDirs)
{
    namespace fs = std::filesystem;
    // Only where names are bytes; elsewhere every name is text.
    if constexpr (std::is_same_v<fs::path::value_type, char>) {
        // An error opening or stepping through the directory ends the loop without a report.
        std::error_code ec;
        fs::directory_iterator it(fs::path(QFile::encodeName(dir).toStdString()), ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string raw = it->path().filename().native();
            const QByteArray bytes(raw.data(), qsizetype(raw.size()));
            // Names that round-trip through the file-name encoding are already listed by QDir, so
            // they are not handled here.
            if (QFile::encodeName(QFile::decodeName(bytes)) == bytes)
                continue;
            std::error_code sc;
            // symlink_status does not follow links, so a link is neither a regular file nor a
            // directory and is not reported.
            const fs::file_status st = it->symlink_status(sc);
            if (sc)
                continue;
            // The escaped form is what the user sees; the decoded form is kept as the pair's
            // second so that exclude lines can still match it.
            const QString name = readableName(raw);
            const QString decoded = QFile::decodeName(bytes);
            // Files are reported when the mask matches. A directory is reported only when
            // recursing, with a trailing separator, because nothing below it can be scanned.
            if (fs::is_regular_file(st) && maskMatches(mask, decoded))
                m_unreadable.append({{dir + name, LO_NotText}, dir + decoded});
            else if (fs::is_directory(st) && subDirs)
                m_unreadable.append({{dir + name + QDir::separator(), LO_NotText}, dir + decoded + QDir::separator()});
        }
    }
}

// Each left-out file counts as a warning. An OnWarning answer of AW_ABORT stops the scan with the
// file-scan message.
void TUBackPro::leaveOut(const QString &path, TLeftOutReason reason)
{
    m_leftOut.append({path, reason});
    ++m_warnings;
    log(QStringLiteral("WARNING : File ") + path + QStringLiteral(" left out: ") + leftOutText(reason));
    if (OnWarning) {
        TReaction r = AW_IGNORE;
        OnWarning(WarnLeftOut, path, r);
        if (r == AW_ABORT)
            throw EUB_UserAbortion(kFileScanAbort);
    }
}

// A path the archive cannot hold whole would be cut to another name, or a size to another
// size: such a file is left out with a warning that names it, and the others are archived.
void TUBackPro::leaveOutUnfit()
{
    // Unreadable names are reported first, and the list is cleared so that they are not reported
    // again.
    for (const auto &[f, matched] : std::as_const(m_unreadable))
        leaveOut(f.Path, f.Reason);
    m_unreadable.clear();
    // There is no increment: after a removal, i already indexes the next entry.
    for (qsizetype i = 0; i < m_files.size();) {
        const ArchiveFileEntry &e = m_files[i];
        bool lossless = true;
        // toCp1250 reports through lossless whether the path survives the archive's code page.
        // Only the first failing test, in this order, gives the reason.
        toCp1250(e.Path, &lossless);
        std::optional<TLeftOutReason> reason;
        if (!lossless)
            reason = LO_Characters;
        else if (e.Path.size() > kMaxArchivePath)
            reason = LO_PathTooLong;
        else if (QFileInfo(e.Path).size() > std::numeric_limits<qint32>::max())
            reason = LO_TooLarge;
        if (!reason) {
            ++i;
            continue;
        }
        const QString path = e.Path;
        // TotalBytes included this entry's clamped size, so the same amount comes off.
        m_stat.TotalBytes -= e.Size;
        m_files.removeAt(i);
        m_backedUp.removeAt(i);
        leaveOut(path, *reason);
    }
}

// ---------------------------------------------------------------------------------------------
// Backup

int TUBackPro::Backup()
{
    // A second call while one runs returns the parameter-error code and changes no state.
    if (m_running)
        return EUB_ParameterError(QString()).code();
    m_running = true;
    // While m_writing is set, streamBytesRead does not count bytes the stream reads.
    m_writing = true;
    m_errors = 0;
    m_warnings = 0;
    prepareCipher();
    int summaryAt = 0;
    try {
        // A failure to open the log is not turned into a code: state is reset and the exception
        // goes to the caller.
        summaryAt = openLog();
    } catch (...) {
        m_running = false;
        m_log.reset();
        throw;
    }
    std::exception_ptr error;
    try {
        // Parameters are checked in this order, and the first failure becomes the result code
        // through finish().
        if (EncryptData && EncryptKey.isEmpty())
            throw EUB_ParameterError(QStringLiteral("No encryption key given"));
        // At least one include line must be non-empty.
        if (std::none_of(IncludeNames.begin(), IncludeNames.end(), [](const QString &l) { return !l.isEmpty(); }))
            throw EUB_ParameterError(QStringLiteral("No files to backup"));
        // Volume names are formed from the base name, so a base name with a dot is refused when
        // spanning disks.
        if (streamSpanDisks() && ArchiveBaseName.contains(QLatin1Char('.')))
            throw EUB_ParameterError(QStringLiteral("In multi disk spanning mode no extension must be given"));
        if (VerifyDuringBackup && BackupToTape)
            throw EUB_ParameterError(QStringLiteral("Can´t verify tape backups during tape writes"));
        if (EncryptData && EncryptKey.size() < TBlowFish::kMinKey)
            throw EUB_WrongPassword(QStringLiteral("Password too short"));
        if (EncryptData && EncryptKey.size() > TBlowFish::kMaxKey)
            throw EUB_WrongPassword(QStringLiteral("Password too long"));

        // Statistics and counters start fresh with each backup.
        m_stat = TBackupStatistic();
        m_unchanged = 0;
        m_verified = 0;
        m_start = QDateTime::currentDateTime();
        m_ticks.start();
        fire(OnStartFileScan, QString(), kFileScanAbort);

        m_files.clear();
        m_backedUp.clear();
        m_checksumUnread.clear();
        m_leftOut.clear();
        m_unreadable.clear();
        for (QString line : std::as_const(IncludeNames)) {
            if (line.isEmpty())
                continue;
            bool sub = RecurseSubDir;
            if (line.size() >= 2 && line.right(2).compare(QLatin1String("/S"), Qt::CaseInsensitive) == 0) {
                line.chop(2);
                sub = true;
            }
            // Only a full backup with a log warns about an empty line; in the other modes zero
            // files can just mean nothing changed.
            if (ScanDirectory(line, sub) == 0 && BackupMode == BM_Full && m_log) {
                ++m_warnings;
                if (OnWarning) {
                    TReaction r = AW_IGNORE;
                    OnWarning(0, line, r);
                    if (r == AW_ABORT)
                        throw EUB_UserAbortion(kFileScanAbort);
                }
                log(QStringLiteral("WARNING :") + line + QStringLiteral(" was not found"));
            }
        }
        for (QString line : std::as_const(ExcludeNames)) {
            if (line.isEmpty())
                continue;
            bool sub = RecurseSubDir;
            // Exclude lines find their switch with switchPosition, which also accepts the switch
            // before trailing blanks.
            const qsizetype s = switchPosition(line);
            if (s >= 0) {
                line.truncate(s);
                sub = true;
            }
            // Walks backwards so that removals do not shift entries not yet visited.
            for (qsizetype i = m_files.size() - 1; i >= 0; --i) {
                if (Matches(line, m_files[i].Path, sub)) {
                    m_files.removeAt(i);
                    m_backedUp.removeAt(i);
                }
            }
            // Unreadable names are matched by their decoded path, so an exclude line can silence
            // their warning.
            m_unreadable.removeIf([&](const std::pair<TLeftOutFile, QString> &u) { return Matches(line, u.second, sub); });
        }
        // Totals are summed after exclusion; leaveOutUnfit then subtracts what it removes.
        for (const ArchiveFileEntry &e : std::as_const(m_files))
            m_stat.TotalBytes += e.Size;
        leaveOutUnfit();
        fire(OnEndFileScan, QString(), QStringLiteral("Terminated by user by end of file scan"));

        // With no files, no archive is written, but the summary still is.
        if (!m_files.isEmpty()) {
            if (streamSpanDisks() && AskForFirstDisk && AskForDisk(1) == AW_ABORT)
                throw EUB_UserAbortion(kDiskChangeAbort);
            if (CompressData != CDM_NoCompression) {
                // Zeroing leaves zalloc, zfree and opaque null, which tells zlib to use its
                // default allocator. Quick compression is level 1 and the other mode is level 9.
                std::memset(m_zip.get(), 0, sizeof(z_stream_s));
                if (deflateInit(m_zip.get(), CompressData == CDM_QuickCompression ? 1 : 9) != Z_OK)
                    throw EUB_ZipError(QStringLiteral("Compressor could not be initialised"));
                m_zipReady = true;
                m_inflating = false;
            }
            m_stream = std::make_unique<TArchiveStream>(static_cast<TArchiveStreamOwner &>(*this), TArchiveStream::Writing,
                                                        withSeparator(BackupDestination) + ArchiveBaseName);
            ArchiveHeader header;
            header.Compressed = CompressData != CDM_NoCompression;
            header.Encrypted = EncryptData;
            header.Spanned = streamSpanDisks();
            header.Comment = Comment;
            char bytes[kArchiveHeaderSize];
            header.encode(bytes);
            // Header first, then the little-endian entry count, then every entry, all before any
            // file data.
            m_stream->Write(bytes, kArchiveHeaderSize);
            // Timing restarts here, so the rate in the summary leaves out the scan and the disk
            // prompt.
            m_ticks.start();
            m_start = QDateTime::currentDateTime();
            char count[4];
            qToLittleEndian<qint32>(qint32(m_files.size()), count);
            m_stream->Write(count, 4);
            for (const ArchiveFileEntry &e : std::as_const(m_files))
                m_stream->WriteEntry(e);
            // After each file, OnStatistic may cancel, and the whole backup then fails.
            for (int i = 0; i < m_files.size(); ++i) {
                BackupFile(i);
                m_stat.CurrentFile = m_files[i].Path;
                m_stat.CurrentFileSize = m_files[i].Size;
                bool cancel = false;
                processMessages();
                if (OnStatistic)
                    OnStatistic(m_stat, cancel);
                if (cancel)
                    throw EUB_UserAbortion(QStringLiteral("User aborted backup operation"));
            }
            // The archive attributes are cleared only once the archive is complete on the medium.
            m_stream->Close();
            // The stream must be closed and dropped before attributes change.
            m_stream.reset();
            clearArchiveFlags();
        }
        // The summary is written even when the archive was empty.
        writeSummary(summaryAt);
    } catch (...) {
        error = std::current_exception();
        // What was written is no archive: it goes, so that nothing on the medium looks whole.
        if (m_stream) {
            try {
                // Errors while discarding are swallowed, so the first error stays the one
                // reported.
                m_stream->Discard();
            } catch (...) {
            }
        }
    }
    const int code = finish(error, QStringLiteral("Backup aborted due to "));
    // A backup that otherwise succeeded but left files out returns the incomplete-backup code
    // instead of 0.
    return code == 0 && !m_leftOut.isEmpty() ? EUB_IncompleteBackup(QString()).code() : code;
}

bool TUBackPro::openForBackup(const ArchiveFileEntry &entry, QFile &file)
{
    // Linux has no share modes: a file that opens for reading can be archived. The scan listed
    // regular files only: a link put at the name since is not followed, and a FIFO or a device
    // there is refused, never waited on. A file whose checksum the scan could not take has a
    // wrong one in the archive's list already: it cannot be archived, whatever the name holds now.
    for (int attempt = 0;; ++attempt) {
        file.setFileName(entry.Path);
        // A file marked at scan time is never opened; its reaction is asked at once.
        if (!m_checksumUnread.contains(entry.Path) && openOwnFileForReading(file))
            return true;
        // HandleOpenError is the default reaction, and OnCantOpenFile may change it.
        TReaction r = HandleOpenError;
        if (OnCantOpenFile)
            OnCantOpenFile(entry.Path, r);
        // Retries wait 200 ms each and are bounded by kOpenRetries; once that is reached, a retry
        // is treated as an abort.
        if (r == AW_RETRY && attempt < kOpenRetries) {
            processMessages();
            QThread::msleep(200);
            continue;
        }
        ++m_errors;
        // Returning false makes BackupFile write only an end block, and the archive stays
        // readable.
        if (r == AW_IGNORE) {
            log(QStringLiteral("ERROR #") + QString::number(m_errors) + QStringLiteral(": File ") + entry.Path
                + QStringLiteral(" not backed up due to ") + QStringLiteral("open error"));
            return false;
        }
        // An abort, or retries used up.
        log(QStringLiteral("ERROR #") + QString::number(m_errors) + QStringLiteral(": Backup aborted due to open error of ") + entry.Path);
        throw EUB_FileOpenError(QStringLiteral("Could not open file ") + entry.Path);
    }
}

void TUBackPro::writeEndBlock()
{
    // An all-zero header has StoredLength 0, which is what RestoreFile takes as a file's end.
    char end[kBlockHeaderSize] = {};
    m_stream->Write(end, kBlockHeaderSize);
    // On tape each file ends with a file mark; RestoreFile spaces over these marks for entries it
    // passes over.
    if (m_stream->isTape()) {
        m_stream->EndOfFile();
        m_stream->WriteFileMark();
    }
}

void TUBackPro::writeBlock(const char *plain, int length)
{
    // Stored length starts equal to the source length; it changes only if compression pays.
    BlockHeader h;
    h.SourceLength = length;
    h.StoredLength = length;
    const char *stored = plain;
    if (m_zipReady) {
        // Kept only when strictly shorter: the output room is one byte less than the piece.
        z_stream_s *z = m_zip.get();
        // Each block is its own zlib stream, reset here, so that restore can inflate every block
        // alone after its own inflateReset.
        if (deflateReset(z) != Z_OK)
            throw EUB_ZipError(QStringLiteral("Compression failed"));
        z->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain));
        z->avail_in = uInt(length);
        z->next_out = reinterpret_cast<Bytef *>(m_packed);
        // Z_STREAM_END means the output fit in length - 1 bytes. A 4096-byte piece deflated to
        // 1200 is stored as 1200 with Compressed set; output that fills the room returns Z_OK or
        // Z_BUF_ERROR and the piece is stored plain.
        z->avail_out = uInt(length - 1);
        // A single byte leaves no output room, so it is not handed to deflate.
        const int rc = length > 1 ? deflate(z, Z_FINISH) : Z_BUF_ERROR;
        if (rc == Z_STREAM_END) {
            h.StoredLength = qint32(z->total_out);
            h.Compressed = 1;
            stored = m_packed;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            throw EUB_ZipError(QStringLiteral("Compression failed"));
        }
    }
    char bytes[kBlockHeaderSize];
    h.encode(bytes);
    m_stream->Write(bytes, kBlockHeaderSize);
    // The bytes written are as many as m_cipher.InputLength holds after Encipher. Restore reads
    // StoredLength rounded up to a multiple of 8 for enciphered archives.
    if (EncryptData) {
        m_cipher.InputPointer = stored;
        m_cipher.InputLength = quint16(h.StoredLength);
        m_cipher.Encipher();
        m_stream->Write(m_ciphered, m_cipher.InputLength);
    } else {
        m_stream->Write(stored, h.StoredLength);
    }
}

void TUBackPro::BackupFile(int index)
{
    // m_files is not changed during the file loop, so the reference stays valid.
    const ArchiveFileEntry &entry = m_files[index];
    QFile file;
    if (!openForBackup(entry, file)) {
        // Its entry is in the list already: an end block keeps the archive readable.
        writeEndBlock();
        return;
    }
    qint64 done = 0;
    for (;;) {
        // The file is read in pieces of kArchiveBufferSize, and each piece becomes one block.
        const qint64 n = file.read(m_plain, kArchiveBufferSize);
        if (n < 0) {
            TReaction r = HandleFileReadError;
            if (OnCantReadFromFile)
                OnCantReadFromFile(entry.Path, r);
            ++m_errors;
            // On ignore, the blocks already written get an end block. Restore then reads a shorter
            // file and fails its length check against the entry.
            if (r == AW_IGNORE) {
                log(QStringLiteral("File ") + entry.Path + QStringLiteral(" not backed up due to read errors"));
                writeEndBlock();
                return;
            }
            log(QStringLiteral("ERROR #") + QString::number(m_errors) + QStringLiteral(": Backup aborted due to read errors at file ") + entry.Path);
            throw EUB_FileReadError(QStringLiteral("Cannot read from file ") + entry.Path);
        }
        if (n == 0)
            break;
        writeBlock(m_plain, int(n));
        processMessages();
        done += n;
        if (OnNextBlock)
            OnNextBlock(entry.Path, done, entry.Size);
    }
    writeEndBlock();
    file.close();
    // Only files marked here have their archive attribute cleared.
    m_backedUp[index] = true;
    // The size from the scan is added, not the bytes counted while reading.
    m_stat.BytesRead += entry.Size;
    m_stat.PercentDone = percentOf(m_stat.BytesRead, m_stat.TotalBytes);
    ++m_stat.FilesDone;
    if (VerifyDuringBackup) {
        // Said only once the file's last bytes were read back from the medium.
        m_pendingVerified.emplace_back(m_stream->position(), entry.Path);
        streamBytesVerified(0);
    } else {
        log(QStringLiteral("File ") + entry.Path + QStringLiteral(" backed up successfully"));
    }
}

void TUBackPro::clearArchiveFlags()
{
    // Only full and incremental backups clear the marks; a differential leaves them set, so later
    // differentials take the same files again.
    if (KeepArchiveFlags || (BackupMode != BM_Full && BackupMode != BM_Incremental))
        return;
    for (int k = 0; k < m_files.size(); ++k) {
        // Progress is reported at k = 0, 500, 1000 and so on; with 2000 files, k = 500 gives
        // percentOf(501, 2000) = 25.
        if (k % 500 == 0 && OnResetAttributes) {
            m_stat.PercentDone = percentOf(k + 1, m_files.size());
            m_stat.FilesDone = k;
            m_stat.CurrentFile = m_files[k].Path;
            bool cancel = false;
            OnResetAttributes(m_stat, cancel);
            if (cancel)
                throw EUB_UserAbortion(QStringLiteral("User cancelled during resetting files attributes"));
            processMessages();
        }
        // A file that was not backed up keeps its mark for the next backup.
        if (!m_backedUp[k])
            continue;
        // The attribute is written back only if the mark is still set.
        const std::optional<quint32> a = fileAttributes(m_files[k].Path);
        if (a && (*a & FileAttrArchive))
            setFileAttributes(m_files[k].Path, *a & ~quint32(FileAttrArchive));
    }
}

void TUBackPro::writeSummary(int position)
{
    if (!m_log)
        return;
    // Lines from here on go at the position openLog returned, so the summary comes before this
    // run's per-file lines.
    m_log->InsertAt(position);
    if (BackupToTape)
        log(QStringLiteral("Start backup to tape at ") + dateTimeText(m_start));
    else
        log(QStringLiteral("Start backup to ") + withSeparator(BackupDestination) + ArchiveBaseName + QStringLiteral(" at ") + dateTimeText(m_start));
    switch (BackupMode) {
    case BM_Full: log(QStringLiteral("Full backup performed")); break;
    case BM_Incremental: log(QStringLiteral("Incremental backup performed")); break;
    case BM_Differential: log(QStringLiteral("Differential backup performed")); break;
    case BM_Special:
        log(QStringLiteral("Special backup (files newer than ") + SpecialBackupDate.toString(QStringLiteral("d.M.yyyy")) + QStringLiteral(")"));
        break;
    }
    if (VerifyDuringBackup)
        log(QStringLiteral("Verifying files during backup"));
    log(QStringLiteral("Backup ended at ") + dateTimeText(QDateTime::currentDateTime()));
    log(m_errors == 0 ? QStringLiteral("No Errors during backup") : QStringLiteral("Errors during backup: ") + QString::number(m_errors));
    if (m_warnings > 0)
        log(QStringLiteral("Warnings during backup: ") + QString::number(m_warnings));
    if (!m_leftOut.isEmpty())
        log(QStringLiteral("Backup incomplete: ") + QString::number(m_leftOut.size()) + QStringLiteral(" files left out of the archive"));
    if (BackupMode == BM_Full)
        log(QStringLiteral("Backed up ") + QString::number(m_stat.FilesDone) + QStringLiteral(" files"));
    else
        log(QStringLiteral("Found ") + QString::number(m_stat.FilesDone + m_unchanged) + QStringLiteral(" files for backup. ")
            + QString::number(m_unchanged) + QStringLiteral(" files were unchanged and remained unsaved"));
    log(SizeText(m_stat.BytesRead) + QStringLiteral(" read"));
    log(SizeText(m_stat.BytesWritten) + QStringLiteral(" written"));
    // Without compression, or with nothing read or written, no ratio is shown.
    if (CompressData == CDM_NoCompression || m_stat.BytesRead == 0 || m_stat.BytesWritten == 0)
        log(QStringLiteral("No compression"));
    else if (m_stat.BytesWritten < m_stat.BytesRead)
        log(QStringLiteral("Compression : 1:") + QString::asprintf("%4.1f", double(m_stat.BytesRead) / double(m_stat.BytesWritten)));
    else
        log(QStringLiteral("Compression : 1:1 (no compression)"));
    // At least 1 ms to avoid dividing by zero. Bytes × 60000 / ms is the rate per minute:
    // 6,000,000 bytes in 30000 ms gives 12,000,000, shown as "  11.4M".
    const qint64 elapsed = std::max<qint64>(m_ticks.elapsed(), 1);
    log(QStringLiteral("Backed up at ") + SizeText(std::llround(double(m_stat.BytesRead) * 60000.0 / double(elapsed)))
        + QStringLiteral(" per Minute"));
}

// ---------------------------------------------------------------------------------------------
// Restore

int TUBackPro::Restore()
{
    if (m_running)
        return EUB_ParameterError(QString()).code();
    m_running = true;
    // While m_writing is clear, bytes the stream reads count into BytesRead.
    m_writing = false;
    m_errors = 0;
    m_warnings = 0;
    // These lists name, after the run, the files outside the roots, the links in the way, the
    // targets without room and the logs set aside.
    m_outside.clear();
    m_linked.clear();
    m_noSpace.clear();
    m_logsAside.clear();
    prepareCipher();
    try {
        // The return value is not used, so restore lines simply follow the log's earlier lines.
        openLog();
    } catch (...) {
        m_running = false;
        m_log.reset();
        throw;
    }
    std::exception_ptr error;
    // The first code of a single failed file; the restore goes on, but this code is returned at
    // the end.
    int firstFileError = 0;
    try {
        if (BackupToTape)
            log(QStringLiteral("Start restore from tape at ") + dateTimeText(QDateTime::currentDateTime()));
        else
            log(QStringLiteral("Start restore from ") + BackupDestination + QStringLiteral(" at ") + dateTimeText(QDateTime::currentDateTime()));
        if (RedirectRestore)
            log(QStringLiteral("Restore to ") + RestoreTo + QStringLiteral(" instead of original locations"));
        else
            log(QStringLiteral("Restore to original locations"));
        log(QString());

        if (RedirectRestore && RestoreTo.isEmpty())
            throw EUB_ParameterError(QStringLiteral("Needs location to restore to"));
        // In place, files go back only below directories the caller names: the paths of an
        // archive alone never choose where to write.
        if (!RedirectRestore && std::all_of(RestoreRoots.begin(), RestoreRoots.end(), [](const QString &r) { return r.isEmpty(); }))
            throw EUB_ParameterError(QStringLiteral("Needs directories to restore to"));
        // A tape needs no location; a disk archive needs both directory and base name.
        if ((BackupDestination.isEmpty() || ArchiveBaseName.isEmpty()) && !BackupToTape)
            throw EUB_ParameterError(QStringLiteral("Provide location of backup data"));
        if (EncryptData && EncryptKey.isEmpty())
            throw EUB_ParameterError(QStringLiteral("Provide password to decrypt data"));
        if (streamSpanDisks() && ArchiveBaseName.contains(QLatin1Char('.')))
            throw EUB_ParameterError(QStringLiteral("In multi disk spanning mode no extension must be given"));
        if (EncryptData && EncryptKey.size() < TBlowFish::kMinKey)
            throw EUB_WrongPassword(QStringLiteral("Password provided too short (<8 chars)"));
        if (EncryptData && EncryptKey.size() > TBlowFish::kMaxKey)
            throw EUB_WrongPassword(QStringLiteral("Password provided too long (>65 chars)"));

        const QString path = withSeparator(BackupDestination) + ArchiveBaseName;
        if (streamSpanDisks()) {
            // Waits for volume 1; each prompt that is not aborted tests for it again.
            while (!QFile::exists(ArchiveVolumeName(path, 1))) {
                if (AskForDisk(1) == AW_ABORT)
                    throw EUB_WrongMedium(QStringLiteral("Couldn´t detect first medium"));
            }
        }
        m_stream = std::make_unique<TArchiveStream>(static_cast<TArchiveStreamOwner &>(*this), TArchiveStream::Reading, path);
        char bytes[kArchiveHeaderSize];
        m_stream->Read(bytes, kArchiveHeaderSize);
        // The first four bytes must hold the magic number, little-endian, before the rest of the
        // header is decoded.
        if (qFromLittleEndian<quint32>(bytes) != kArchiveMagic)
            throw EUB_NoProperBackup(QStringLiteral("Magic number not found"));
        const ArchiveHeader header = ArchiveHeader::decode(bytes);
        const bool encrypted = header.Encrypted != 0;
        // An enciphered archive cannot be read without the key.
        if (encrypted && !EncryptData)
            throw EUB_WrongPassword(QStringLiteral("Archive is encrypted: provide password to decrypt data"));
        char count[4];
        m_stream->Read(count, 4);
        const qint32 n = qFromLittleEndian<qint32>(count);
        // A count of zero or less cannot come from Backup, which writes no archive without files.
        if (n <= 0)
            throw EUB_BackupReadError(QStringLiteral("Truncated or damaged backup file"));
        m_files.clear();
        m_backedUp.clear();
        for (qint32 i = 0; i < n; ++i)
            m_files.append(m_stream->ReadEntry());

        m_stat = TBackupStatistic();
        for (ArchiveFileEntry &e : m_files) {
            // An entry whose path cannot be read is judged by no line: it is reported.
            e.Skip = e.DamagedPath ? 0 : 1;
            for (const QString &line : std::as_const(IncludeNames)) {
                if (e.Skip && !line.isEmpty() && Matches(line, e.Path, RecurseSubDir)) {
                    e.Skip = 0;
                    break;
                }
            }
            // Only chosen entries with a positive size count toward the total used for the
            // percentage.
            if (!e.Skip && e.Size > 0)
                m_stat.TotalBytes += e.Size;
        }
        if (RedirectRestore)
            RestoreTo = withSeparator(RestoreTo);
        // Inflate is set up even for archives written without compression, since each block
        // carries its own Compressed flag.
        std::memset(m_zip.get(), 0, sizeof(z_stream_s));
        if (inflateInit(m_zip.get()) != Z_OK)
            throw EUB_ZipError(QStringLiteral("Decompressor could not be initialised"));
        m_zipReady = true;
        m_inflating = true;

        // Tape state: marks still to space over, and whether a restored file's mark is pending.
        m_streamLost = false;
        m_tapeSkipped = 0;
        m_tapeAfterFile = false;
        for (const ArchiveFileEntry &e : std::as_const(m_files)) {
            if (e.Skip) {
                skipEntry(e, encrypted);
                continue;
            }
            // Every entry that is not restored, for whatever reason, is still read through to
            // its end block: the next entry's blocks follow it.
            bool passed = false;
            try {
                if (!e.Damage.isEmpty())
                    throw EUB_BackupReadError(e.Damage);
                const QString target = restoreTarget(e);
                // From here on, RestoreFile or skipEntry reads the entry's blocks itself; before
                // this point, the catch reads them.
                passed = true;
                if (restoreWanted(e, target)) {
                    RestoreFile(e, encrypted, target);
                    log(e.Path + QStringLiteral(" successfully restored to ") + target);
                } else {
                    skipEntry(e, encrypted);
                }
            } catch (const EUB_Error &x) {
                const int c = x.code();
                // Once a block header or its data is lost the following entries cannot be found.
                if ((c != 9 && c != 11) || m_streamLost)
                    throw;
                // The file's old copy stays as it was; the archive goes on with the next entry.
                ++m_errors;
                // The dynamic type of the error decides which list, if any, the file goes into.
                if (dynamic_cast<const EUB_OutsideRestoreRoots *>(&x))
                    m_outside << e.Path;
                if (const auto *link = dynamic_cast<const EUB_LinkInTheWay *>(&x); link && !m_linked.contains(link->link()))
                    m_linked << link->link();
                if (firstFileError == 0)
                    firstFileError = c;
                log(QStringLiteral("Error (") + x.message() + QStringLiteral(") occured during restore of ") + e.Path);
                if (!passed)
                    skipEntry(e, encrypted);
            }
            // Failed entries also count their size, so the percentage reaches 100.
            m_stat.BytesWritten += std::max<qint32>(e.Size, 0);
            ++m_stat.FilesDone;
            m_stat.PercentDone = percentOf(m_stat.BytesWritten, m_stat.TotalBytes);
            m_stat.CurrentFile = e.Path;
            m_stat.CurrentFileSize = std::max<qint32>(e.Size, 0);
            processMessages();
            bool cancel = false;
            if (OnStatistic)
                OnStatistic(m_stat, cancel);
            if (cancel)
                throw EUB_UserAbortion(QStringLiteral("Aborted by application/user"));
        }
        m_stream.reset();
        // The closing lines are logged only when no single file failed.
        if (firstFileError == 0) {
            log(QString());
            log(QStringLiteral("Restore ended at ") + dateTimeText(QDateTime::currentDateTime()));
        }
    } catch (...) {
        error = std::current_exception();
    }
    // A file that could not be restored makes the restore fail, though the others were written.
    if (!error && firstFileError != 0)
        error = std::make_exception_ptr(EUB_Error(firstFileError, QString(), QString()));
    // Restore logs its error text without a prefix.
    return finish(error, QString());
}

// Where an entry goes. Refused: "..", control characters, a relative stored path, a path outside
// the chosen directories and a link on the way.
QString TUBackPro::restoreTarget(const ArchiveFileEntry &entry) const
{
    QString stored = entry.Path;
    // Backslashes become "/", so paths stored by another system split into components here.
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = stored.split(QLatin1Char('/'));
    const bool control = std::any_of(stored.begin(), stored.end(), [](QChar c) { return c.unicode() < 0x20; });
    // Any ".." component, a path ending in a separator, or "." as the last component is refused.
    if (control || parts.contains(QStringLiteral("..")) || parts.last().isEmpty() || parts.last() == QLatin1String("."))
        throw EUB_BackupReadError(QStringLiteral("Refused path in archive: ") + entry.Path);
    QString root;
    QString target;
    if (RedirectRestore) {
        QString relative = stored;
        // Redirected, the drive letter and leading slash go: "C:\data\a.txt" becomes "data/a.txt",
        // then "/restore/data/a.txt" under RestoreTo "/restore". FlatRestore keeps only "a.txt".
        if (relative.size() >= 2 && relative[1] == QLatin1Char(':'))
            relative.remove(0, 2);
        if (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        root = QDir::cleanPath(RestoreTo);
        target = QDir::cleanPath(root + QLatin1Char('/') + (FlatRestore ? parts.last() : relative));
    } else {
        // In place, only an absolute path can be restored.
        if (!QDir::isAbsolutePath(stored)) {
            // A whole path of another system (a drive letter here) is another directory too.
            if (stored.size() >= 3 && stored[0].isLetter() && stored[1] == QLatin1Char(':') && stored[2] == QLatin1Char('/'))
                throw EUB_OutsideRestoreRoots(QStringLiteral("Path outside the restore directories: ") + entry.Path);
            throw EUB_BackupReadError(QStringLiteral("Refused path in archive: ") + entry.Path);
        }
        target = QDir::cleanPath(stored);
        // The first root that is a directory prefix is taken: "/home/u" accepts "/home/u/x" but
        // not "/home/ux", and "/" accepts every absolute path.
        for (const QString &r : RestoreRoots) {
            const QString c = QDir::cleanPath(r);
            if (!r.isEmpty() && (target.startsWith(c + QLatin1Char('/')) || (c == QLatin1String("/") && target.startsWith(c)))) {
                root = c;
                break;
            }
        }
        if (root.isEmpty())
            throw EUB_OutsideRestoreRoots(QStringLiteral("Path outside the restore directories: ") + entry.Path);
    }
    // Checked again after cleanPath, for both modes.
    if (!root.isEmpty() && !target.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/')))
        throw EUB_BackupReadError(QStringLiteral("Refused path in archive: ") + entry.Path);
    // No link below the chosen directory, and none in place of the file.
    QString walk = root;
    // Each component below the root is checked in turn, and a missing one ends the walk. For root
    // "/r" and target "/r/a/b.txt", "/r/a" is checked, then "/r/a/b.txt".
    const QStringList below = target.mid(walk.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : below) {
        walk += (walk.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + p;
        const QFileInfo info(walk);
        if (info.isSymLink())
            throw EUB_LinkInTheWay(walk);
        if (!info.exists())
            break;
    }
    return target;
}

bool TUBackPro::restoreWrites(const QString &path) const
{
    // Whether another chosen entry would be written to this path. Entries refused by restoreTarget
    // are passed over.
    for (const ArchiveFileEntry &e : m_files) {
        if (e.Skip || !e.Damage.isEmpty())
            continue;
        try {
            if (restoreTarget(e) == path && restoreWanted(e, path))
                return true;
        } catch (const EUB_Error &) {
        }
    }
    return false;
}

QList<std::pair<QString, QString>> TUBackPro::setReplacedLogsAside(const QString &target)
{
    QStringList suffixes;
    for (const QString &suffix : databaseLogSuffixes()) {
        const QString log = target + suffix;
        // A log counts when anything is at its name, or a link is there, even a broken one. A log
        // the archive itself restores is not set aside.
        if ((fileKindAt(log) != FileKind::Missing || isLink(log)) && !restoreWrites(log))
            suffixes << suffix;
    }
    QList<std::pair<QString, QString>> moved;
    if (suffixes.isEmpty())
        return moved;
    QStringList to;
    try {
        // Returns the new names in suffix order, paired below with the old ones.
        to = setLogsAside(target, suffixes, QStringLiteral(".pred-restavriranjem-"));
    } catch (const DatabaseError &e) {
        // Turned into an EUB_Error, so that the failure comes back as a result code.
        throw EUB_FileWriteError(QStringLiteral("Log of the replaced file could not be set aside: ") + e.message());
    }
    for (qsizetype i = 0; i < to.size(); ++i)
        moved.append({target + suffixes.at(i), to.at(i)});
    return moved;
}

bool TUBackPro::restoreWanted(const ArchiveFileEntry &entry, const QString &target) const
{
    // RM_All overwrites whatever is there.
    if (RestoreMode == RM_All)
        return true;
    const QFileInfo info(target);
    // Compared in the archive's date form, so times match at its resolution; a file as new or
    // newer stays.
    if (info.exists() && ToArchiveDate(info.lastModified()) >= entry.Modified)
        return false;
    // RM_Newer only replaces an existing older file, and creates none; the other modes also create
    // missing files.
    if (RestoreMode == RM_Newer)
        return info.exists();
    return true;
}

void TUBackPro::readBlockHeader(BlockHeader &header)
{
    char bytes[kBlockHeaderSize];
    try {
        // A failed read leaves the stream position unknown, so the stream is marked lost and the
        // restore stops.
        m_stream->Read(bytes, kBlockHeaderSize);
    } catch (const EUB_BackupReadError &) {
        m_streamLost = true;
        throw EUB_BackupReadError(QStringLiteral("Premature end of file reading a block header"));
    }
    header = BlockHeader::decode(bytes);
    // Lengths must be within the buffer. An uncompressed block must store its source length, or 0
    // for the end block.
    if (header.SourceLength < 0 || header.SourceLength > kArchiveBufferSize || header.StoredLength < 0
        || header.StoredLength > kArchiveBufferSize || (!header.Compressed && header.StoredLength != 0 && header.StoredLength != header.SourceLength)) {
        m_streamLost = true;
        throw EUB_BackupReadError(QStringLiteral("Blockheader damaged"));
    }
}

void TUBackPro::skipEntry(const ArchiveFileEntry &entry, bool encrypted)
{
    // A tape is not read through: the file marks of the files passed over are spaced over
    // before the next file that is restored.
    if (m_stream->isTape())
        ++m_tapeSkipped;
    else
        RestoreFile(entry, encrypted, QString());
}

namespace {

// Whether a write failed for want of room on the disk: the error number of the call, the
// device's own words for it, or the reason the file layer gave.
bool noSpaceLeft(const QFileDevice *file, int error, const QString &why)
{
#ifdef EDQUOT
    // Where the platform has a quota error, it counts as no room too.
    if (error == EDQUOT)
        return true;
#endif
    // The error number, the device's message, or the text the file layer gave: any one is enough.
    return error == ENOSPC || (file && file->errorString() == qt_error_string(ENOSPC))
        || (!why.isEmpty() && why == fileErrorText(ENOSPC));
}

} // namespace

void TUBackPro::RestoreFile(const ArchiveFileEntry &entry, bool encrypted, const QString &target)
{
    // out stays null when the entry is only passed over, or after a write failure; the blocks are
    // read either way.
    std::unique_ptr<FileBeside> out;
    std::exception_ptr failure;
    // A file that found no room on the disk is named to the user.
    // `file` only while the new file is still open.
    auto noRoom = [&](int error, const QString &why, const QFileDevice *file = nullptr) {
        // Each target is named once.
        if (noSpaceLeft(file, error, why) && !m_noSpace.contains(target))
            m_noSpace << target;
    };
    if (m_tapeSkipped > 0) {
        // The file restored last still has its own mark ahead.
        try {
            // One extra mark when the file restored last still has its own mark ahead: after a
            // restored file and two passed over, three marks are spaced over.
            m_stream->SpaceFileMarks(m_tapeSkipped + (m_tapeAfterFile ? 1 : 0));
        } catch (...) {
            // After a failed spacing the tape position is unknown.
            m_streamLost = true;
            throw;
        }
        m_tapeSkipped = 0;
    }
    if (!target.isEmpty()) {
        // New directories of restored data are the owner's alone.
        makePrivateDirectory(QFileInfo(target).absolutePath());
        // Written beside the target and put in its place only when whole and checked: renamed
        // over the name, so that a link put there after the check is taken away, never followed.
        out = std::make_unique<FileBeside>(target, LinkAtName::Replace);
        QString why;
        // A failed create is recorded and thrown only after the entry's blocks are read.
        if (!out->create(&why)) {
            noRoom(errno, why);
            failure = std::make_exception_ptr(EUB_FileWriteError(QStringLiteral("File I/O error (#") + QString::number(int(QFileDevice::OpenError))
                                                                 + QStringLiteral(") during ") + QStringLiteral("creation of temporary file")));
            out.reset();
        } else {
            // Restored data is third parties' tax data: a file the restore creates is its owner's
            // alone (the new file is), like the directories it makes; one that was there keeps
            // its rights.
            keepRightsOf(out->device(), target);
        }
    }
    // The CRC starts at all ones and runs over the plain bytes of every block, then is compared
    // with the entry's stored CRC.
    quint32 crc = 0xFFFFFFFFu;
    qint64 total = 0;
    // Restored bytes are gathered and written in large pieces. A failed write drops the file;
    // its blocks are still read up to the end block.
    qint64 gathered = 0;
    // A short write drops out, so later blocks are only read; the failure is thrown after the end
    // block.
    auto writeGathered = [&] {
        if (out && gathered > 0 && out->device().write(m_gather.get(), gathered) != gathered) {
            noRoom(errno, QString(), &out->device());
            failure = std::make_exception_ptr(EUB_FileWriteError(QStringLiteral("Error writing data file couldn´´t write all bytes")));
            out.reset();
        }
        gathered = 0;
    };
    for (;;) {
        BlockHeader h;
        readBlockHeader(h);
        if (h.StoredLength == 0) {
            // The rest of a tape block is filler.
            m_stream->EndOfFile();
            m_tapeAfterFile = true;
            break;
        }
        // Enciphered data takes whole 8-byte units: a stored length of 1201 reads 1208 bytes.
        const int length = encrypted ? (h.StoredLength + 7) / 8 * 8 : h.StoredLength;
        try {
            m_stream->Read(m_ciphered, length);
        } catch (const EUB_BackupReadError &) {
            m_streamLost = true;
            throw EUB_BackupReadError(QStringLiteral("Premature end of file reading blockdata"));
        }
        // Without an output file the data is read only to reach the next block.
        if (!out)
            continue;
        const char *stored = m_ciphered;
        if (encrypted) {
            m_cipher.InputPointer = m_ciphered;
            m_cipher.OutputPointer = m_packed;
            m_cipher.InputLength = quint16(length);
            m_cipher.Decipher();
            // The output pointer goes back where prepareCipher set it.
            m_cipher.OutputPointer = m_ciphered;
            stored = m_packed;
        }
        // Written out first if the gather buffer could not take one more whole block.
        if (kGatherSize - gathered < kArchiveBufferSize)
            writeGathered();
        char *plain = m_gather.get() + gathered;
        if (h.Compressed) {
            z_stream_s *z = m_zip.get();
            // Each block is its own zlib stream, matching deflateReset in writeBlock.
            inflateReset(z);
            z->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stored));
            z->avail_in = uInt(h.StoredLength);
            z->next_out = reinterpret_cast<Bytef *>(plain);
            z->avail_out = uInt(kArchiveBufferSize);
            const int rc = inflate(z, Z_FINISH);
            // The inflated length must equal the header's source length.
            if (rc != Z_STREAM_END || qint64(z->total_out) != h.SourceLength)
                throw EUB_ZipError(QStringLiteral("Decompressed block has not the right length"));
        } else {
            // readBlockHeader ensured that this length equals the stored length.
            std::memcpy(plain, stored, size_t(h.SourceLength));
        }
        crc = CrcUpdate(crc, plain, h.SourceLength);
        gathered += h.SourceLength;
        total += h.SourceLength;
    }
    // The last gathered bytes are written before any check.
    writeGathered();
    if (failure)
        std::rethrow_exception(failure);
    // Entries only passed over end here.
    if (!out)
        return;
    if (total != entry.Size)
        throw EUB_BackupReadError(QStringLiteral("Restored length differs from original file"));
    // Skipped when NoFileCRCs is set, since the scan then stored 0.
    if (!NoFileCRCs && crc != entry.Crc)
        throw EUB_CRCError(QStringLiteral("CRC checksum is different from original file and data most likely damaged"));
    // The times go onto the file that was written, before it takes the target's name.
    const QDateTime modified = FromArchiveDate(entry.Modified);
    // Flushed first, so that no buffered write changes the time after it is set.
    if (modified.isValid() && out->device().flush()) {
        out->device().setFileTime(modified, QFileDevice::FileModificationTime);
        out->device().setFileTime(modified, QFileDevice::FileAccessTime);
    }
    // The logs beside the file belong to the file being replaced (a write cut off in it), not to
    // the one put back: the next open would play them into it. They go aside first; the archive's
    // own logs, if it holds any, are put back with it.
    const QList<std::pair<QString, QString>> aside = setReplacedLogsAside(target);
    QString why;
    if (!out->commit({}, &why)) {
        // errno is saved before the renames below can change it.
        const int error = errno;
        // The old file stays: so do its logs.
        for (const auto &[log, kept] : aside)
            if (fileKindAt(log) == FileKind::Missing && !isLink(log))
                QFile::rename(kept, log);
        // A commit that failed for want of room is named to the user.
        noRoom(error, why);
        throw EUB_FileWriteError(QStringLiteral("Error writing data file couldn´´t write all bytes"));
    }
    // Each log set aside counts as a warning, and its new name is kept for the caller.
    for (const auto &[log, kept] : aside) {
        m_logsAside.append({log, kept});
        ++m_warnings;
        this->log(QStringLiteral("WARNING : ") + log + QStringLiteral(" set aside as ") + kept
                  + QStringLiteral(": a log of the replaced file, not in the archive"));
    }
    // Attributes go onto the target name after the rename.
    if (RestoreAttributes)
        setFileAttributes(target, entry.Attributes);
}

} // namespace kqz
