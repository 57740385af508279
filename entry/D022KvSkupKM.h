#pragma once
// The criterion data module of VIRSKUPKM.DAT: the family's record with the community.

#include "D022vSkupKM.h"
#include "F022KVir.h"

namespace kqz {

class TDM022KvSkupKM : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022KvSkupKM(QObject *owner) : TDM022KVir(ListVSkupKM(), owner) { setObjectName(QStringLiteral("DM022KvSkupKM")); }
};

extern TDM022KvSkupKM *DM022KvSkupKM;

} // namespace kqz
