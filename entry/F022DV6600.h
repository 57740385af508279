#pragma once
// The entry window of VIR6600.DAT.

#include "D022v6600.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DV6600 : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DV6600(TDM022v6600 &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DV6600")); }
};

extern TFRM022DV6600 *FRM022DV6600;

} // namespace kqz
