/*
 * Adds the averaged income's period after the family's amount boxes, as four choosers for the from
 * and to month and year. When the row's code is a key found in VRSTADOHPOV, the period and the
 * income amount become required. PodatkiOdprti names the four columns once the table opens, and
 * NastaviPoljaVrste applies the family's settings before its own.
 */
#include "F022DVpv.h"

#include "database.h"
#include "dbwidgets.h"

#include <QGridLayout>
#include <QLabel>

namespace kqz {

TFRM022DVpv *FRM022DVpv = nullptr;

namespace {
// Counts years down, both ends included: years(2009, 1990) lists 20 texts, from 2009 down to 1990.
// A start below the end gives an empty list.
QStringList years(int from, int downTo)
{
    QStringList l;
    for (int y = from; y >= downTo; --y)
        l << QString::number(y);
    return l;
}

const char *const kPeriod[] = {"MesOd", "LetoOd", "MesDo", "LetoDo"};
} // namespace

TFRM022DVpv::TFRM022DVpv(TDM022vpv &dm, QWidget *parent) : TFRM022DVir(dm, parent)
{
    setObjectName(QStringLiteral("FRM022DVpv"));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    // The new columns start after the grid's existing ones, with each chooser in row 1 under its
    // caption in row 0.
    auto *grid = static_cast<QGridLayout *>(PZneski->layout());
    int column = grid->columnCount();
    auto add = [&](DBComboBox *&combo, const char *name, const QString &caption, const QString &field, const QStringList &items) {
        combo = new DBComboBox(PZneski);
        combo->setObjectName(QLatin1String(name));
        combo->setItems(items);
        combo->bind(&dm.TVdh, field);
        auto *l = new QLabel(caption, PZneski);
        l->setBuddy(combo);
        grid->addWidget(l, 0, column);
        grid->addWidget(combo, 1, column++);
    };
    add(DBCBMesecOd, "DBCBMesecOd", QStringLiteral("Mesec od"), QStringLiteral("MesOd"), months);
    add(DBCBLetoOd, "DBCBLetoOd", QStringLiteral("Leto od"), QStringLiteral("LetoOd"), years(2009, 1990));
    add(DBCBMesecDo, "DBCBMesecDo", QStringLiteral("Mesec do"), QStringLiteral("MesDo"), months);
    add(DBCBLetoDo, "DBCBLetoDo", QStringLiteral("Leto do"), QStringLiteral("LetoDo"), years(2070, 1990));
}

void TFRM022DVpv::PodatkiOdprti()
{
    TFRM022DVir::PodatkiOdprti();
    DataSet &t = DM().TVdh;
    t.fieldByName(QStringLiteral("MesOd")).DisplayLabel = QStringLiteral("Mesec od");
    t.fieldByName(QStringLiteral("LetoOd")).DisplayLabel = QStringLiteral("Leto od");
    t.fieldByName(QStringLiteral("MesDo")).DisplayLabel = QStringLiteral("Mesec do");
    t.fieldByName(QStringLiteral("LetoDo")).DisplayLabel = QStringLiteral("Leto do");
}

void TFRM022DVpv::NastaviPoljaVrste(const QString &codeKey)
{
    TFRM022DVir::NastaviPoljaVrste(codeKey);
    DataSet &t = DM().TVdh;
    if (!t.active())
        return;
    // The choosers are shown and made focusable whenever the table is active, before any code is
    // looked at.
    for (DBComboBox *c : {DBCBMesecOd, DBCBLetoOd, DBCBMesecDo, DBCBLetoDo}) {
        c->setVisible(true);
        c->setFocusPolicy(Qt::StrongFocus);
    }
    if (codeKey.isEmpty())
        return;
    bool ok = false;
    // The key is parsed as a number and truncated, so "12.0" gives 12. Text that is not a number,
    // or a key absent from VRSTADOHPOV, adds no requirements.
    const qint64 key = qint64(codeKey.toDouble(&ok));
    if (!ok || !selectValue(openConnection(QStringLiteral("MORVIK")), QStringLiteral("SELECT 1 FROM VRSTADOHPOV WHERE ID_VRSTADOHPOV=?"), {key}).isValid())
        return;
    // The income is asked for whatever the code's rule letter; the period always.
    Zneski.value(QStringLiteral("Znesek"))->setVisible(true);
    Zneski.value(QStringLiteral("Znesek"))->setFocusPolicy(Qt::StrongFocus);
    NapisiZneskov.value(QStringLiteral("Znesek"))->setVisible(true);
    t.fieldByName(QStringLiteral("Znesek")).Required = true;
    for (const char *name : kPeriod) {
        Field &f = t.fieldByName(QLatin1String(name));
        f.Required = true;
        f.Tag = 1;
    }
}

} // namespace kqz
