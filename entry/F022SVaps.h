#pragma once
// The list window of VIRAPS.DAT.

#include "D022vaps.h"
#include "F022SVir.h"

namespace kqz {

class TFRM022SVaps : public TFRM022SVir {
    Q_OBJECT
public:
    TFRM022SVaps(TDM022vaps &dm, QWidget *parent) : TFRM022SVir(dm, parent) { setObjectName(QStringLiteral("FRM022SVaps")); }
};

extern TFRM022SVaps *FRM022SVaps;

} // namespace kqz
