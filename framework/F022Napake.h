#pragma once
// The error list: every check of the program writes its findings here, and the code that ran
// the checks decides from ImaNapake and ImaOpozorila whether to refuse, to ask or to show.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kqz {

class TFRM022Napake : public QDialog {
    Q_OBJECT
public:
    explicit TFRM022Napake(QWidget *parent = nullptr);

    // Removes every line and both marks.
    void Pocisti();
    // Each ignores an empty text (no line, no mark).
    void DodajNapako(const QString &text);
    void DodajOpozorilo(const QString &text);
    void DodajVrstico(const QString &text);
    // 1: the question "&Da" / "&Ne"; any other value: close only. The mode stays until changed.
    void NastaviNacin(int mode);
    int Nacin() const { return m_mode; }
    // 0 when there was neither an error nor a warning to show (the lines stay); otherwise shows
    // the list modally, clears it and answers 1 ("&Da") or 2 ("&Ne", "Zapri" or closed).
    int PrikaziNapake();
    // The list's text as it stands, one line each.
    QString Besedilo();

    bool ImaNapake = false;
    bool ImaOpozorila = false;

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
    void append(const QString &line);
    // Lines go into the memo when the list is read or shown, all at once: a check that finds
    // something on every one of many rows would otherwise lay out the memo once a line.
    void prenesi();
    QStringList m_cakajo;
    int m_mode = 0;
};

// The one instance, created at start-up with the other windows.
extern TFRM022Napake *FRM022Napake;

} // namespace kqz
