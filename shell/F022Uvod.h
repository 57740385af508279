#pragma once
// The introduction window, shown when the program starts until the user switches it off.

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kqz {

class TFRM022Uvod : public QDialog {
    Q_OBJECT
public:
    explicit TFRM022Uvod(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;      // the greeting
    QPlainTextEdit *MUvod = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *LPortal = nullptr;     // link to the portal's home page
    QCheckBox *CBUvod = nullptr;
    QPushButton *BBUvod = nullptr;
    QPushButton *Button1 = nullptr;
    QAction *APOmoc = nullptr;

    void BBUvodClick();
    void Button1Click();
    void LPortalClick();

    // The portal's home page that the link opens.
    static const QString PortalAddress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TFRM022Uvod *FRM022Uvod;

} // namespace kqz
