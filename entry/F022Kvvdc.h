#pragma once
// The criterion dialog of VIRVDC.DAT; the import of VIRVDC.DAT files chooses its payer here too.

#include "D022Kvvdc.h"

namespace kqz {

class TFRM022Kvvdc : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvvdc(TDM022Kvvdc &dm, QWidget *parent) : TFRM022KVir(dm, ListVvdc(), parent) { setObjectName(QStringLiteral("FRM022Kvvdc")); }
};

extern TFRM022Kvvdc *FRM022Kvvdc;

} // namespace kqz
