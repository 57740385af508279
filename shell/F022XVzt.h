#pragma once
// The about window: program name, version, maker and the machine's physical memory.

#include <QDialog>

class QAction;
class QLabel;
class QPushButton;

namespace kqz {

class TFRM022Xvzt : public QDialog {
    Q_OBJECT
public:
    explicit TFRM022Xvzt(QWidget *parent = nullptr);

    QLabel *LDlgImeProjekta = nullptr;
    QLabel *LVerzija = nullptr;
    QLabel *Pomnilnik = nullptr;
    QPushButton *OKButton = nullptr;
    QAction *Pomoc = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
};

extern TFRM022Xvzt *FRM022Xvzt;

// Physical memory as the window shows it: kilobytes grouped by thousands, then " KB".
QString MemoryText(quint64 bytes);

} // namespace kqz
