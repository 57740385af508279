#pragma once
// The list window of VIROPRKM.DAT.

#include "D022vOprkm.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVOprkm : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVOprkm(TDM022vOprkm &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVOprkm")); }
};

extern TFRM022SVOprkm *FRM022SVOprkm;

} // namespace kqz
