#pragma once
// Hands the collation routines to the engine layer: SL is the list order with case as the
// tie-break, SL_CI the list order alone. Every program calls this before it opens a database,
// so that SQL ordering and the incremental search of the lists are one piece of code. The
// order's version goes with them: a database whose indexes were built with another order has
// them rebuilt when it is opened.

namespace kqz {
void installTextCollations();
} // namespace kqz
