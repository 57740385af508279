#pragma once

namespace kqz {

// Makes the engine keep every statement journal in one growing block of memory of its own,
// reused by each statement of a transaction and released at its end. Installed once, before
// the engine's first connection; later calls do nothing.
void installStatementJournal();

// Test support: a journal's block may not grow past `bytes` (0: no bound), as when the memory
// it asks for is not there.
void setStatementJournalGrowthLimit(long long bytes);

} // namespace kqz
