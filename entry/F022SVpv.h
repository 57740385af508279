#pragma once
// The list window of VIRPOVP.DAT.

#include "D022vpv.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVpv : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVpv(TDM022vpv &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVpv")); }
};

extern TFRM022SVpv *FRM022SVpv;

} // namespace kqz
