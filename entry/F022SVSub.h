#pragma once
// The list window of VIRSUB.DAT.

#include "D022vSub.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVSub : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVSub(TDM022vSub &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVSub")); }
};

extern TFRM022SVSub *FRM022SVSub;

} // namespace kqz
