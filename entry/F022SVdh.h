#pragma once
// The list window of VIR.DAT.

#include "D022vdh.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVdh : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVdh(TDM022vdh &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVdh")); }
};

extern TFRM022SVdh *FRM022SVdh;

} // namespace kqz
