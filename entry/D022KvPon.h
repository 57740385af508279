#pragma once
// The criterion data module of VIRPON.DAT.

#include "D022vPon.h"
#include "F022KVir.h"

namespace kqz {

class TDM022KvPon : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022KvPon(QObject *owner) : TDM022KVir(ListVPon(), owner) { setObjectName(QStringLiteral("DM022KvPon")); }
};

extern TDM022KvPon *DM022KvPon;

} // namespace kqz
