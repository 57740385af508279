#pragma once
// The payers' entry window.

#include "F022DEvidenca.h"

namespace kqz {

class DBLookupCombo;
class TDM022Izp;

class TFRM022DIzp : public TFRM022DEvidenca {
    Q_OBJECT
public:
    explicit TFRM022DIzp(TDM022Izp &data, QWidget *parent = nullptr);

    // The tax number that the next new payer takes (the person lookup's new payer).
    void PresetTaxNumber(const QString &davSt);


    DBEdit *DBENaziv = nullptr;
    DBEdit *DBESedez = nullptr;
    DBEdit *DBEDavSt = nullptr;
    DBEdit *DBEMatSt = nullptr;
    DBLookupCombo *DBLCDavcna = nullptr;

protected:
    void FormShow() override;
    void PreveriPredShranjevanjem() override;

private:
    void DBEDavStExit();
    void DBEMatStExit();
    TDM022Izp &m_data;
};

extern TFRM022DIzp *FRM022DIzp;

} // namespace kqz
