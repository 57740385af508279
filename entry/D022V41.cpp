/*
 * Adapts the family's data module to a capital-gains sheet. It labels and formats the quantity,
 * value and cost columns, and it fills a new row's defaults after the base ones. On a post it only
 * remembers the pair in the entry window. Zneski gives the amount columns in a fixed order, which
 * depends on whether the sheet has an acquisition value field and costs.
 */
#include "D022V41.h"

#include "F022DVir.h"

namespace kqz {

TDM022V41 *DM022V41 = nullptr;
TDM022V5900 *DM022V5900 = nullptr;
TDM022VIFI *DM022VIFI = nullptr;

// The sheet goes to the base module and is also kept here, by reference, as the capital sheet.
TDM022V41::TDM022V41(QObject *owner, const CapitalSheet &sheet) : TDM022Vir(sheet, owner), m_capital(sheet)
{
    setObjectName(QStringLiteral("DM022V41"));
}

QStringList TDM022V41::Zneski() const
{
    const CapitalSheet &s = m_capital;
    // Without an acquisition field and with costs, the list is Kol_nab, Kol_prod, the disposal
    // field, Stroski_nab and Stroski_prod.
    QStringList fields{QStringLiteral("Kol_nab")};
    if (!s.acquisitionValueField.isEmpty())
        fields << s.acquisitionValueField;
    fields << QStringLiteral("Kol_prod") << s.disposalValueField;
    if (s.costs)
        fields << QStringLiteral("Stroski_nab") << QStringLiteral("Stroski_prod");
    return fields;
}

void TDM022V41::NastaviOznake()
{
    const CapitalSheet &s = m_capital;
    for (const auto &l : s.labels)
        if (Field *f = TVdh.findField(l.first))
            f->DisplayLabel = l.second;
    for (const char *q : {"Kol_nab", "Kol_prod"}) {
        Field &f = TVdh.fieldByName(QLatin1String(q));
        f.DisplayFormat = s.quantityDisplay;
        f.EditFormat = s.quantityEdit;
    }
    QStringList values{s.disposalValueField};
    if (!s.acquisitionValueField.isEmpty())
        values << s.acquisitionValueField;
    if (s.costs)
        values << QStringLiteral("Stroski_nab") << QStringLiteral("Stroski_prod");
    for (const QString &v : values) {
        Field &f = TVdh.fieldByName(v);
        f.DisplayFormat = s.valueDisplay;
        f.EditFormat = s.valueEdit;
    }
}

void TDM022V41::TVdhAfterInsert()
{
    // The base handler runs first, so the residency, VrsPos and zeros set here override whatever
    // it left in those fields.
    TDM022Vir::TVdhAfterInsert();
    TVdh.fieldByName(m_capital.residenceField).setValue(QStringLiteral("R"));
    if (m_capital.transactionType)
        TVdh.fieldByName(QStringLiteral("VrsPos")).setValue(QStringLiteral("0"));
    for (const QString &f : Zneski())
        TVdh.fieldByName(f).setValue(0.0);
}

void TDM022V41::TVdhAfterPost()
{
    // The pair is remembered; nothing is replaced, and the grid stays as it is.
    if (TFRM022DVir *form = Forma()) {
        form->IzpZapomnjen = TVdh.fieldByName(m_capital.payerField).asFloat();
        form->ZavZapomnjen = TVdh.fieldByName(m_capital.taxpayerField).asFloat();
    }
}

} // namespace kqz
