#pragma once

namespace kqz {

// Makes the engine keep every statement journal in one growing block of memory of its own,
// reused by each statement of a transaction and released at its end, and makes every open of
// the engine's own files (a database, its journal, its write-ahead log and that log's index)
// take only a file: at a name where a pipe, a device or a socket stands, the open fails at once
// and the engine answers that it cannot open the file. Installed once, before the engine's first
// connection; later calls do nothing.
void installStatementJournal();

// Test support: a journal's block may not grow past `bytes` (0: no bound), as when the memory
// it asks for is not there; with `spillRefused` the temporary file it would move into cannot be
// had either.
void setStatementJournalGrowthLimit(long long bytes, bool spillRefused = false);

} // namespace kqz
