#pragma once
// Repair of the tables of a database directory, table by table, as the repair program runs it.
//
// A table is first read whole and checked with its indexes. Indexes that disagree with their
// table are rebuilt in place. A table whose own pages cannot be read is rebuilt from every row
// that can still be read: the whole database file is then written anew beside the old one
// (the other tables and all indexes copied, the damaged table salvaged around its unreadable
// pages) and put in its place in one rename; the damaged file stays beside it under a name of
// its own, so nothing the user had is thrown away. Progress and findings are reported through
// the two events while the work runs; a table that cannot be repaired raises DatabaseError.

#include "errors.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace kqz {

class TableRepair {
public:
    // The database of the directory (databaseFileName()). Nothing is opened yet.
    explicit TableRepair(const QString &directory);
    ~TableRepair();
    TableRepair(const TableRepair &) = delete;
    TableRepair &operator=(const TableRepair &) = delete;

    // Whether the directory holds a database file at all.
    bool databaseExists() const;
    // The tables of the database in the order they were created; raises DatabaseError when the
    // file or its list of tables cannot be read.
    QStringList tables();

    // Checks and repairs one table; raises DatabaseError when it cannot be repaired.
    void repair(const QString &table);
    // Reads the first row of the table and lets it go again; raises DatabaseError on failure.
    void openAndClose(const QString &table);
    // Closes the database.
    void close();

    // The record reached and the percentage done, while a table is read or copied.
    std::function<void(qint64 record, int percent)> OnRepairProgress;
    // One finding or step, in the user's language.
    std::function<void(const QString &message)> OnRepairLog;

    // Where the damaged file was kept when the database was rebuilt (empty otherwise).
    QString keptDamagedFile() const { return m_kept; }

    // What a rebuild kept of a table against what its indexes say it held.
    struct Loss {
        qint64 kept = 0;
        qint64 lost = 0;      // rows known to be lost
        bool unknown = false; // rows were lost, how many cannot be told
        bool any() const { return lost > 0 || unknown; }
    };
    // The loss of a table in the rebuilds of this database so far (none when it was not rebuilt).
    Loss lossOf(const QString &table) const;

    // The check of the whole file that the program runs at start (the free-page list, the
    // pages that no table owns, every table and index); empty when the program would open it.
    QStringList wholeFileProblems();
    // Runs that check and rebuilds the file when it fails; raises DatabaseError when the
    // rebuilt file still fails it. Answers whether the file was rebuilt.
    bool repairWholeFile();

private:
    sqlite3 *handle();
    void log(const QString &text);
    // A finding with the engine's own (English) words: a Slovene line goes before it.
    void logEngine(int code, const QString &text);
    qint64 indexedRowCount(sqlite3 *h, const QString &schema, const QString &table);
    void progress(qint64 record, int percent);
    enum class Scan { Readable, Damaged };
    Scan scanTable(const QString &table);
    QStringList checkTable(const QString &table);
    void rebuildDatabase();
    qint64 copyTable(sqlite3 *h, const QString &table, bool hasRowid);
    qint64 salvageTable(sqlite3 *h, const QString &table, const QStringList &columns, bool hasRowid);

    QString m_directory;
    QString m_file;
    QString m_connection;
    QString m_kept;
    QHash<QString, Loss> m_losses;
    bool m_salvageSkipped = false;
    qint64 m_record = 0;
    int m_percent = 0;
};

} // namespace kqz
