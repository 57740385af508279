#pragma once
// Pluvo's archive picker: which archive to restore. The caller sets Lokacija (the archive
// dialog's location) and shows it modally; result 1 leaves the chosen archive's path without
// its extension in Izbira.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kqz {

class DirectoryListBox;
class DriveComboBox;
class FileListBox;

class TFRM015XRes : public QDialog {
    Q_OBJECT
public:
    explicit TFRM015XRes(QWidget *parent = nullptr);

    QString Lokacija;
    QString Izbira;

    DriveComboBox *DCBRes = nullptr;
    DirectoryListBox *DLBRes = nullptr;
    FileListBox *FLBRes = nullptr;
    QLineEdit *EMaska = nullptr;
    QPushButton *BBIzbRes = nullptr;
    QPushButton *BBPreRes = nullptr;

    void FormShow();
    // False when nothing was selected: the picker stays open.
    bool BBIzbResClick();
    void DCBResClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TFRM015XRes *FRM015XRes;

} // namespace kqz
