#pragma once
// The entry window of VIRPN2.DAT: the employer with its plan, special account and exit date;
// the insured person with the entry and exit dates and the annual compulsory contributions; the
// premium; and the grid of the group's rows. Choosing an employer fills the group's values, and
// choosing an employer, insured person and plan that already have a row switches to that row.

#include "D022VirPN2.h"
#include "F022DVir.h"

namespace kqz {

class TKQZNamig;

class TFRM022DVirPn2 : public TFRM022DVir {
    Q_OBJECT
public:
    TFRM022DVirPn2(TDM022VirPN2 &dm, QWidget *parent = nullptr);

    TDM022VirPN2 &DMPN2() const { return m_pn2; }

    // Beside the family's remembered employer (IzpZapomnjen) and insured person (ZavZapomnjen):
    // the plan of the row last saved or browsed.
    QString PlanZapomnjen;
    // Set by the new command until the next insert defaults.
    bool NovZapis = false;
    // Set by the open command until the next data change looks the row up.
    bool IzSeznama = false;

    void ANovExecute() override;
    void AOdpriExecute() override;
    void BBNovZavClick() override;

    // Whether another row has this year, employer, insured person and plan; adds the refusal.
    bool PreveriEnVnosLetno(const QString &year, double key, double insured, double employer, const QString &plan);

    void DBEStevPDRExit();
    void DTPDatIzstopaExit() { DatumZapuscen(DTPDatIzstopa, DBEDatIzstopa); }
    void DBEDatIzstopaExit() { DatumZapuscen(DTPDatIzstopa, DBEDatIzstopa); }
    void DTPDatVstopaZavExit() { DatumZapuscen(DTPDatVstopaZav, DBEDatVstopaZav); }
    void DBEDatVstopaZavExit() { DatumZapuscen(DTPDatVstopaZav, DBEDatVstopaZav); }
    void DTPDatIzstopaZavExit() { DatumZapuscen(DTPDatIzstopaZav, DBEDatIzstopaZav); }
    void DBEDatIzstopaZavExit() { DatumZapuscen(DTPDatIzstopaZav, DBEDatIzstopaZav); }

    // The family's controls under this window's names.
    ExitEdit *&EDavStDel = EditIzpDs;
    DBLookupCombo *&DBLCNazivDel = DBComboIzplacevalec;
    QPushButton *&BBNovDel = BBNovIzp;
    ExitEdit *&EDavStZav = EditZavDS;
    DBLookupCombo *&DBLCNazivZav = DBComboZavezanec;

    DBLookupCombo *DBLCBoxPokNacrt = nullptr;
    DBEdit *DBEStevPDR = nullptr;
    DBEdit *DBEDatIzstopa = nullptr;
    DBDateEdit *DTPDatIzstopa = nullptr;
    DBLookupCombo *DBLCNacinPlacila = nullptr;
    DBEdit *DBEStZaposlenih = nullptr;
    DBEdit *DBEStZapVPDPZ = nullptr;
    TKQZNamig *KQZNamig3 = nullptr;
    DBEdit *DBEDatVstopaZav = nullptr;
    DBDateEdit *DTPDatVstopaZav = nullptr;
    DBEdit *DBEDatIzstopaZav = nullptr;
    DBDateEdit *DTPDatIzstopaZav = nullptr;
    DBEdit *DBEZnesekPri = nullptr;
    DBEdit *DBEZnesekPremije = nullptr;

protected:
    void FormShow() override;
    void PodatkiOdprti() override;
    void PreveriPredKontrolo() override;

private:
    void buildControls();
    // The pickers' ranges for the working year, and the dates they show.
    void NastaviDatume();
    // A picked date goes into its column.
    void DatumIzbran(DBDateEdit *picker, const QString &field);
    // A date left: its range check; on an error the list, and the focus back to the date.
    void DatumZapuscen(DBDateEdit *picker, DBEdit *edit);

    TDM022VirPN2 &m_pn2;
    // The window sets the pickers' dates itself (no change of a column).
    bool m_nastavljam = false;
};

extern TFRM022DVirPn2 *FRM022DVirPn2;

} // namespace kqz
