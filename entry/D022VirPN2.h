#pragma once
// VIRPN2.DAT, the premiums of collective voluntary supplementary pension insurance that an
// employer paid for its insured employees under a pension plan: its sheet and data module.
//
// A row holds values of three levels: the employer's (payment method, exit date, special
// account, the two employee counts) are equal on all rows of one employer, year and plan; the
// insured person's (entry and exit dates, annual compulsory contributions) on all rows of one
// insured person in that group; the premium and the payment date are the row's own. There is
// at most one row per year, employer, insured person and plan: the entry window switches to an
// existing row instead of starting a second one, and every save carries the group's values to
// the sibling rows.

#include "D022Vir.h"

namespace kqz {

class TFRM022DVirPn2;

// The sheet of VIRPN2.DAT.
const KindSheet &ListVirPN2();

class TDM022VirPN2 : public TDM022Vir {
    Q_OBJECT
public:
    explicit TDM022VirPN2(QObject *owner);

    // The edited rows, as the kind names them.
    DataSet &TVirPN2 = TVdh;
    // The group cursor: finds other rows of the group without moving TVirPN2.
    DataSet TVirPN2_rez{DataSet::Kind::Table, this};
    DataSet &QVirPN2 = QVdh;
    DataSet &QDavStDel = QIzpl;
    DataSet &QDavStZav = QZav;
    // The pension plans; valid in the working year once the entry window was shown.
    DataSet QPokNacrt{DataSet::Kind::Query, this};
    // The payment methods "1" to "3".
    DataSet TNacinPlacila{DataSet::Kind::Memory, this};

    TFRM022DVirPn2 *FormaPN2() const;
    // The labels, formats and requirements of the columns (the entry window's creation).
    void NastaviOznake();
    // Rebuilds the plan list from the plans valid in the year.
    void OdpriNacrte(int year);
    // Carries the saved row's employer-level and insured-level values to the rest of its group;
    // raises when a statement fails.
    void UskladiSkupino();

    // The data-change handler of the edited rows (the field changed, nullptr for a whole record).
    void DSTVirPN2DataChange(Field *field) { DSTVdhDataChange(field); }
    // The data-change handler is running (its own changes are not handled again).
    bool VTeku() const { return m_guard; }

protected:
    void TVdhAfterInsert() override;
    void TVdhAfterPost() override;
    void DSTVdhDataChange(Field *field) override;

private:
    bool m_guard = false;
    // While the employer-level values are copied for an employer without rows: the plan stays.
    bool m_keepPlan = false;
    // The data-change handler copies employer-level values from the group cursor.
    bool m_copyMode = false;
};

extern TDM022VirPN2 *DM022VirPN2;

} // namespace kqz
