#pragma once
// Repair of the tables of a database directory, table by table, as the repair program runs it.
//
// The damaged file is only ever read (read-only, without the program's start-up steps), never
// written. A table is first read whole and checked with its indexes. A table that fails the
// check, or whose own pages cannot be read, is rebuilt from every row that can still be read:
// the whole database file is then written anew beside the old one (the other tables copied,
// the damaged table salvaged around its unreadable pages, every index built in the new file)
// and put in its place in one rename; the damaged file stays beside it, byte for byte as it
// was, under a name of its own, so nothing the user had is thrown away. The tables the program
// knows are built by the program's own statements, with its schema markers. Progress and findings are reported through
// the two events while the work runs; a table that cannot be repaired raises DatabaseError.

#include "errors.h"
#include "pagesalvage.h"
#include "rebuildleftover.h"
#include "rollbackjournal.h"
#include "tables.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace kqz {

class SchemaGuard;

class TableRepair {
public:
    // The database of the directory (databaseFileName()). Nothing is opened yet.
    explicit TableRepair(const QString &directory);
    ~TableRepair();
    TableRepair(const TableRepair &) = delete;
    TableRepair &operator=(const TableRepair &) = delete;

    // Whether the directory holds a database file at all.
    bool databaseExists() const;
    // Whether nothing at all stands at the database's name (not even a link) and nothing but
    // files at its logs': there is no database to repair.
    bool noDatabase() const;
    // Why the database cannot be read at all, in Slovene: no file at its name, or something that
    // is no file at its name or at one of its logs' (never opened). Empty when it can.
    QString unusableFiles() const;
    // The tables of the database in the order they were created; raises DatabaseError when the
    // file or its list of tables cannot be read.
    QStringList tables();

    // Checks and repairs one table; raises DatabaseError when it cannot be repaired.
    void repair(const QString &table);
    // Reads the first row of the table and lets it go again; raises DatabaseError on failure.
    void openAndClose(const QString &table);
    // Closes the database.
    void close();

    // The tables the program itself knows, with the statements that create each (the table
    // first, then its indexes and triggers): the file is rebuilt by them when its own schema
    // cannot be read. A table whose rows are not wanted back (the program builds it anew) is
    // still named, so that its pages are recognised. A table built by the program's statements
    // gets its marker when the file held it in the program's own form (the same CREATE, its
    // marker of the same version), so that the program's next start finds nothing to rebuild.
    struct KnownTable {
        QString name;
        QStringList statements;
        bool keepRows = true;
        std::optional<TableMarker> marker = std::nullopt;
        // Statements of its indexes and triggers as earlier versions of the program made them: a
        // file that holds one of them is in the program's own form, not a changed one.
        QStringList formerStatements = {};
    };
    QList<KnownTable> KnownTables;

    // Rebuilds the file from the rows on its pages, for a file whose schema or header the
    // engine cannot read. Raises DatabaseError when no row can be read back.
    void salvageFromPages();

    // The record reached and the percentage done, while a table is read or copied.
    std::function<void(qint64 record, int percent)> OnRepairProgress;
    // One finding or step, in the user's language.
    std::function<void(const QString &message)> OnRepairLog;
    // Asked while rows are read from the pages: true, when it turned so while they were read,
    // stops the reading and the rebuild, and the damaged file stays as it was (DatabaseError
    // with code SQLITE_INTERRUPT). Cancelling at any other time stops nothing here.
    std::function<bool()> Cancelled;
    // Whether a reading of the pages was stopped so.
    bool salvageStopped() const { return m_stopped; }

    // Where the damaged file was kept when the database was rebuilt, or when a journal that was
    // not its own was set aside with it (empty otherwise).
    QString keptDamagedFile() const { return m_kept; }
    // Where a journal beside the database that belonged to another file was set aside (empty
    // when there was none): the database was read as it stood.
    QString foreignJournal() const { return m_foreignJournal; }
    // Where write-ahead logs of other databases found beside it were set aside (the database
    // never keeps one: it was read as it stood).
    QStringList foreignLogs() const { return m_foreignLogs; }
    // Where the journal of an unfinished write is kept that could not be played into the file
    // (empty when there was none): the file was read with that write half done, so rows may be
    // missing.
    QString unusableJournal() const;
    // Called when a rebuilt file is written and about to take the damaged file's place:
    // keptDamagedFile() and the losses already tell the outcome. What it writes outlives a kill
    // during the swap.
    std::function<void()> OnBeforeReplace;
    // Tests: called with the name of the copy of the file's rollback journal once it is made,
    // before it is read.
    std::function<void(const QString &copy)> OnJournalCopied;

    // What a rebuild kept of a table against what its indexes say it held.
    struct Loss {
        qint64 kept = 0;
        qint64 lost = 0;      // rows known to be lost
        bool unknown = false;    // rows were lost, how many cannot be told
        bool unverified = false; // nothing tells how many rows there were
        bool schemaRefused = false; // a statement of the file's schema for it was not run
        qint64 cut = 0;       // rows kept without the columns their broken overflow chain held
        bool any() const { return lost > 0 || unknown || unverified || schemaRefused || cut > 0; }
    };
    // The loss of a table in the rebuilds of this database so far (none when it was not rebuilt).
    Loss lossOf(const QString &table) const;
    // The tables of the damaged file that a rebuild left out: the file's statement for them was
    // refused and the program does not know them.
    QStringList droppedTables() const { return m_dropped; }
    // The tables rebuilds of this database lost rows of (or refused statements of), by their names.
    QStringList tablesWithLoss() const;

    // The check of the whole file that the program runs at start (the free-page list, the
    // pages that no table owns, every table and index); empty when the program would open it.
    QStringList wholeFileProblems();
    // Runs that check and rebuilds the file when it fails; raises DatabaseError when the
    // rebuilt file still fails it. Answers whether the file was rebuilt.
    bool repairWholeFile();

private:
    class LossesUndone;
    sqlite3 *handle();
    // Whether an engine failure is one to read the file's pages around (isReadFailure()); raises
    // DatabaseError naming what stands at the database's names when something there is no file.
    bool readFailure(int code);
    void log(const QString &text);
    // A finding: what failed, the reason in Slovene and the engine's own words in parentheses.
    void logEngine(int code, const QString &what, const QString &engineText);
    qint64 indexedRowCount(sqlite3 *h, const QString &schema, const QString &table);
    void progress(qint64 record, int percent);
    enum class Scan { Readable, Damaged };
    Scan scanTable(const QString &table);
    QStringList checkTable(const QString &table);
    void rebuildDatabase();
    void rebuildFromPages();
    void buildReplacement(const QString &encoding, int pageSize, const std::function<void(sqlite3 *, SchemaGuard &)> &fill);
    const KnownTable *knownTable(const QString &name) const;
    QString knownStatement(const QString &type, const QString &name) const;
    bool isFormerStatement(const QString &name, const QString &sql) const;
    bool createTable(SchemaGuard &guard, const QString &name, const QString &sql);
    void createSchemaObjects(SchemaGuard &guard, sqlite3 *h, const QList<SchemaEntry> &objects);
    qint64 insertSalvaged(sqlite3 *h, const QString &schema, const QString &table, const QString &source);
    QStringList sourceColumns(const QString &table) const;
    void createKnownTable(SchemaGuard &guard, sqlite3 *h, const KnownTable &known, const QString &fileSql);
    void finishKnownTables(sqlite3 *h);
    PageSalvage *pageSalvage(bool forRebuild = true);
    SalvageControl salvageControl(bool cancellable);
    void salvageStarts();
    bool stopSalvage();
    bool chainsShared(const QString &table, bool fromEngine);
    bool treeCrossed(const QString &table);
    bool chainsCut(const QString &table);
    bool indexReadsWhole(const QString &index);
    void logFindings(const QStringList &findings);
    qint64 copyTable(sqlite3 *h, const QString &table, bool hasRowid);
    qint64 salvageTable(sqlite3 *h, const QString &table, const QStringList &columns, bool hasRowid);

    QString undoneCopyFile() const;
    void readUndoneCopy(const QString &suffix);
    void removeUndoneCopy();
    void setForeignLogAside();
    bool passesStartCheck(const QString &file);
    enum class JournalFit { Own, Foreign, Unusable };
    JournalFit readableJournal(const QString &journal, RollbackJournal &records, QString *why);
    bool rollbackFits(const QString &undone, const RollbackJournal &journal, QString *why);
    void setJournalAside(const QString &suffix, const QString &why);
    void setJournalUnusable(const QString &suffix, const QString &why);
    QString newKeptName() const;

    QString m_directory;
    QString m_target; // the database of the directory, which a rebuild replaces
    QString m_file;   // the file read: the database, or a copy of it with an unfinished write undone
    QString m_connection;
    QString m_kept;
    QString m_foreignJournal;
    QStringList m_foreignLogs;
    bool m_journalUnusable = false;
    bool m_journalMended = false; // its header's page size was mended in the copy that was undone
    // Tables whose rows the engine's check found missing from their indexes: the engine's reading
    // of them is not trusted, they are taken from their pages.
    QSet<QString> m_fromPages;
    qint64 m_cutRows = 0; // kept by the last insertSalvaged without the columns their chain held
    QHash<QString, Loss> m_losses;
    // The tables of the file being rebuilt that the program's statements built; those whose
    // file statement was the program's own get their marker.
    QList<const KnownTable *> m_builtKnown;
    QStringList m_markerDue;
    QHash<QString, qint64> m_fileMarkers; // the versions the file's markers give, by table
    QHash<QString, QString> m_sourceSql; // the statement a table's rows are read from its pages by
    QString m_freshConnection;
    QStringList m_dropped;
    std::unique_ptr<PageFile> m_pageFile;
    std::unique_ptr<PageSalvage> m_pageSalvage;
    // The file m_pageSalvage reads (the check of the chains and a rebuild of the same file share
    // one reading of it), and whether its findings were told.
    QString m_salvageFile;
    bool m_findingsLogged = false;
    QList<SchemaEntry> m_schema; // of the file being rebuilt, as the engine read it
    bool m_salvageSkipped = false;
    bool m_cancelledBefore = false; // the user cancelled before the reading of the pages began
    bool m_stopped = false;
    qint64 m_record = 0;
    int m_percent = 0;
};

// Whether an engine result code (basic or extended) is a failure to open or read the damaged
// file, whatever the engine calls it (damage, a function its schema names that this connection
// refuses, a journal it cannot roll back read-only): its rows are then read from its pages. Not
// so a lock another program holds, a full disk, memory running out or an interruption, which
// reading the pages would not mend.
bool isReadFailure(int code);

} // namespace kqz
