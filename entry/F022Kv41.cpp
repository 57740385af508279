/*
 * Adapts the family's criterion to the capital-gains kinds described by a CapitalSheet. The module
 * relists the code table as capital types by code and name. The dialog shows its code row under
 * capital-type names and writes lines against the sheet's year, code and payer tables. It falls
 * back to the family's lines when the sheet names no year table. Three module pointers and three
 * dialog pointers of these types are declared here.
 */
#include "F022Kv41.h"

#include "dbwidgets.h"

#include <QLabel>
#include <QPushButton>

namespace kqz {

TDM022Kv41 *DM022Kv41 = nullptr;
TDM022Kv41 *DM022Kv5900 = nullptr;
TDM022Kv41 *DM022KvIFI = nullptr;
TFRM022Kv41 *FRM022Kv41 = nullptr;
TFRM022Kv41 *FRM022Kv5900 = nullptr;
TFRM022Kv41 *FRM022KvIFI = nullptr;

TDM022Kv41::TDM022Kv41(QObject *owner, const CapitalSheet &sheet) : TDM022KVir(sheet, owner)
{
    // The name takes the sheet's kind from its fourth character on, with 5200 replaced by 41; kind
    // VIR5200 gives DM022Kv41.
    setObjectName(QStringLiteral("DM022Kv") + sheet.kind.mid(3).replace(QStringLiteral("5200"), QStringLiteral("41")));
    // The capital-type combo lists the names.
    QVir.SQL = QStringList{QStringLiteral("SELECT %1 AS ID_VRSTADOH, SIFRA, NAZIV").arg(sheet.codeKeyColumn),
                           QStringLiteral("FROM ") + sheet.codeTable, QStringLiteral("ORDER BY SIFRA")};
}

TFRM022Kv41::TFRM022Kv41(TDM022Kv41 &dm, QWidget *parent, const CapitalSheet &sheet)
    : TFRM022KVir(dm, sheet, parent), m_capital(sheet)
{
    setObjectName(sheet.criterionObjectName);
    // These point at the family's code row, so they stay null when the sheet built none.
    // SestaviKriterij then falls back to the family's lines.
    DBLCVrsKap = DBLVir;
    BBVrsKap = BBVir;
    DBLVir->setObjectName(QStringLiteral("DBLCVrsKap"));
    BBVir->setObjectName(QStringLiteral("BBVrsKap"));
    BBVir->setText(QStringLiteral("<< Vse"));
    // FormCreate of the kind: the criterion anew, with the kind's lines.
    PocistiKriterij();
}

void TFRM022Kv41::PocistiKriterij()
{
    // Only the flag is reset; the capital-type row's visibility is left as it is.
    m_prikaziVrsto = true;
    TFRM022KVir::PocistiKriterij();
}

void TFRM022Kv41::SetPrikaziVrstoKapitala(bool shown)
{
    m_prikaziVrsto = shown;
    lblVir->setVisible(shown);
    DBLVir->setVisible(shown);
    BBVir->setVisible(shown);
}

void TFRM022Kv41::SestaviKriterij()
{
    // The base's constructor builds once before this kind's texts are known.
    if (m_capital.criterionYearTable.isEmpty() || !DBLCVrsKap)
        return TFRM022KVir::SestaviKriterij();
    const QString leto = DelovnoLeto();
    Conditions.clear();
    Description = QStringLiteral("Leto : ") + leto;
    // With year table T and working year Y the first line reads WHERE T.LL='Y'.
    Conditions << QStringLiteral("WHERE %1.LL='%2'").arg(m_capital.criterionYearTable, leto);
    const QString vrsta = Kljuc(QStringLiteral("IdVir"));
    // The capital type filters the sheet's code table and column, which may differ from the year
    // table.
    DodajPogoj(vrsta, QStringLiteral("WHERE %1.%2=%3").arg(m_capital.criterionCodeTable, m_capital.criterionCodeColumn, vrsta), QStringLiteral("     Vrsta kapitala : "), DBLVir,
               QStringLiteral("     Vrsta kapitala : <Vsi> "));
    const QString izp = Kljuc(QStringLiteral("IdIzp"));
    // Payer and taxpayer filter ID_POsebe and ID_Zavezanec of the year table.
    DodajPogoj(izp, QStringLiteral("WHERE %1.ID_POsebe=%2").arg(m_capital.criterionYearTable, izp), QStringLiteral("     Zavezanec za dajanje podatkov : "), DBLIzp,
               QStringLiteral("     Zavezanec za dajanje podatkov : <Vsi> "));
    const QString zav = Kljuc(QStringLiteral("IdDavZav"));
    DodajPogoj(zav, QStringLiteral("WHERE %1.ID_Zavezanec=%2").arg(m_capital.criterionYearTable, zav), QStringLiteral("     Davčni zavezanec : "), DBLDavZav,
               QStringLiteral("     Davčni zavezanec : <Vsi> "));
    const QString urad = Kljuc(QStringLiteral("IdDavIzp"));
    // The tax office is read from the sheet's payer table, not from the year table.
    DodajPogoj(urad, QStringLiteral("WHERE %1.ID_Davcna=%2").arg(m_capital.criterionPayerTable, urad), QStringLiteral("     Izpostava : "), DBLDavIzp,
               QStringLiteral("     Izpostava : <Vsi> "));
}

} // namespace kqz
