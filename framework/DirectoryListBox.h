#pragma once
// The directory list of the directory pickers: the chosen directory, every directory above it
// and the directories inside it, as the class library's list showed them. Activating an entry
// (double click or Enter) opens that directory; it does not choose it.

#include <QListWidget>

namespace kqz {

class DirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget *parent = nullptr);
    QString directory() const { return m_directory; }
    void setDirectory(const QString &directory);

signals:
    void directoryChanged(const QString &directory);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(QListWidgetItem *item);
    QString m_directory;
    bool m_filling = false;
};

} // namespace kqz
