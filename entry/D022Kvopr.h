#pragma once
// The criterion data module of VIROPR.DAT.

#include "D022vopr.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kvopr : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kvopr(QObject *owner) : TDM022KVir(ListVopr(), owner) { setObjectName(QStringLiteral("DM022Kvopr")); }
};

extern TDM022Kvopr *DM022Kvopr;

} // namespace kqz
