/*
 * Shows a directory as an indented list: the chain from the root down to it, then its
 * subdirectories one level deeper. Activating an item, by double click or Enter, rebuilds the list
 * around the path kept in that item's user data and emits directoryChanged with the new native
 * path. m_filling blocks activation while the list is rebuilt.
 */
#include "DirectoryListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace kqz {

namespace {
// Cleans the path and makes its separators native, both for display and for directory().
QString native(const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }
} // namespace

DirectoryListBox::DirectoryListBox(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemActivated, this, &DirectoryListBox::open);
}

void DirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirectoryListBox::open(QListWidgetItem *item)
{
    // Ignored while the list is being filled, and for Enter when there is no current item.
    if (!m_filling && item)
        setDirectory(item->data(Qt::UserRole).toString());
}

void DirectoryListBox::setDirectory(const QString &directory)
{
    m_filling = true;
    clear();
    QStringList chain;
    QDir up(QDir::fromNativeSeparators(directory));
    up.makeAbsolute();
    m_directory = native(up.absolutePath());
    // The chain runs from the root down to the chosen directory, as cdUp stops at the root:
    // /home/user gives /, /home, /home/user.
    chain.prepend(up.absolutePath());
    while (up.cdUp())
        chain.prepend(up.absolutePath());
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    int depth = 0;
    for (const QString &p : std::as_const(chain)) {
        // Two spaces per level; the root item shows its full native path, deeper items only their
        // own name.
        auto *item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + (depth == 0 ? native(p) : QFileInfo(p).fileName()), this);
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    // The chosen directory, last in the chain, becomes the current item.
    setCurrentRow(count() - 1);
    const QDir here(chain.last());
    for (const QString &sub : here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto *item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + sub, this);
        item->setData(Qt::UserRole, here.filePath(sub));
    }
    m_filling = false;
    emit directoryChanged(m_directory);
}

} // namespace kqz
