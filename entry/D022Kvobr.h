#pragma once
// The criterion data module of VIROBR.DAT.

#include "D022vobr.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kvobr : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kvobr(QObject *owner) : TDM022KVir(ListVobr(), owner) { setObjectName(QStringLiteral("DM022Kvobr")); }
};

extern TDM022Kvobr *DM022Kvobr;

} // namespace kqz
