#pragma once
// The criterion data module of VIRODIV.DAT.

#include "D022vodiv.h"
#include "F022KVir.h"

namespace kqz {

class TDM022Kvodiv : public TDM022KVir {
    Q_OBJECT
public:
    explicit TDM022Kvodiv(QObject *owner) : TDM022KVir(ListVodiv(), owner) { setObjectName(QStringLiteral("DM022Kvodiv")); }
};

extern TDM022Kvodiv *DM022Kvodiv;

} // namespace kqz
