#pragma once
// The criterion data module of VIRSUB.DAT.

#include "D022vSub.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kvsub : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kvsub(QObject *owner) : TDM022KVir(ListVSub(), owner) { setObjectName(QStringLiteral("DM022Kvsub")); }
};

extern TDM022Kvsub *DM022Kvsub;

} // namespace kqz
