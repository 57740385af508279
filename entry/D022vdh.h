#pragma once
// VIR.DAT, the income paid: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIR.DAT.
const KindSheet &ListVdh();

class TDM022vdh : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vdh(QObject *owner) : TDM022Vir(ListVdh(), owner) { setObjectName(QStringLiteral("DM022vdh")); }
};

extern TDM022vdh *DM022vdh;

} // namespace kqz
