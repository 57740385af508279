#pragma once
// The entry window of VIROPRKM.DAT.

#include "D022vOprkm.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVOprkm : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVOprkm(TDM022vOprkm &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DVOprkm")); }
};

extern TFRM022DVOprkm *FRM022DVOprkm;

} // namespace kqz
