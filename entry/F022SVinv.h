#pragma once
// The list window of VIRINVA.DAT.

#include "D022vinv.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVinv : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVinv(TDM022vinv &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVinv")); }
};

extern TFRM022SVinv *FRM022SVinv;

} // namespace kqz
