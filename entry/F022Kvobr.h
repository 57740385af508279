#pragma once
// The criterion dialog of VIROBR.DAT.

#include "D022Kvobr.h"

namespace kqz {

class TFRM022Kvobr : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvobr(TDM022Kvobr &dm, QWidget *parent) : TFRM022KVir(dm, ListVobr(), parent) { setObjectName(QStringLiteral("FRM022Kvobr")); }
};

extern TFRM022Kvobr *FRM022Kvobr;

} // namespace kqz
