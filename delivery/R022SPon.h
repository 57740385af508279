#pragma once
// VIRPON.DAT pay of management and supervisory board members per taxpayer and payer, with the
// payments of each line of salary, business management and attendance fees listed under it.

#include "R022Povzetek.h"

namespace kqz {

class TRPT022SPon : public TRPT022Povzetek {
public:
    TRPT022SPon();

    // The payments of one line, rebuilt for each line.
    DataSet QKarSub{DataSet::Kind::Query};

    // The kinds whose lines list their payments: 7110, 7111 and 7210.
    static bool ImaPlacila(int kind) { return kind == 1 || kind == 2 || kind == 8; }

private:
    void QRSubDetailNeedData();
};

} // namespace kqz
