#pragma once
// VIRSKUPKM.DAT, what a payer paid to an agrarian community, common pasture or mountain
// pasture for its members: its sheet and data module. The community takes the place of the
// income code.

#include "D022Vir.h"

namespace kqz {

// The sheet of VIRSKUPKM.DAT.
const KindSheet &ListVSkupKM();

class TDM022vSkupKM : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022vSkupKM(QObject *owner) : TDM022Vir(ListVSkupKM(), owner) { setObjectName(QStringLiteral("DM022vSkupKM")); }
};

extern TDM022vSkupKM *DM022vSkupKM;

} // namespace kqz
