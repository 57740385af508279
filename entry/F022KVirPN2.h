#pragma once
// The criterion dialog of VIRPN2.DAT: employer, insured person, plan and tax office; its lines
// name the table VirPN2, the employer del and the insured person zav.

#include "D022KVirPN2.h"

namespace kqz {

class TFRM022KVirPN2 : public TFRM022KVir {
    Q_OBJECT
public:
    TFRM022KVirPN2(TDM022KVirPN2 &dm, QWidget *parent);

    void PocistiKriterij() override;
    void SetPrikaziOznakoPN(bool shown);
    bool PrikaziOznakoPN() const { return m_prikaziOznako; }
    void SestaviKriterij() override;

    // The family's rows under this dialog's names.
    DBLookupCombo *&DBLCBDel = DBLIzp;
    QPushButton *&BBDelVsi = BBIzp;
    QLabel *&LZav = LDavZav;
    DBLookupCombo *&DBLCBZav = DBLDavZav;
    QPushButton *&BBZav = BBDavZav;
    QLabel *LOznakaPN = nullptr;
    DBLookupCombo *DBLCBOznakaPN = nullptr;
    QPushButton *BBOznakaPN = nullptr;

protected:
    QList<DataSet *> Poizvedbe() const override;

private:
    TDM022KVirPN2 &m_pn2;
    bool m_prikaziOznako = true;
};

extern TFRM022KVirPN2 *FRM022KVirPN2;

} // namespace kqz
