#pragma once
// Pluvo's directory picker: where a new archive goes. The caller sets Lokacija (the archive
// dialog's location) and shows it modally; result 1 leaves the chosen directory in Izbira.

#include <QDialog>

class QPushButton;

namespace kqz {

class DirectoryListBox;
class DriveComboBox;

class TFRM015XArh : public QDialog {
    Q_OBJECT
public:
    explicit TFRM015XArh(QWidget *parent = nullptr);

    QString Lokacija;
    QString Izbira;

    DirectoryListBox *DLBdir = nullptr;
    DriveComboBox *DCBdrv = nullptr;
    QPushButton *BBShrani = nullptr;
    QPushButton *BBZapri = nullptr;

    void FormShow();
    void BBShraniClick();
    void DCBdrvClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TFRM015XArh *FRM015XArh;

} // namespace kqz
