#pragma once
// The entry window of VIRSUB.DAT.

#include "D022vSub.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVSub : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVSub(TDM022vSub &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DVSub")); }
};

extern TFRM022DVSub *FRM022DVSub;

} // namespace kqz
