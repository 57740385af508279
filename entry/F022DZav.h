#pragma once
// The taxpayers' entry window.

#include "F022DEvidenca.h"

namespace kqz {

class TDM022Zav;
class TKQZNamig;

class TFRM022DZav : public TFRM022DEvidenca {
    Q_OBJECT
public:
    explicit TFRM022DZav(TDM022Zav &data, QWidget *parent = nullptr);

    // The tax number that the next new taxpayer takes (the person lookup's new taxpayer).
    void PresetTaxNumber(const QString &davSt);


    DBEdit *DBEPriimek = nullptr;
    DBEdit *DBEIme = nullptr;
    DBEdit *DBESedez = nullptr;
    DBEdit *DBEDavSt = nullptr;
    TKQZNamig *KQZNamig1 = nullptr;

private:
    void DBEDavStExit();
    TDM022Zav &m_data;
};

extern TFRM022DZav *FRM022DZav;

} // namespace kqz
