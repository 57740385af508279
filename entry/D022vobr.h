#pragma once
// VIROBR.DAT, the interest on bank deposits: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIROBR.DAT.
const KindSheet &ListVobr();

class TDM022vobr : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vobr(QObject *owner) : TDM022Vir(ListVobr(), owner) { setObjectName(QStringLiteral("DM022vobr")); }
};

extern TDM022vobr *DM022vobr;

} // namespace kqz
