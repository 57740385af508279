#pragma once
// The criterion data module of VIR.DAT.

#include "D022vdh.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kvdh : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kvdh(QObject *owner) : TDM022KVir(ListVdh(), owner) { setObjectName(QStringLiteral("DM022Kvdh")); }
};

extern TDM022Kvdh *DM022Kvdh;

} // namespace kqz
