#pragma once
// The list window of VIRVDC.DAT.

#include "D022vvdc.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVvdc : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVvdc(TDM022vvdc &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVvdc")); }
};

extern TFRM022SVvdc *FRM022SVvdc;

} // namespace kqz
