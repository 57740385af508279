#pragma once
// Whether the rollback journal beside a database may be played into it. The engine plays any
// journal it finds beside a file at the first read: at the page size the journal's header says,
// cutting the file to the size the header gives, and it deletes the journal afterwards whether
// any record of it could be read or not. A damaged journal of the file's own then undoes nothing
// (or cuts the file) and takes the only record of the write with it; another database's brings
// that database's pages in. The program's start and the repair program ask here first.

#include <QString>

namespace kqz {

struct RollbackJournal;
struct SalvageControl;

// Whether the file passes the check the program runs at its start, read as it stands (read only,
// through the connection named `connection`, closed again).
bool passesStartCheck(const QString &file, const QString &connection);

// Whether the file as the journal's rollback leaves it (`undone`, a copy of `file` into which
// the engine played the journal) is `file` undone: the pages put back belong to the trees the
// file's schema names. A journal of another database puts its own pages over this file's: its
// first page counts other changes, its schema names this file's tables at pages where this file
// has others, or a tree the file has whole comes to reach pages of another table's rows, or
// breaks. False with the reason (in the user's words) when it does not fit.
bool rollbackFitsFile(const QString &file, const QString &undone, const RollbackJournal &journal, QString *why, const SalvageControl &control);

struct JournalJudgement {
    enum class Verdict {
        None,       // nothing the engine would play
        Own,        // the file's own, read whole and fitting: the engine may play it
        Unreadable, // its records do not read whole: never played, never deleted, the file never cut
        Foreign,    // read whole, but it does not fit the file: another file's
    };
    Verdict verdict = Verdict::None;
    QString why; // for Unreadable and Foreign, in the user's words
};

// Judges the rollback journal beside `databaseFile` before the engine opens the file: its
// records are read with its header's own values, and one that reads whole is played into a copy
// of the file beside it (taken away again) to see whether it fits. Raises DatabaseError when the
// journal or the file cannot be read or the copy cannot be made. Call only while holding the
// directory's lock, once inspectDatabaseFiles() found nothing but files at the names.
JournalJudgement judgeRollbackJournal(const QString &databaseFile);
// The copy the judgement plays a journal into, beside the file; a kill may leave it behind, and
// the next judgement takes it away first.
QString journalTrialFile(const QString &databaseFile);

// Moves the journal beside the file away from the name the engine reads, under a dated name
// beside it, so that the file is read as it stands and the journal is kept. Answers where it
// went. Raises DatabaseError when it cannot be moved.
QString setJournalAside(const QString &databaseFile);
// What the user is told of a journal set aside because it does not fit the file, in one
// sentence; `around` goes before and after every path ("\n" in a message box, " " in a line).
QString foreignJournalText(const QString &databaseFile, const QString &setAside, const QString &why, const QString &around);

} // namespace kqz
