#pragma once
// What stands at the names the engine opens for a database (the file, its rollback journal, its
// write-ahead log and that log's index), judged before the engine opens any of them. The engine
// plays into a file whatever log it finds beside it and opens every name for reading to see
// whether it is hot: a pipe at one of them would hold it for good, another database's log would
// bring that database's rows in. The program and the repair program both ask here first.

#include <QList>
#include <QString>
#include <QStringList>

namespace kqz {

// What stands at a name, after links; found without opening it. `Link` is never answered by
// fileKindAt(): it names a link that leads to a file, where only a file of its own may stand.
enum class FileKind { Missing, Regular, Directory, Pipe, Socket, Device, BrokenLink, Other, Link };
FileKind fileKindAt(const QString &path);
// The kind in the user's words: "mapa", "cev (FIFO)", ...
QString fileKindText(FileKind kind);

// The endings of the logs the engine keeps beside a database file.
const QStringList &databaseLogSuffixes();

struct DatabaseFiles {
    QString database;
    // Each name among the file and its logs at which something other than a file stands.
    struct NotAFile {
        QString path;
        FileKind kind;
        bool isDatabase;
    };
    QList<NotAFile> notFiles;
    // A write-ahead log with writes in it beside a file whose header does not say it keeps one
    // (the program never keeps one): another database's.
    bool foreignWriteAheadLog = false;

    bool usable() const { return notFiles.isEmpty(); }
    // Why the database cannot be opened, naming each such name; `around` goes before and after
    // every path ("\n" in a message box, " " in a line of a list). Empty when it can.
    QString refusal(const QString &around) const;
};

// Looks at the file and its logs; never opens anything that is not a file.
DatabaseFiles inspectDatabaseFiles(const QString &databaseFile);

// Moves whatever stands at the file's name with each of `suffixes` (a link as itself) away from
// that name, to the same name with `mark`, the date and the time after it, never over anything.
// Answers where they went, in the order of `suffixes`. Raises DatabaseError when one cannot be
// moved (those moved before it stay moved).
QStringList setLogsAside(const QString &databaseFile, const QStringList &suffixes, const QString &mark);

// Moves another database's write-ahead log (and its index) away from the names the engine reads,
// under dated names beside them, so that the file is read as it stands and the log is kept.
// Answers where they went, the log first; nothing when there was none. Raises DatabaseError when
// one cannot be moved. Call only while holding the directory's lock.
QStringList setForeignLogsAside(const QString &databaseFile);
// What the user is told of that, in one sentence; `around` as for refusal().
QString foreignLogsText(const QString &databaseFile, const QStringList &setAside, const QString &around);

} // namespace kqz
