#pragma once
// The criterion dialog of VIRAPS.DAT.

#include "D022Kvaps.h"

namespace kqz {

class TFRM022Kvaps : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvaps(TDM022Kvaps &dm, QWidget *parent) : TFRM022KVir(dm, ListVaps(), parent) { setObjectName(QStringLiteral("FRM022Kvaps")); }
};

extern TFRM022Kvaps *FRM022Kvaps;

} // namespace kqz
