#pragma once
// The schema builder: at every start it creates each missing table of the main database,
// rebuilds each table whose schema marker differs from the catalogue's, and fills a code list
// with its built-in rows when it creates it; the hints table is built anew every time. A table
// whose marker matches but whose indexes or triggers were made by another text (an earlier
// version of the program) keeps its rows where they are: only those objects are made anew.

#include <QString>
#include <functional>

namespace kqz {

// Prepares the tables of the open connection "MORVIK" (the main data module's DBOsnova) in the
// data directory, which it creates when missing. The whole build is one transaction (one wait
// for the disk); each table's build is a savepoint inside it, its marker last, so that a build
// cut short is simply done again at the next start. Raises Error naming the table when the
// engine refuses; that table's work is undone and the tables handled before stay as they are.
// Answers true.
bool PripraviBaze(const QString &dataDir);

// The name of the main database connection: "MORVIK".
extern const QString ImeBaze;

// Called inside each table's build transaction, after its rows and before its marker (and where
// only its indexes and triggers are made anew, after them). Lets a test stop the builder halfway
// through a table; empty in the program.
void SetTableBuildHook(std::function<void(const QString &table)> hook);

} // namespace kqz
