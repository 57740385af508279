#pragma once
// The error list's window: every check of the program writes its findings into the one list it
// shows (ErrorList), and the code that ran the checks decides from ImaNapake and ImaOpozorila
// whether to refuse, to ask or to show.

#include "ErrorList.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kqz {

class TFRM022Napake : public QDialog, public ErrorList {
    Q_OBJECT
public:
    explicit TFRM022Napake(QWidget *parent = nullptr);

    // Removes every line and both marks.
    void Pocisti();
    // 1: the question "&Da" / "&Ne"; any other value: close only. The mode stays until changed.
    void NastaviNacin(int mode);
    int Nacin() const { return m_mode; }
    // 0 when there was neither an error nor a warning to show (the lines stay); otherwise shows
    // the list modally, clears it and answers 1 ("&Da") or 2 ("&Ne", "Zapri" or closed).
    int PrikaziNapake();
    // The list's text as it stands, one line each.
    QString Besedilo();

    QPlainTextEdit *MNapake = nullptr;
    QWidget *POsnova = nullptr;
    QPushButton *BBNapake = nullptr;
    QWidget *PVprasanje = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

public slots:
    // Closing the window in any way answers 2.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Lines go into the memo when the list is read or shown, all at once: a check that finds
    // something on every one of many rows would otherwise lay out the memo once a line.
    void prenesi();
    qsizetype m_shown = 0;          // lines of the list the memo holds
    quint64 m_shownGeneration = 0;  // of the list's clearing they came after
    int m_mode = 0;
};

// The one instance, created at start-up with the other windows.
extern TFRM022Napake *FRM022Napake;

} // namespace kqz
