#pragma once
// The registry entries shared by the two utilities: the areas (a name and a data directory)
// each may work on, the suffix that a command-line parameter adds to their values and keys, and
// what the installation writes for them.

#include <QList>
#include <memory>
#include <vector>

class QListWidget;
#include <QPair>
#include <QString>
#include <QStringList>

namespace kqz {

class DataDirectoryLock;
class TBeriReg;

extern const QString PluvoKey;      // "\Software\KQZ\Pluvo"
extern const QString ObnovaKey;     // "\Software\KQZ\KQZObnova"

// "_" + the first command-line parameter (arguments as QCoreApplication::arguments(), the
// program first), or empty when there is none.
QString UtilitySuffix(const QStringList &arguments);

// A value as text; a missing key or value, or one that is not a string, gives an empty text.
QString ReadRegistryText(const QString &key, const QString &name);

// The areas registered below key: value name and directory, in the order the store lists them.
QList<QPair<QString, QString>> RegisteredAreas(const QString &key);

// Fills a check list with the areas registered below key, all checked; with exactly one area
// the list cannot be changed.
void FillAreaList(QListWidget *list, const QString &key);
// The directories of the checked areas, in list order.
QStringList CheckedAreaDirectories(const QListWidget *list, const QString &key);

// The same directory, whether given through a link or not; a directory that is gone is
// compared by its path.
bool SameDirectory(const QString &a, const QString &b);

// What the installation writes on Windows and what cannot be shipped in the registry file,
// since it names this user's directories: the main program's data directory as an area of both
// utilities ("Morvik2013") and Pluvo's own directory. Written at the first start of any of the
// three programs; a value that is there already is left alone, except that the main program's
// area follows settings.PATH when it names one of the directories in `before` (those the main
// program worked in before this start).
void RegisterUtilityAreas(const TBeriReg &settings, const QStringList &before = {});

// Refuses a data directory that a running Morvik2013 holds: the utilities never touch a live
// database.
QString DirectoryInUseText(const QString &directory);

// Locks every existing directory of the list for the utility's run, so that Morvik2013 cannot
// start on it meanwhile. When a running Morvik2013 holds one of them, that is said, nothing
// stays locked and the answer is false.
bool LockDataDirectories(const QStringList &directories, std::vector<std::unique_ptr<DataDirectoryLock>> &locks);

} // namespace kqz
