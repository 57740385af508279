#include "F022XMni.h"

namespace kqz {

TFRM022XMni *FRM022XMni = nullptr;

TFRM022XMni::TFRM022XMni(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FRM022XMni"));
    setWindowTitle(QStringLiteral("FRM022XMni - Kontrolni podatki za dohodnino"));
}

} // namespace kqz
