/*
 * The registry entries shared by the two utilities: their lists of areas, the main program's area
 * kept pointing to its current data directory, and locks on the chosen directories for a run. An
 * area is a value name below a key, with a directory as its string value; FillAreaList shows the
 * names and CheckedAreaDirectories reads each checked name back through ReadRegistryText, so an
 * item's text must stay its value name. LockDataDirectories fills a vector the caller owns, which
 * holds the locks for as long as the caller keeps it.
 */
#include "UOrodja.h"

#include "BeriReg.h"
#include "database.h"
#include "dialogs.h"
#include "registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

namespace kqz {

const QString PluvoKey = QStringLiteral("\\Software\\KQZ\\Pluvo");
const QString ObnovaKey = QStringLiteral("\\Software\\KQZ\\KQZObnova");

QString UtilitySuffix(const QStringList &arguments)
{
    // For the arguments {"program", "2"} the suffix is "_2"; parameters after the first are
    // ignored.
    return arguments.size() > 1 ? QStringLiteral("_") + arguments.at(1) : QString();
}

QString ReadRegistryText(const QString &key, const QString &name)
{
    return Registry::instance().readString(key, name).value_or(QString());
}

QList<QPair<QString, QString>> RegisteredAreas(const QString &key)
{
    Registry &reg = Registry::instance();
    QList<QPair<QString, QString>> out;
    for (const QString &name : reg.valueNames(key))
        out.append({name, reg.readString(key, name).value_or(QString())});
    return out;
}

void FillAreaList(QListWidget *list, const QString &key)
{
    list->clear();
    for (const auto &area : RegisteredAreas(key)) {
        auto *item = new QListWidgetItem(area.first, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // With exactly one area the list is disabled, so that area stays checked; an empty list stays
    // enabled.
    list->setEnabled(list->count() != 1);
}

QStringList CheckedAreaDirectories(const QListWidget *list, const QString &key)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << ReadRegistryText(key, list->item(i)->text());
    return out;
}

bool SameDirectory(const QString &a, const QString &b)
{
    // The canonical paths are used only when both directories exist; otherwise the cleaned paths
    // are compared with case, so "C:/a/../b" matches "C:/b".
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

void RegisterUtilityAreas(const TBeriReg &settings, const QStringList &before)
{
    Registry &reg = Registry::instance();
    const QString name = QStringLiteral("Morvik2013");
    for (const QString &key : {PluvoKey + QStringLiteral("\\Podatki"), ObnovaKey + QStringLiteral("\\Podatki")}) {
        // With no PATH in the settings, neither key is written.
        if (settings.PATH.isEmpty())
            continue;
        if (!reg.valueExists(key, name)) {
            reg.writeString(key, name, settings.PATH);
            continue;
        }
        // The entry follows the program from a directory it worked in before to the one it works
        // in now; one that names any other directory is the user's choice.
        const QString entry = reg.readString(key, name).value_or(QString());
        // Example: the entry is "C:/Stara", before holds "C:/Stara" and PATH is "D:/Nova", so the
        // entry is rewritten to "D:/Nova"; an entry "E:/Drugo" that is not in before stays as it
        // is.
        if (entry.isEmpty() || SameDirectory(entry, settings.PATH))
            continue;
        for (const QString &old : before)
            if (!old.isEmpty() && SameDirectory(entry, old)) {
                reg.writeString(key, name, settings.PATH);
                break;
            }
    }
    const QString dirs = PluvoKey + QStringLiteral("\\Direktoriji");
    // Pluvo's own directory is written only once and then left as it is.
    if (!reg.valueExists(dirs, QStringLiteral("Aplikacija")))
        reg.writeString(dirs, QStringLiteral("Aplikacija"), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString DirectoryInUseText(const QString &directory)
{
    return QStringLiteral("Podatke v mapi\n%1\nuporablja zagnan program Morvik2013. Zaprite ga in poskusite znova.")
        .arg(QDir::toNativeSeparators(directory));
}

bool LockDataDirectories(const QStringList &directories, std::vector<std::unique_ptr<DataDirectoryLock>> &locks)
{
    locks.clear();
    for (const QString &d : directories) {
        const QString dir = QDir::fromNativeSeparators(d);
        // Empty or missing entries are skipped, so a list with no existing directory answers true
        // with no locks.
        if (dir.isEmpty() || !QFileInfo(dir).isDir())
            continue;
        auto lock = std::make_unique<DataDirectoryLock>(dir);
        // A holder elsewhere is checked before this process takes its own lock. Any failure clears
        // the vector, which drops the locks already taken for the earlier directories.
        const bool held = DataDirectoryLock::isHeldElsewhere(dir);
        if (held || !lock->tryLock()) {
            locks.clear();
            // Only a lock that another program holds means it runs; any other failure says its own reason.
            if (held || lock->failure() == DirectoryFailure::HeldElsewhere)
                showMessage(MessageKind::Warning, DirectoryInUseText(d));
            else
                showMessage(MessageKind::Warning, QStringLiteral("Podatkov v mapi\n%1\nni mogoče zakleniti (%2).")
                                                      .arg(QDir::toNativeSeparators(d), lock->errorString()));
            return false;
        }
        locks.push_back(std::move(lock));
    }
    return true;
}

} // namespace kqz
