#pragma once
// The persons registers' entry window, one for the payers and one for the taxpayers, each on its
// register's sheet: the labelled edits of the sheet, the payers' tax office and registration
// number, the taxpayers' hint button.

#include "F022DEvidenca.h"

namespace kqz {

class DBLookupCombo;
class TDM022Osebe;
class TKQZNamig;
struct PersonSheet;

class TFRM022DOsebe : public TFRM022DEvidenca {
    Q_OBJECT
public:
    explicit TFRM022DOsebe(TDM022Osebe &data, QWidget *parent = nullptr);

    // The tax number that the next new person takes (the person lookup's new payer or taxpayer).
    void PresetTaxNumber(const QString &davSt);

    // The edits of the register's sheet; the others stay null.
    DBEdit *DBENaziv = nullptr;      // payers
    DBEdit *DBEPriimek = nullptr;    // taxpayers
    DBEdit *DBEIme = nullptr;        // taxpayers
    DBEdit *DBESedez = nullptr;
    DBEdit *DBEDavSt = nullptr;
    DBEdit *DBEMatSt = nullptr;      // payers
    DBLookupCombo *DBLCDavcna = nullptr; // payers
    TKQZNamig *KQZNamig1 = nullptr;  // taxpayers

protected:
    void FormShow() override;
    void PreveriPredShranjevanjem() override;

private:
    void DBEDavStExit();
    void DBEMatStExit();
    TDM022Osebe &m_data;
    const PersonSheet &m_sheet;
};

// The two registers' entry windows, by the names the rest of the program knows them.
using TFRM022DIzp = TFRM022DOsebe;
using TFRM022DZav = TFRM022DOsebe;
extern TFRM022DIzp *FRM022DIzp;
extern TFRM022DZav *FRM022DZav;

} // namespace kqz
