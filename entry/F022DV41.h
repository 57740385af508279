#pragma once
// The entry window of a capital-gains kind (the template, and VIR5200 itself): the family's
// entry window with the kind's security and issuer, the acquisition panel "Pridobitev" and the
// disposal panel "Odsvojitev" (each with a date typed or picked, a quantity and a value), the
// residency and transaction type, and the capital type's rules for labels, required fields and
// quantity formats. The save runs the quantity, value and date checks instead of record checks.

#include "D022V41.h"
#include "F022DVir.h"

class QGroupBox;

namespace kqz {

class TFRM022DV41 : public TFRM022DVir {
    Q_OBJECT
public:
    explicit TFRM022DV41(TDM022V41 &dm, QWidget *parent = nullptr);

    const CapitalSheet &Kapital() const { return m_capital; }

    void NastaviPoljaVrste(const QString &codeKey) override;
    void OsveziSeznamViri(bool force) override;
    // The capital type: the number of the code shown in the type combo, 1 when it shows none;
    // 0 when the row has no type.
    int VrstaKapitala() const;

    void DTPDatumNabaveChange();
    void DTPDatumProdajeChange();
    void DTPDatumNabaveExit();
    void DTPDatumProdajeExit();
    void DBEDatumNabaveExit();
    void DBEDatumProdajeExit();
    void DBEKolNabaveExit();
    void DBEKolProdajeExit();

    // Field-exit handlers show the error list (set at creation).
    bool IzhodPrikaze = true;

    QLabel *LVrstaVrPapirja = nullptr;
    DBEdit *DBEVrstaVrPapirja = nullptr;
    QLabel *LNazivizdajatelja = nullptr;
    DBEdit *DBENazivIzd = nullptr;
    QGroupBox *PPridobitev = nullptr;
    QLabel *LDatumNabave = nullptr;
    DBEdit *DBEDatumNabave = nullptr;
    DBDateEdit *DTPDatumNabave = nullptr;
    QLabel *LKolNabave = nullptr;
    DBEdit *DBEKolNabave = nullptr;
    QLabel *LNabCena = nullptr;
    DBEdit *DBENabCena = nullptr;
    QLabel *LNabStroski = nullptr;
    DBEdit *DBENabStroski = nullptr;
    QGroupBox *PProdaja = nullptr;
    QLabel *LDatumProdaje = nullptr;
    DBEdit *DBEDatumProdaje = nullptr;
    DBDateEdit *DTPDatumProdaje = nullptr;
    QLabel *LKolProdaje = nullptr;
    DBEdit *DBEKolProdaje = nullptr;
    QLabel *LProdCena = nullptr;
    DBEdit *DBEProdCena = nullptr;
    QLabel *LProdStroski = nullptr;
    DBEdit *DBEProdStroski = nullptr;
    DBRadioGroup *DBRGPretDod = nullptr;
    DBRadioGroup *DBRGVrsPos = nullptr;

protected:
    void FormShow() override;
    void PodatkiOdprti() override;
    void PreveriPredKontrolo() override;
    // The kind's rules for a capital type (the type is not 0).
    virtual void PraviloVrste(int type);
    // A quantity edit was left; the kind's own quantity checks.
    virtual void KolicinaZapuscena(Field &quantity, DBEdit *edit);
    // Runs the integer-digit check of a quantity just left, shows the list and returns the focus
    // on an error.
    void PreveriKolicinoObIzhodu(Field &quantity, DBEdit *edit, int integerDigits, int decimals);
    void PreveriDatumObIzhodu(const QString &field, DBDateEdit *picker, DBEdit *edit);
    void PickerChanged(const QString &field, DBDateEdit *picker);
    Field &F(const char *name) const;
    // Shows the list in close-only mode when an error is pending; true when it did.
    bool PokaziNapake();

private:
    void buildCapitalControls();

    const CapitalSheet &m_capital;
};

class TFRM022DV5900 : public TFRM022DV41 {
    Q_OBJECT
public:
    explicit TFRM022DV5900(TDM022V5900 &dm, QWidget *parent = nullptr);

protected:
    void PodatkiOdprti() override;
    void PreveriPredKontrolo() override;
    void PraviloVrste(int type) override;
    void KolicinaZapuscena(Field &, DBEdit *) override {}
};

class TFRM022DVIFI : public TFRM022DV41 {
    Q_OBJECT
public:
    explicit TFRM022DVIFI(TDM022VIFI &dm, QWidget *parent = nullptr);

protected:
    void PreveriPredKontrolo() override;
    void PraviloVrste(int type) override;
    void KolicinaZapuscena(Field &quantity, DBEdit *edit) override;
};

extern TFRM022DV41 *FRM022DV41;
extern TFRM022DV5900 *FRM022DV5900;
extern TFRM022DVIFI *FRM022DVIFI;

} // namespace kqz
