#pragma once
// The criterion dialog of VIRODIV.DAT.

#include "D022Kvodiv.h"

namespace kqz {

class TFRM022Kvodiv : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022Kvodiv(TDM022Kvodiv &dm, QWidget *parent) : TFRM022KVir(dm, ListVodiv(), parent) { setObjectName(QStringLiteral("FRM022Kvodiv")); }
};

extern TFRM022Kvodiv *FRM022Kvodiv;

} // namespace kqz
