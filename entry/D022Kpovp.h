#pragma once
// The criterion data module of VIRPOVP.DAT.

#include "D022vpv.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kpovp : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kpovp(QObject *owner) : TDM022KVir(ListVpv(), owner) { setObjectName(QStringLiteral("DM022Kpovp")); }
};

extern TDM022Kpovp *DM022Kpovp;

} // namespace kqz
