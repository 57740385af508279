#pragma once
// The entry window of VIR.DAT.

#include "D022vdh.h"
#include "F022DVir.h"

namespace kqz {

class TFRM022DVdh : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVdh(TDM022vdh &dm, QWidget *parent) : TFRM022DVir(dm, parent) { setObjectName(QStringLiteral("FRM022DVdh")); }
};

extern TFRM022DVdh *FRM022DVdh;

} // namespace kqz
