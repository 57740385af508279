#pragma once
// The entry window of VIRVDC.DAT: the family's window with the family member (tax number, first
// name, surname) and the span of months chosen from fixed lists instead of amounts; a member
// may not be the taxpayer or the payer, and one member's spans may not overlap.

#include "D022vvdc.h"
#include "F022DVir.h"

namespace kqz {

class DBComboBox;

class TFRM022DVvdc : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVvdc(TDM022vvdc &dm, QWidget *parent);

    double PoisciDvojnik() override;
    // Leaving the member's boxes: the member's tax number is checked at once.
    void DBEdit2Exit();

    DBEdit *DBEdit2 = nullptr;   // ID_Clana
    DBEdit *DBEdit3 = nullptr;   // Ime_Clana
    DBEdit *DBEdit1 = nullptr;   // Priimek_Clana
    DBComboBox *DBComboBox1 = nullptr; // Od_MM
    DBComboBox *DBComboBox2 = nullptr; // Do_MM

protected:
    void PodatkiOdprti() override;
    void PreveriPredKontrolo() override;

private:
    bool m_numberRefocus = false;
};

extern TFRM022DVvdc *FRM022DVvdc;

} // namespace kqz
