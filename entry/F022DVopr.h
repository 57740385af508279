#pragma once
// The entry window of VIROPR.DAT.

#include "D022vopr.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVopr : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVopr(TDM022vopr &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DVopr")); }
};

extern TFRM022DVopr *FRM022DVopr;

} // namespace kqz
