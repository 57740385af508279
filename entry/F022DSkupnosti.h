#pragma once
// The communities' entry window.

#include "F022DEvidenca.h"

namespace kqz {

class TDM022Skupnosti;

class TFRM022DSkupnosti : public TFRM022DEvidenca {
    Q_OBJECT
public:
    explicit TFRM022DSkupnosti(TDM022Skupnosti &data, QWidget *parent = nullptr);


    DBEdit *DBEKmgMid = nullptr;
    DBEdit *DBENaziv = nullptr;

private:
    void DBEKmgMidExit();
    TDM022Skupnosti &m_data;
};

extern TFRM022DSkupnosti *FRM022DSkupnosti;

// "Nova sku.": the communities' entry window on a new community; its key, or 0 when none was
// saved.
double NovaSkupnost();

} // namespace kqz
