#pragma once
// The entry window of VIRODIV.DAT.

#include "D022vodiv.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVodiv : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVodiv(TDM022vodiv &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DVodiv")); }
};

extern TFRM022DVodiv *FRM022DVodiv;

} // namespace kqz
