#pragma once
// The list window of VIRPON.DAT.

#include "D022vPon.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVPon : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVPon(TDM022vPon &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVPon")); }
};

extern TFRM022SVPon *FRM022SVPon;

} // namespace kqz
