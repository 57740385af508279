#pragma once
// The entry window of VIRAPS.DAT.

#include "D022vaps.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVaps : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVaps(TDM022vaps &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DVaps")); }
};

extern TFRM022DVaps *FRM022DVaps;

} // namespace kqz
