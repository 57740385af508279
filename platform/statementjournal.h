#pragma once

namespace kqz {

// Makes the engine keep every statement journal in one growing block of memory of its own,
// reused by each statement of a transaction and released at its end. Installed once, before
// the engine's first connection; later calls do nothing.
void installStatementJournal();

} // namespace kqz
