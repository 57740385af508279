#pragma once
// The persons registers' list window, one for the payers and one for the taxpayers, each on its
// register's sheet.

#include "F022SEvidenca.h"

namespace kqz {

class TDM022Osebe;

class TFRM022SOsebe : public TFRM022SEvidenca {
    Q_OBJECT
public:
    explicit TFRM022SOsebe(TDM022Osebe &data, QWidget *parent = nullptr);
};

// The two registers' list windows, by the names the rest of the program knows them.
using TFRM022SIzp = TFRM022SOsebe;
using TFRM022SZav = TFRM022SOsebe;
extern TFRM022SIzp *FRM022SIzp;
extern TFRM022SZav *FRM022SZav;

} // namespace kqz
