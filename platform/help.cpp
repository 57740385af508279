/*
 * Turns a help topic into a page below the help directory and opens it through a replaceable URL
 * opener, with an F1 action that wires this into a window. The path is addHelpKey, then
 * showHelpTopic, then resolveHelpTopic on helpDirectory(), then openUrl. resolveHelpTopic walks
 * the topic's parts one directory at a time, matching each part against what is on disk without
 * regard to case. openUrl uses the opener installed by setUrlOpener when there is one, and
 * QDesktopServices otherwise.
 */
#include "help.h"

#include "dialogs.h"
#include "guard.h"
#include "paths.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace kqz {

const QString HelpContentsTopic = QStringLiteral("index.htm");

namespace {
// A function-local static, made on the first call, holds the opener that setUrlOpener replaces;
// while it is empty, openUrl falls back to QDesktopServices.
UrlOpener &openerSlot()
{
    static UrlOpener opener;
    return opener;
}

// The entry of `dir` named `name` without regard to case; an exact match wins.
QString findEntry(const QDir &dir, const QString &name)
{
    if (dir.exists(name))
        return name;
    // Hidden and system entries are listed too, so a topic naming one still resolves; the first
    // case-insensitive match in the listing's order is taken.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return QString();
}
} // namespace

QString helpDirectory()
{
    const QString file = helpFile();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QString resolveHelpTopic(const QString &directory, const QString &topic)
{
    if (directory.isEmpty())
        return QString();
    // Backslashes become slashes and empty parts are dropped: "Podatki\Izpis.htm" gives
    // ["Podatki", "Izpis.htm"], and "a//b" reads as "a/b".
    QString t = topic;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = t.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    QDir dir(directory);
    QString path = dir.absolutePath();
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // Refusing "." and ".." keeps every step inside the directory reached so far, so the
        // result always lies below `directory`.
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        const QString entry = findEntry(QDir(path), part);
        if (entry.isEmpty())
            return QString();
        path += QLatin1Char('/') + entry;
        const QFileInfo info(path);
        // Every part but the last must be a directory and the last a file, so a topic that names a
        // directory gives an empty result.
        if (i + 1 < parts.size() ? !info.isDir() : !info.isFile())
            return QString();
    }
    // The path is absolute and spelled as the entries are on disk, not as the topic wrote them.
    return path;
}

void setUrlOpener(UrlOpener opener) { openerSlot() = std::move(opener); }

bool openUrl(const QUrl &url)
{
    if (openerSlot())
        return openerSlot()(url);
    return QDesktopServices::openUrl(url);
}

bool showHelpTopic(const QString &topic)
{
    // Without a topic the help opens at its contents, as the help viewer does.
    const QString page = resolveHelpTopic(helpDirectory(), topic.trimmed().isEmpty() ? HelpContentsTopic : topic);
    if (page.isEmpty()) {
        showMessage(MessageKind::Warning, QStringLiteral("Ne najdem strani pomoči \"%1\".").arg(topic));
        return false;
    }
    if (openUrl(QUrl::fromLocalFile(page)))
        return true;
    // No program on this computer opens web pages: the user can still open the file by hand.
    showMessage(MessageKind::Warning,
                QStringLiteral("Strani pomoči ni bilo mogoče odpreti, ker ni programa za prikaz spletnih strani.\n"
                               "Stran pomoči je v datoteki:\n%1")
                    .arg(QDir::toNativeSeparators(page)));
    return false;
}

QAction *addHelpKey(QWidget *window, std::function<QString()> topic)
{
    auto *action = new QAction(window);
    action->setObjectName(QStringLiteral("APomoc"));
    action->setShortcut(QKeySequence(Qt::Key_F1));
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    // The lambda keeps its own copy of `topic` and calls it only when the key is pressed, so the
    // window's topic at that moment is used.
    QObject::connect(action, &QAction::triggered, window, [window, topic] {
        guarded(window, [&topic] { showHelpTopic(topic ? topic() : HelpContentsTopic); });
    });
    return action;
}

} // namespace kqz
