#pragma once
// The main window: shows the working year and carries the main menu.

#include <QMainWindow>

namespace kqz {

class TFRM022XMni : public QMainWindow {
    Q_OBJECT
public:
    explicit TFRM022XMni(QWidget *parent = nullptr);
};

extern TFRM022XMni *FRM022XMni;

} // namespace kqz
