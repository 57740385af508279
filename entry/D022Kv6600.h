#pragma once
// The criterion data module of VIR6600.DAT.

#include "D022v6600.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kv6600 : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kv6600(QObject *owner) : TDM022KVir(ListV6600(), owner) { setObjectName(QStringLiteral("DM022Kv6600")); }
};

extern TDM022Kv6600 *DM022Kv6600;

} // namespace kqz
