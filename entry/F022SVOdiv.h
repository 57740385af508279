#pragma once
// The list window of VIRODIV.DAT.

#include "D022vodiv.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVodiv : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVodiv(TDM022vodiv &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVodiv")); }
};

extern TFRM022SVodiv *FRM022SVodiv;

} // namespace kqz
