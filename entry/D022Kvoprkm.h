#pragma once
// The criterion data module of VIROPRKM.DAT.

#include "D022vOprkm.h"
#include "F022KVir.h"

namespace kqz {

class TDM022KvOprkm : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022KvOprkm(QObject *owner) : TDM022KVir(ListVOprkm(), owner) { setObjectName(QStringLiteral("DM022Kvoprkm")); }
};

extern TDM022KvOprkm *DM022Kvoprkm;

} // namespace kqz
