/*
 * Criterion dialog for the VIRSKUPKM kind. It hides the tax-office row, and it builds both the SQL
 * conditions and the printed description from the working year, the chosen payer and the chosen
 * community. It accepts only when both a payer and a community are chosen. Clearing the criterion
 * also calls SetPrikaziZavezanca(true), and PrikaziSkupnost switches the community row to show its
 * label and box without the BBSkupnost button.
 */
#include "F022KvSkupKM.h"

#include "dbwidgets.h"
#include "dialogs.h"

#include <QLabel>
#include <QPushButton>

namespace kqz {

TFRM022KvSkupKM *FRM022KvSkupKM = nullptr;

TFRM022KvSkupKM::TFRM022KvSkupKM(TDM022KvSkupKM &dm, QWidget *parent) : TFRM022KVir(dm, ListVSkupKM(), parent)
{
    setObjectName(QStringLiteral("FRM022KvSkupKM"));
    // No tax office here: a file holds one payer's community.
    for (QWidget *w : {static_cast<QWidget *>(lblDavIzp), static_cast<QWidget *>(DBLDavIzp), static_cast<QWidget *>(BBDavIzp)})
        w->hide();
    // Built here so that Conditions and Description are filled before the dialog is first used.
    SestaviKriterij();
}

void TFRM022KvSkupKM::PocistiKriterij()
{
    TFRM022KVir::PocistiKriterij();
    SetPrikaziZavezanca(true);
}

void TFRM022KvSkupKM::SestaviKriterij()
{
    const QString leto = DelovnoLeto();
    // Each condition is a separate WHERE clause in the list. The year is quoted as text, while the
    // ids appended below go in unquoted.
    Conditions = QStringList{QStringLiteral("WHERE VIR.LL='%1'").arg(leto)};
    Description = QStringLiteral("Leto : ") + leto + QStringLiteral("   Vrsta dohodka: <Vse> ");
    const QString izp = Kljuc(QStringLiteral("IdIzp"));
    // An empty key means nothing was chosen: no condition is added and the description says <Vsi>.
    if (!izp.isEmpty()) {
        Conditions << QStringLiteral("WHERE VIR.ID_POsebe=") + izp;
        Description += QStringLiteral("     Zavezanec za dajanje podatkov : ") + DBLIzp->currentText();
    } else {
        Description += QStringLiteral("     Zavezanec za dajanje podatkov : <Vsi> ");
    }
    const QString sku = Kljuc(QStringLiteral("IdSkupnosti"));
    if (!sku.isEmpty()) {
        Conditions << QStringLiteral("WHERE VIR.ID_Skupnosti=") + sku;
        Description += QStringLiteral("     Skupnost : ") + DBLSkupnost->currentText();
    } else {
        Description += QStringLiteral("     Skupnost : <Vsi> ");
    }
}

void TFRM022KvSkupKM::BitBtn1Click()
{
    // Both checks run before SestaviKriterij, so a refused dialog keeps its previous Conditions.
    // The payer is checked first, so with neither chosen only the payer message appears.
    if (Kljuc(QStringLiteral("IdIzp")).isEmpty()) {
        showMessage(MessageKind::Information, QStringLiteral("Zavezanec za dajanje podatkov morata biti obvezno izbran!"));
        return;
    }
    if (Kljuc(QStringLiteral("IdSkupnosti")).isEmpty()) {
        showMessage(MessageKind::Information, QStringLiteral("Skupnost mora biti obvezno izbrana!"));
        return;
    }
    SestaviKriterij();
    // Result 1 tells the caller that the criterion was accepted.
    done(1);
}

void TFRM022KvSkupKM::PrikaziSkupnost()
{
    // BBSkupnost is hidden while the label and the box stay shown.
    lblSkupnost->show();
    DBLSkupnost->show();
    BBSkupnost->hide();
}

} // namespace kqz
