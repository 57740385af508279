#pragma once
// VIRINVA.DAT, the persons with a 100% physical disability: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIRINVA.DAT.
const KindSheet &ListVinv();

class TDM022vinv : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vinv(QObject *owner) : TDM022Vir(ListVinv(), owner) { setObjectName(QStringLiteral("DM022vinv")); }
};

extern TDM022vinv *DM022vinv;

} // namespace kqz
