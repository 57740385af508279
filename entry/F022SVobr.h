#pragma once
// The list window of VIROBR.DAT.

#include "D022vobr.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVobr : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVobr(TDM022vobr &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVobr")); }
};

extern TFRM022SVobr *FRM022SVobr;

} // namespace kqz
