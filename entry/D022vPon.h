#pragma once
// VIRPON.DAT, the pay of management and supervisory board members: its sheet and data module.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIRPON.DAT.
const KindSheet &ListVPon();

class TDM022vPon : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vPon(QObject *owner) : TDM022Vir(ListVPon(), owner) { setObjectName(QStringLiteral("DM022vPon")); }
};

extern TDM022vPon *DM022vPon;

} // namespace kqz
