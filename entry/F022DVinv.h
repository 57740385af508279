#pragma once
// The entry window of VIRINVA.DAT.

#include "D022vinv.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVinv : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVinv(TDM022vinv &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DVinv")); }
};

extern TFRM022DVinv *FRM022DVinv;

} // namespace kqz
