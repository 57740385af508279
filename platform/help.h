#pragma once
// Help: topics are paths of HTML pages below the help directory, written with "\" as in
// "Podatki dohodnine\Izpis podatkov.htm". They resolve without regard to case and open in the
// browser as file URLs; nothing is ever started through a command line.

#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QWidget;

namespace kqz {

// The directory of the help pages: the one that holds the help file (paths.h, helpFile()).
QString helpDirectory();

// The page of a topic below `directory`, matching every part of the path without regard to
// case; empty when there is no such file. Parts "." and ".." never match.
QString resolveHelpTopic(const QString &directory, const QString &topic);

// Opens a URL in the browser. Tests install their own to see what would open; an empty
// function restores QDesktopServices::openUrl.
using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);
bool openUrl(const QUrl &url);

// The page of the help's contents.
extern const QString HelpContentsTopic;

// Opens the topic's page from the help directory; an empty topic opens the contents. A topic
// that has no page is reported in a warning box; answers whether a page was handed to the browser.
bool showHelpTopic(const QString &topic);

// F1 anywhere in the window opens the help: the topic the function gives when the key is pressed,
// or the contents for a window without a topic of its own. Answers the action it added.
QAction *addHelpKey(QWidget *window, std::function<QString()> topic = {});

} // namespace kqz
