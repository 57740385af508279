#pragma once
// The list window of VIRPN2.DAT.

#include "D022VirPN2.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVirPN2 : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVirPN2(TDM022VirPN2 &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVirPN2")); }
};

extern TFRM022SVirPN2 *FRM022SVirPN2;

} // namespace kqz
