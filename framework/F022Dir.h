#pragma once
// The directory picker: the delivery dialog lets the user choose the output directory here.
// The caller presets EDir with a path and shows it modally; result 1 leaves the chosen
// directory in EDir, ending in a separator, and 2 means cancelled. The program's database
// directory is never accepted.

#include "DirectoryListBox.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kqz {

class TFRM022Dir : public QDialog {
    Q_OBJECT
public:
    explicit TFRM022Dir(QWidget *parent = nullptr);

    // The directory list's directory (native separators).
    QString Directory() const { return m_directory; }
    void SetDirectory(const QString &directory);
    // Where label, drive box and directory list begin: 76 while shown, 4 as designed.
    int LeftEdge() const;

    // The help page that F1 opens; set by the caller before the showing.
    QString HelpTopic;

    QLabel *LDir = nullptr;
    QComboBox *DCBDir = nullptr;
    DirectoryListBox *DLBDir = nullptr;
    QLineEdit *EDir = nullptr;
    QLineEdit *Edit1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QPushButton *BIzberi = nullptr;
    QPushButton *BPreklici = nullptr;

    void BIzberiClick();
    // Creates the directory named in Edit1 inside the list's directory; raises Error when that
    // is not possible (names with a path separator or ".." are refused) and when a file of that
    // name is in the way.
    void SpeedButton1Click();

public slots:
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void setLeftEdge(int left);
    void driveChanged(int index);
    void listChanged(const QString &directory);

    QVBoxLayout *m_left = nullptr;
    QString m_directory;
};

extern TFRM022Dir *FRM022Dir;

} // namespace kqz
