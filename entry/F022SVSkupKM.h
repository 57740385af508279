#pragma once
// The list window of VIRSKUPKM.DAT.

#include "D022vSkupKM.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVSkupKM : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVSkupKM(TDM022vSkupKM &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVSkupKM")); }
};

extern TFRM022SVSkupKM *FRM022SVSkupKM;

} // namespace kqz
