#pragma once
// Tavra's start window: a greeting with advice, and the repair, archive and exit buttons.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace kqz {

class TFRM015OMni : public QWidget {
    Q_OBJECT
public:
    explicit TFRM015OMni(QWidget *parent = nullptr);

    QPlainTextEdit *MPozdrav = nullptr;
    QWidget *PGumbi = nullptr;
    QPushButton *BObn = nullptr;
    QPushButton *BArh = nullptr;
    QPushButton *BIzhod = nullptr;

    void BObnClick();
    // Starts Pluvo and waits until it ends; the windows do not respond meanwhile.
    void BArhClick();
    void BIzhodClick();
};

extern TFRM015OMni *FRM015OMni;

// Creates the two windows and runs the program.
int runTavra(int argc, char **argv);

} // namespace kqz
