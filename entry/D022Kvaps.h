#pragma once
// The criterion data module of VIRAPS.DAT.

#include "D022vaps.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kvaps : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kvaps(QObject *owner) : TDM022KVir(ListVaps(), owner) { setObjectName(QStringLiteral("DM022Kvaps")); }
};

extern TDM022Kvaps *DM022Kvaps;

} // namespace kqz
