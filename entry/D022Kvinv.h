#pragma once
// The criterion data module of VIRINVA.DAT.

#include "D022vinv.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kvinv : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kvinv(QObject *owner) : TDM022KVir(ListVinv(), owner) { setObjectName(QStringLiteral("DM022Kvinv")); }
};

extern TDM022Kvinv *DM022Kvinv;

} // namespace kqz
