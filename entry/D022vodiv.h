#pragma once
// VIRODIV.DAT, the interest and dividends: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIRODIV.DAT.
const KindSheet &ListVodiv();

class TDM022vodiv : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vodiv(QObject *owner) : TDM022Vir(ListVodiv(), owner) { setObjectName(QStringLiteral("DM022vodiv")); }
};

extern TDM022vodiv *DM022vodiv;

} // namespace kqz
