#include "statementjournal.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define KQZ_POSIX_FILES 1
#endif

namespace kqz {

// A statement that may fire a trigger keeps the pages it changes in a statement journal, so that
// it can be undone alone: a single-row write into a table with the fitting triggers copies every
// page it touches, and a table copied at start copies some megabytes. The engine's own ways of
// keeping that journal all cost too much here:
//  - in its memory journal the pages go into pieces of one kilobyte, allocated and freed anew by
//    every statement (a third more time for each single-row write);
//  - with a bound, a journal that outgrows it becomes a temporary file that the engine keeps to
//    the end of the transaction, so every later statement of that transaction writes to the disk
//    (a million rows written one by one then cost three to five times as much);
//  - a bound of 128 KiB or more is the size of the pieces the engine writes such a file in, which
//    its file layer cannot write whole, and fails as "database or disk is full".
// So the engine is told to open its statement journals as files, and this layer hands them one
// block of memory each: a statement's records overwrite the previous statement's from the start,
// the block keeps its size for the rest of the transaction and is freed when the engine closes
// the journal at the transaction's end. Every other file is the engine's own. When the block
// cannot grow (the memory is not there), the journal moves into a temporary file of the
// engine's own for the rest of its life, as the engine's journal would spill, rather than fail
// the statement and with it the whole transaction.
//
// The engine opens the database, its journal, its write-ahead log and that log's index by their
// names whenever it looks at them (the journal at every read, to see whether it is hot), long
// after the program looked at what stands there. A pipe at one of those names would hold the
// engine in that open for good, a device would be read as a database. So every open the engine
// makes takes only what is a file: the name is looked at first, then opened without waiting and
// the opened descriptor looked at again. Anything else fails the open (the engine then answers
// that it cannot open the file), and the callers name what stands there.

namespace {

struct JournalFile {
    sqlite3_file base;
    unsigned char *data;
    sqlite3_int64 size;     // bytes written so far
    sqlite3_int64 capacity; // bytes allocated
    sqlite3_file *spilled;  // the temporary file the journal moved into, or null
};

std::atomic<sqlite3_int64> g_growthLimit{0};
std::atomic<bool> g_spillRefused{false};
sqlite3_vfs *g_engine = nullptr;

JournalFile *journal(sqlite3_file *f) { return reinterpret_cast<JournalFile *>(f); }

int journalClose(sqlite3_file *f)
{
    JournalFile *j = journal(f);
    int rc = SQLITE_OK;
    if (j->spilled) {
        rc = j->spilled->pMethods->xClose(j->spilled);
        sqlite3_free(j->spilled);
        j->spilled = nullptr;
    }
    std::free(j->data);
    j->data = nullptr;
    j->size = j->capacity = 0;
    return rc;
}

// Moves the journal's records into a temporary file of the engine's own; the block is freed.
// The engine's error when the file cannot be made or written.
int spill(JournalFile *j)
{
    if (g_spillRefused.load(std::memory_order_relaxed))
        return SQLITE_IOERR_NOMEM;
    auto *file = static_cast<sqlite3_file *>(sqlite3_malloc(g_engine->szOsFile));
    if (!file)
        return SQLITE_IOERR_NOMEM;
    std::memset(file, 0, size_t(g_engine->szOsFile));
    const int flags = SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE
                      | SQLITE_OPEN_DELETEONCLOSE;
    int rc = g_engine->xOpen(g_engine, nullptr, file, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (file->pMethods)
            file->pMethods->xClose(file);
        sqlite3_free(file);
        return rc;
    }
    // In pieces smaller than the engine's file layer writes whole.
    constexpr sqlite3_int64 piece = 64 * 1024;
    for (sqlite3_int64 at = 0; at < j->size && rc == SQLITE_OK; at += piece)
        rc = file->pMethods->xWrite(file, j->data + at, int(std::min(piece, j->size - at)), at);
    if (rc != SQLITE_OK) {
        file->pMethods->xClose(file);
        sqlite3_free(file);
        return rc;
    }
    std::free(j->data);
    j->data = nullptr;
    j->capacity = 0;
    j->spilled = file;
    return SQLITE_OK;
}

int journalRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    const JournalFile *j = journal(f);
    if (j->spilled)
        return j->spilled->pMethods->xRead(j->spilled, buffer, amount, offset);
    if (amount < 0 || offset < 0)
        return SQLITE_IOERR_READ;
    const sqlite3_int64 available = std::clamp<sqlite3_int64>(j->size - offset, 0, amount);
    if (available > 0)
        std::memcpy(buffer, j->data + offset, size_t(available));
    if (available < amount) {
        std::memset(static_cast<unsigned char *>(buffer) + available, 0, size_t(amount - available));
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int journalWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    JournalFile *j = journal(f);
    if (j->spilled)
        return j->spilled->pMethods->xWrite(j->spilled, buffer, amount, offset);
    if (amount < 0 || offset < 0)
        return SQLITE_IOERR_WRITE;
    const sqlite3_int64 end = offset + amount;
    if (end > j->capacity) {
        sqlite3_int64 capacity = std::max<sqlite3_int64>(j->capacity * 2, 256 * 1024);
        while (capacity < end)
            capacity *= 2;
        const sqlite3_int64 limit = g_growthLimit.load(std::memory_order_relaxed);
        auto *grown = limit > 0 && capacity > limit ? nullptr : static_cast<unsigned char *>(std::realloc(j->data, size_t(capacity)));
        if (!grown) {
            const int rc = spill(j);
            return rc == SQLITE_OK ? j->spilled->pMethods->xWrite(j->spilled, buffer, amount, offset) : rc;
        }
        j->data = grown;
        j->capacity = capacity;
    }
    if (offset > j->size)
        std::memset(j->data + j->size, 0, size_t(offset - j->size));
    std::memcpy(j->data + offset, buffer, size_t(amount));
    j->size = std::max(j->size, end);
    return SQLITE_OK;
}

int journalTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    JournalFile *j = journal(f);
    if (j->spilled)
        return j->spilled->pMethods->xTruncate(j->spilled, size);
    j->size = std::clamp<sqlite3_int64>(size, 0, j->size);
    return SQLITE_OK;
}

int journalSync(sqlite3_file *, int) { return SQLITE_OK; }

int journalFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    if (JournalFile *j = journal(f); j->spilled)
        return j->spilled->pMethods->xFileSize(j->spilled, size);
    *size = journal(f)->size;
    return SQLITE_OK;
}

int journalLock(sqlite3_file *, int) { return SQLITE_OK; }

int journalCheckReservedLock(sqlite3_file *, int *reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int journalFileControl(sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; }

int journalSectorSize(sqlite3_file *) { return 0; }

int journalDeviceCharacteristics(sqlite3_file *) { return 0; }

const sqlite3_io_methods kJournalMethods = {
    1, // no shared memory, no memory map
    journalClose, journalRead, journalWrite, journalTruncate, journalSync, journalFileSize,
    journalLock, journalLock, journalCheckReservedLock, journalFileControl, journalSectorSize,
    journalDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

sqlite3_vfs g_vfs;

#ifdef KQZ_POSIX_FILES
using OpenCall = int (*)(const char *, int, int);
OpenCall g_open = nullptr;

// Besides files the engine opens only a folder (read-only, to push a new name to the disk) and
// the system's source of random bytes.
bool openable(const struct stat &st, const char *path, int flags)
{
    if (S_ISREG(st.st_mode))
        return true;
    if (S_ISDIR(st.st_mode))
        return (flags & O_ACCMODE) == O_RDONLY;
    return S_ISCHR(st.st_mode) && std::strcmp(path, "/dev/urandom") == 0;
}

int openFilesOnly(const char *path, int flags, int mode)
{
    // What is there now is not opened at all when it is no file (opening a device may act).
    struct stat st;
    if (::stat(path, &st) == 0 && !openable(st, path, flags)) {
        errno = ENXIO;
        return -1;
    }
    // Something put there since: the open does not wait for a pipe's other end, and the
    // descriptor tells what was opened.
    const int fd = g_open(path, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0)
        return fd;
    if (::fstat(fd, &st) != 0 || !openable(st, path, flags)) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status != -1)
            ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return fd;
}
#endif

int openFile(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    if (name == nullptr && (flags & SQLITE_OPEN_SUBJOURNAL)) {
        JournalFile *j = journal(f);
        j->data = nullptr;
        j->size = j->capacity = 0;
        j->spilled = nullptr;
        j->base.pMethods = &kJournalMethods;
        if (outFlags)
            *outFlags = flags;
        return SQLITE_OK;
    }
    return g_engine->xOpen(g_engine, name, f, flags, outFlags);
}

} // namespace

void installStatementJournal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Before the engine starts: the setting is refused once it has.
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 0);
        g_engine = sqlite3_vfs_find(nullptr);
        if (!g_engine)
            return;
#ifdef KQZ_POSIX_FILES
        // The engine's file layer opens every name through this call, its own logs' included.
        if (g_engine->iVersion >= 3 && g_engine->xGetSystemCall && g_engine->xSetSystemCall) {
            g_open = reinterpret_cast<OpenCall>(g_engine->xGetSystemCall(g_engine, "open"));
            if (g_open)
                g_engine->xSetSystemCall(g_engine, "open", reinterpret_cast<sqlite3_syscall_ptr>(openFilesOnly));
        }
#endif
        g_vfs = *g_engine; // the engine's own file layer for all but the statement journals
        g_vfs.zName = "kqz";
        g_vfs.pNext = nullptr;
        g_vfs.szOsFile = std::max<int>(g_engine->szOsFile, int(sizeof(JournalFile)));
        g_vfs.xOpen = openFile;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

void setStatementJournalGrowthLimit(long long bytes, bool spillRefused)
{
    g_growthLimit.store(bytes, std::memory_order_relaxed);
    g_spillRefused.store(spillRefused, std::memory_order_relaxed);
}

} // namespace kqz
