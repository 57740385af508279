/*
 * Adapts the family's criterion to the VirPN2 kind. The data module adds a plan-label text field
 * to the criterion record and a query of the stored labels. The dialog reuses the family's payer
 * and taxpayer rows as employer and insured person, adds a plan row and lays the rows out again.
 * Its own build writes lines against VirPN2, del, zav and DEL instead of VIR and IZP.
 */
#include "F022KVirPN2.h"

#include "dbwidgets.h"
#include "guard.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kqz {

TDM022KVirPN2 *DM022KVirPN2 = nullptr;
TFRM022KVirPN2 *FRM022KVirPN2 = nullptr;

TDM022KVirPN2::TDM022KVirPN2(QObject *owner) : TDM022KVir(ListVirPN2(), owner)
{
    setObjectName(QStringLiteral("DM022KVirPN2"));
    // The plan joins the family's record; it stays in insert as the family's does.
    TVsi.cancel();
    TVsi.close();
    TVsi.addFieldDef({QStringLiteral("OznakaPN"), FieldType::String, 30});
    TVsi.open();
    TVsi.append();
    // Each stored label is listed once and nulls are left out, so a label no row uses yet cannot
    // be picked.
    QOznakaPN.SQL = QStringList{QStringLiteral("SELECT DISTINCT OznakaPN"), QStringLiteral("FROM VirPn2"),
                                QStringLiteral("WHERE OznakaPN IS NOT NULL"), QStringLiteral("ORDER BY OznakaPN")};
    QOznakaPN.KeyField = QStringLiteral("OznakaPN");
}

TFRM022KVirPN2::TFRM022KVirPN2(TDM022KVirPN2 &dm, QWidget *parent) : TFRM022KVir(dm, ListVirPN2(), parent), m_pn2(dm)
{
    setObjectName(QStringLiteral("FRM022KVirPN2"));
    // The renamed members are references to the family's row pointers. Only object names and the
    // insured person's caption change here.
    DBLCBDel->setObjectName(QStringLiteral("DBLCBDel"));
    BBDelVsi->setObjectName(QStringLiteral("BBDelVsi"));
    LZav->setObjectName(QStringLiteral("LZav"));
    LZav->setText(QStringLiteral("Zavarovanec"));
    DBLCBZav->setObjectName(QStringLiteral("DBLCBZav"));
    BBZav->setObjectName(QStringLiteral("BBZav"));

    LOznakaPN = new QLabel(QStringLiteral("Oznaka pok. načrta"), clientArea());
    LOznakaPN->setObjectName(QStringLiteral("LOznakaPN"));
    DBLCBOznakaPN = new DBLookupCombo(clientArea());
    DBLCBOznakaPN->setObjectName(QStringLiteral("DBLCBOznakaPN"));
    DBLCBOznakaPN->bind(&dm.TVsi, QStringLiteral("OznakaPN"));
    // The combo's key and shown column are the same, so the record stores the label text itself.
    DBLCBOznakaPN->setList(&dm.QOznakaPN, QStringLiteral("OznakaPN"), QStringLiteral("OznakaPN"));
    DBLCBOznakaPN->setMinimumWidth(260);
    LOznakaPN->setBuddy(DBLCBOznakaPN);
    BBOznakaPN = new QPushButton(QStringLiteral("<< Vsi"), clientArea());
    BBOznakaPN->setObjectName(QStringLiteral("BBOznakaPN"));
    // The family's clearing helper is private, so this button clears OznakaPN through the record
    // directly.
    connect(BBOznakaPN, &QPushButton::clicked, this, [this] { guarded(this, [this] { Zapis().fieldByName(QStringLiteral("OznakaPN")).clear(); }); });

    // Top to bottom: employer, insured person, plan, tax office.
    auto *grid = static_cast<QGridLayout *>(clientArea()->layout());
    // Each listed widget is taken out of the grid and put back by index, with a row's label, combo
    // and button in columns 0 to 2 of grid row r.
    const QList<QList<QWidget *>> rows{{Label1, DBLCBDel, BBDelVsi}, {LZav, DBLCBZav, BBZav}, {LOznakaPN, DBLCBOznakaPN, BBOznakaPN},
                                       {lblDavIzp, DBLDavIzp, BBDavIzp}};
    for (const auto &row : rows)
        for (QWidget *w : row)
            grid->removeWidget(w);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            grid->addWidget(rows[r][c], r, c);
    // FormCreate of the kind: the criterion anew, with the kind's lines.
    PocistiKriterij();
}

// This replaces the family's list. QDel stands in the payer's place, and neither QVir nor QSkup is
// reread.
QList<DataSet *> TFRM022KVirPN2::Poizvedbe() const { return {&m_pn2.QDel, &m_pn2.QZav, &m_pn2.QOznakaPN, &m_pn2.QDavIzp}; }

void TFRM022KVirPN2::PocistiKriterij()
{
    // Both flags shown; the controls are left as they are.
    m_prikaziOznako = true;
    // The plan is cleared before the family's clearing, which ends by building, so that build
    // already sees no plan.
    Zapis().fieldByName(QStringLiteral("OznakaPN")).clear();
    TFRM022KVir::PocistiKriterij();
}

void TFRM022KVirPN2::SetPrikaziOznakoPN(bool shown)
{
    // As with the taxpayer row, the flag and the row's visibility are set together.
    m_prikaziOznako = shown;
    LOznakaPN->setVisible(shown);
    DBLCBOznakaPN->setVisible(shown);
    BBOznakaPN->setVisible(shown);
}

void TFRM022KVirPN2::SestaviKriterij()
{
    // The family's constructor builds once before this dialog's controls exist.
    if (!DBLCBOznakaPN)
        return;
    const QString leto = DelovnoLeto();
    Conditions.clear();
    Description = QStringLiteral("Leto : ") + leto;
    // The year line compares LLLL with the working year as text; the sheet's year field is not
    // used.
    Conditions << QStringLiteral("WHERE virPN2.LLLL='%1'").arg(leto);
    // The plan is text, not a numeric key, so it is quoted through SqlNiz and skips Kljuc. An
    // empty plan adds no line.
    const QString plan = Zapis().fieldByName(QStringLiteral("OznakaPN")).value().toString();
    DodajPogoj(plan, QStringLiteral("WHERE VirPN2.OznakaPN=") + SqlNiz(plan), QStringLiteral("     Oznaka pok. načrta : "), DBLCBOznakaPN,
               QStringLiteral("     Oznaka pok. načrta : <Vsi> "));
    // IdIzp holds the employer and IdDavZav the insured person. Each filters the ID_POsebe of the
    // del or zav row.
    const QString del = Kljuc(QStringLiteral("IdIzp"));
    DodajPogoj(del, QStringLiteral("WHERE del.ID_POsebe=") + del, QStringLiteral("     Delodajalec : "), DBLCBDel,
               QStringLiteral("     Delodajalec : <Vsi> "));
    const QString zav = Kljuc(QStringLiteral("IdDavZav"));
    DodajPogoj(zav, QStringLiteral("WHERE zav.ID_POsebe=") + zav, QStringLiteral("     Zavarovanec : "), DBLCBZav,
               QStringLiteral("     Zavarovanec : <Vsi> "));
    const QString urad = Kljuc(QStringLiteral("IdDavIzp"));
    // The tax office comes from the employer's DEL row.
    DodajPogoj(urad, QStringLiteral("WHERE DEL.Id_davcna=") + urad, QStringLiteral("     Izpostava : "), DBLDavIzp,
               QStringLiteral("     Izpostava : <Vse> "));
}

} // namespace kqz
