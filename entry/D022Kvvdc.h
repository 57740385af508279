#pragma once
// The criterion data module of VIRVDC.DAT.

#include "D022vvdc.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kvvdc : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kvvdc(QObject *owner) : TDM022KVir(ListVvdc(), owner) { setObjectName(QStringLiteral("DM022Kvvdc")); }
};

extern TDM022Kvvdc *DM022Kvvdc;

} // namespace kqz
