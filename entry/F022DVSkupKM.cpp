/*
 * Extends the shared entry window to a member's share in a community. It hides the code's name box
 * and adds a button that creates a community and selects it. PreveriPoKontroli runs during the
 * save and adds three checks against other rows of Virskupkm, reported through FRM022Napake. Both
 * queries are built by others(), which limits them to the row's year, payer and community, and are
 * run by first(), which reads the first column of the first row on the MORVIK connection.
 */
#include "F022DVSkupKM.h"

#include "F022DSkupnosti.h"
#include "F022Napake.h"
#include "database.h"
#include "dbwidgets.h"
#include "guard.h"

#include <QGridLayout>
#include <QPushButton>
#include <cmath>

namespace kqz {

TFRM022DVSkupKM *FRM022DVSkupKM = nullptr;

namespace {
const QString kMorvik = QStringLiteral("MORVIK");

// A null key and a zero key both mean that no person or community has been chosen.
bool set(const QVariant &key) { return !key.isNull() && key.toDouble() != 0; }

// Amounts and shares as stored: rounded to cents.
qint64 cents(double v) { return std::llround(v * 100); }
} // namespace

TFRM022DVSkupKM::TFRM022DVSkupKM(TDM022vSkupKM &dm, QWidget *parent) : TFRM022DVir(dm, parent)
{
    setObjectName(QStringLiteral("FRM022DVSkupKM"));
    // The community's name is its box.
    EVirDoh->hide();
    BitBtn1 = new QPushButton(QStringLiteral("Nova sku."), PVir);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    auto *grid = static_cast<QGridLayout *>(PVir->layout());
    grid->addWidget(BitBtn1, 1, 1, Qt::AlignLeft);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn1Click(); }); });
}

void TFRM022DVSkupKM::ANovExecute()
{
    TFRM022DVir::ANovExecute();
    // The payer and the community stay for the next member.
    Polje(Sheet().taxpayerField).clear();
    EditZavDS->clear();
}

void TFRM022DVSkupKM::BitBtn1Click()
{
    const double id = NovaSkupnost();
    // A zero id means no community came back, and the current code is left as it was. setPerson
    // rereads the code list before it sets the field, so the new community is in the list.
    if (id != 0)
        setPerson(DM().QVirDoh, DBComboVirDoh, Sheet().codeField, id);
}

namespace {
// The lines shared by the save's queries: the rows of the year, payer and community other than
// this one.
struct Others {
    QStringList sql;
    QVariantList values;
};

// The values are appended in the same order as their placeholders. The key clause is added only
// when the row already has a nonzero ID_SkupKm, so a new row is compared with every stored row of
// its group.
Others others(const DataSet &t, const QString &select)
{
    Others o{{select, QStringLiteral("FROM   Virskupkm"), QStringLiteral("WHERE  LL=?"), QStringLiteral("AND    ID_POsebe=?"),
              QStringLiteral("AND    ID_Skupnosti=?")},
             {t.fieldByName(QStringLiteral("LL")).value(), t.fieldByName(QStringLiteral("ID_POsebe")).value(),
              t.fieldByName(QStringLiteral("ID_Skupnosti")).value()}};
    const Field &key = t.fieldByName(QStringLiteral("ID_SkupKm"));
    if (!key.isNull() && key.asFloat() != 0) {
        o.sql << QStringLiteral("AND NOT (id_skupkm=?)");
        o.values << key.value();
    }
    return o;
}

QVariant first(const Others &o)
{
    QSqlQuery q = execSql(openConnection(kMorvik), o.sql.join(QLatin1Char('\n')), o.values);
    return q.next() ? q.value(0) : QVariant();
}
} // namespace

// Only the first row found is read, and 0 comes back when no other row exists.
double TFRM022DVSkupKM::ZnesekDrugih() { return first(others(DM().TVdh, QStringLiteral("SELECT znesek"))).toDouble(); }

double TFRM022DVSkupKM::VsotaDelezevDrugih()
{
    // The member's own row that the save would replace is not another member's share.
    Others o = others(DM().TVdh, QStringLiteral("SELECT sum(delez)"));
    // Because IS NOT treats null as a value, a null taxpayer leaves out only rows whose taxpayer
    // is also null. A sum over no rows is null and reads as 0.
    o.sql << QStringLiteral("AND    ID_Zavezanec IS NOT ?");
    o.values << DM().TVdh.fieldByName(QStringLiteral("ID_Zavezanec")).value();
    return first(o).toDouble();
}

QString TFRM022DVSkupKM::DavStSkupnosti() { return DM().SifraKode(); }

void TFRM022DVSkupKM::PreveriPoKontroli()
{
    const DataSet &t = DM().TVdh;
    const QVariant izp = t.fieldByName(QStringLiteral("ID_POsebe")).value();
    const QVariant sku = t.fieldByName(QStringLiteral("ID_Skupnosti")).value();
    // Both group checks need a payer and a community. For example, other shares of 60.00 plus this
    // row's 45.00 give 6000+4500=10500, which is over 10000 and gives an error.
    if (set(izp) && set(sku)) {
        const double drugih = ZnesekDrugih();
        // The amount check is skipped when the other rows' amount reads as 0, which is also the
        // case when no other row exists.
        if (drugih != 0 && cents(drugih) != cents(Znesek(QStringLiteral("Znesek"))))
            FRM022Napake->DodajNapako(QStringLiteral("Izplačani znesek mora biti za vse zavezance enak pri istem izplačevalcu in skupnosti!"));
        if (cents(VsotaDelezevDrugih()) + cents(Znesek(QStringLiteral("Delez"))) > 10000)
            FRM022Napake->DodajNapako(QStringLiteral("Vsota deležev ne sme biti večja od 100% za izplačevalca in skupnost!"));
    }
    // This check needs only the community. An empty community number is never compared, and the
    // payer side is the typed text, not the stored id.
    if (set(sku)) {
        const QString kmgmid = DavStSkupnosti();
        if (!kmgmid.isEmpty() && kmgmid == EditIzpDs->text())
            FRM022Napake->DodajNapako(QStringLiteral("Davčna številka izplačevalca in skupnosti ne sme biti ista!"));
    }
}

} // namespace kqz
