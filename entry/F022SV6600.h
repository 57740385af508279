#pragma once
// The list window of VIR6600.DAT.

#include "D022v6600.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SV6600 : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SV6600(TDM022v6600 &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SV6600")); }
};

extern TFRM022SV6600 *FRM022SV6600;

} // namespace kqz
