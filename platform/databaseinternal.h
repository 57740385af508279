#pragma once
// What the files of the engine layer share among themselves; nothing outside them includes it.

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <mutex>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace kqz {

// collations.cpp: the code SQLite calls for SL, SL_CI, upper() and lower().
int collateSl(void *, int na, const void *a, int nb, const void *b);
int collateSlCi(void *, int na, const void *a, int nb, const void *b);
template <bool Upper>
void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv);
// Rebuilds the indexes over text when the file's were built with another order of the
// collations (see setTextCollations).
void reindexForOrder(QSqlDatabase &db);

// lockwait.cpp: the busy handler every connection waits with.
int waitForLock(void *handle, int count);
// Waits set by setBusyTimeout; every other connection waits kDefaultBusyTimeoutMs.
extern std::mutex g_timeoutsMutex;
extern QHash<sqlite3 *, int> g_timeouts;
// What the last wait of this thread that ended without the lock found: the file, when the lock
// was one the program cannot explain; empty otherwise.
extern thread_local QString t_unexplainedLock;

} // namespace kqz
