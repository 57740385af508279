#pragma once
// Pluvo's start window: a greeting with a warning, and the archive, restore and exit buttons.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kqz {

class TFRM015XMni : public QWidget {
    Q_OBJECT
public:
    explicit TFRM015XMni(QWidget *parent = nullptr);

    QPlainTextEdit *MPozdrav = nullptr;
    QWidget *PGumbi = nullptr;
    QPushButton *BArh = nullptr;
    QPushButton *BRes = nullptr;
    QPushButton *BIzhod = nullptr;

    void BArhClick();
    void BResClick();
    void BIzhodClick();
};

extern TFRM015XMni *FRM015XMni;

// Creates the four windows and runs the program.
int runPluvo(int argc, char **argv);

} // namespace kqz
