#pragma once
// The entry window of VIROBR.DAT.

#include "D022vobr.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVobr : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVobr(TDM022vobr &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DVobr")); }
};

extern TFRM022DVobr *FRM022DVobr;

} // namespace kqz
