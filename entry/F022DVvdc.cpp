/*
 * Adds the maintained family member (tax number, first name and last name) and a span of months to
 * the family's amount grid, and checks them both on leaving a box and on saving. Leaving any of
 * the three member boxes runs the number check. The save's pre-check rejects a member number equal
 * to the taxpayer's or the payer's before the family's own steps run. PoisciDvojnik finds another
 * row of the same member whose months meet this row's span.
 */
#include "F022DVvdc.h"

#include "F022Napake.h"
#include "UPoseba.h"
#include "database.h"
#include "dbwidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

namespace kqz {

TFRM022DVvdc *FRM022DVvdc = nullptr;

TFRM022DVvdc::TFRM022DVvdc(TDM022vvdc &dm, QWidget *parent) : TFRM022DVir(dm, parent)
{
    setObjectName(QStringLiteral("FRM022DVvdc"));
    DataSet &t = dm.TVdh;
    auto *grid = static_cast<QGridLayout *>(PZneski->layout());
    int column = 0;
    // Each control takes the next column, with its caption in row 0 over the box in row 1. The
    // name boxes get twice the number's stretch, and the months get none.
    auto place = [&](QWidget *box, const QString &caption, int stretch) {
        auto *l = new QLabel(caption, PZneski);
        l->setBuddy(box);
        grid->addWidget(l, 0, column);
        grid->addWidget(box, 1, column);
        grid->setColumnStretch(column++, stretch);
    };
    auto edit = [&](DBEdit *&e, const char *name, const QString &field, const QString &caption, int maxLength, int stretch) {
        e = new DBEdit(PZneski);
        e->setObjectName(QLatin1String(name));
        e->bind(&t, field);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        place(e, caption, stretch);
        // Every box made here, the name boxes included, runs DBEdit2Exit on leaving, so each of
        // them rechecks the member's number.
        connect(e, &DBEdit::exited, this, [this] { guarded(this, [this] { DBEdit2Exit(); }); });
    };
    edit(DBEdit2, "DBEdit2", QStringLiteral("ID_Clana"), QStringLiteral("Dav. št. VDČ"), 8, 1);
    edit(DBEdit3, "DBEdit3", QStringLiteral("Ime_Clana"), QStringLiteral("Ime VDČ"), 20, 2);
    edit(DBEdit1, "DBEdit1", QStringLiteral("Priimek_Clana"), QStringLiteral("Priimek VDČ"), 20, 2);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    auto month = [&](DBComboBox *&c, const char *name, const QString &field, const QString &caption) {
        c = new DBComboBox(PZneski);
        c->setObjectName(QLatin1String(name));
        c->setItems(months);
        c->bind(&t, field);
        place(c, caption, 0);
    };
    month(DBComboBox1, "DBComboBox1", QStringLiteral("Od_MM"), QStringLiteral("Od mesec"));
    month(DBComboBox2, "DBComboBox2", QStringLiteral("Do_MM"), QStringLiteral("Do mesec"));
    // The member's name boxes follow its number in the tab order.
    setTabOrder(DBEdit2, DBEdit3);
    setTabOrder(DBEdit3, DBEdit1);
    setTabOrder(DBEdit1, DBComboBox1);
    setTabOrder(DBComboBox1, DBComboBox2);
}

void TFRM022DVvdc::PodatkiOdprti()
{
    TFRM022DVir::PodatkiOdprti();
    DataSet &t = DM().TVdh;
    t.fieldByName(QStringLiteral("ID_VirVdc")).DisplayLabel = QStringLiteral("Ident");
    t.fieldByName(QStringLiteral("ID_Clana")).DisplayLabel = QStringLiteral("Dav. št. VDČ");
    t.fieldByName(QStringLiteral("Ime_Clana")).DisplayLabel = QStringLiteral("Ime VDČ");
    t.fieldByName(QStringLiteral("Priimek_Clana")).DisplayLabel = QStringLiteral("Priimek VDČ");
    for (const char *f : {"Od_MM", "Do_MM"}) {
        Field &m = t.fieldByName(QLatin1String(f));
        // The caption is the first two letters of the column name: "Od_MM" shows as "Od" and
        // "Do_MM" as "Do", two characters wide.
        m.DisplayLabel = QLatin1String(f).left(2);
        m.DisplayWidth = 2;
    }
}

void TFRM022DVvdc::DBEdit2Exit()
{
    // The box that loses the focus when it is given back to the number is not being left.
    if (m_numberRefocus)
        return;
    // The list is emptied first so that only this number's findings appear, and they are shown
    // only when the check left any.
    FRM022Napake->Pocisti();
    if (!Poseba->PreveriDavStIzp(DBEdit2->text())) {
        // Set before the deferred refocus and cleared by it once the number box has the focus
        // again.
        m_numberRefocus = true;
        QTimer::singleShot(0, DBEdit2, [this] {
            DBEdit2->setFocus(Qt::OtherFocusReason);
            m_numberRefocus = false;
        });
    }
    if (FRM022Napake->ImaNapake)
        FRM022Napake->PrikaziNapake();
}

void TFRM022DVvdc::PreveriPredKontrolo()
{
    // The member is neither the taxpayer nor the payer. The numbers are compared as numbers: the
    // member's is held as one.
    const Field &clan = Polje(QStringLiteral("ID_Clana"));
    // True only when the member is set and the typed number is non-empty, parses as an integer and
    // equals it. Example: typed 012345678 parses to 12345678 and matches a stored 12345678, which
    // a text compare would miss.
    auto same = [&](const QString &typed) {
        bool ok = false;
        const qlonglong number = typed.toLongLong(&ok);
        return !clan.isNull() && !typed.isEmpty() && ok && double(number) == clan.asFloat();
    };
    // Checked here too, so a save that never left the box cannot store an invalid number.
    if (!clan.isNull())
        Poseba->PreveriDavStIzp(clan.asString());
    if (same(EditZavDS->text()))
        FRM022Napake->DodajNapako(QStringLiteral("Davčna številka vzdrževanega družinskega člana ne sme biti enaka davčni številki zavezanca"));
    if (same(EditIzpDs->text()))
        FRM022Napake->DodajNapako(
            QStringLiteral("Davčna številka vzdrževanega družinskega člana ne sme biti enaka davčni številki zavezanca za dajanje podatkov"));
    // The family's steps run afterwards, so the member's findings come first in the list.
    TFRM022DVir::PreveriPredKontrolo();
}

double TFRM022DVvdc::PoisciDvojnik()
{
    // Another row of the member whose months meet this row's span: it holds the first month,
    // lies within the span, or holds the last month. Months compare as two-digit texts.
    const DataSet &t = DM().TVdh;
    const QVariant od = t.fieldByName(QStringLiteral("Od_MM")).value();
    const QVariant dO = t.fieldByName(QStringLiteral("Do_MM")).value();
    // Example: for this row, 03 to 06, another row from 05 to 08 meets it by the third test (05 <=
    // 06 and 08 >= 06); one from 07 to 09 fails all three tests.
    QStringList sql{QStringLiteral("SELECT ID_VIRvdc"),
                    QStringLiteral("FROM VIRvdc"),
                    QStringLiteral("WHERE LL=?"),
                    QStringLiteral("      AND ID_POsebe=?"),
                    QStringLiteral("      AND ID_Zavezanec=?"),
                    QStringLiteral("      AND ID_Clana=?"),
                    QStringLiteral("      AND ((Od_MM <= ? AND Do_MM >= ?) OR (Od_MM >= ? AND Do_MM <= ?) OR (Od_MM <= ? AND Do_MM >= ?))")};
    QVariantList values{t.fieldByName(QStringLiteral("LL")).value(),    t.fieldByName(QStringLiteral("ID_POsebe")).value(),
                        t.fieldByName(QStringLiteral("ID_Zavezanec")).value(), t.fieldByName(QStringLiteral("ID_Clana")).value(),
                        od, od, od, dO, dO, dO};
    const Field &key = t.fieldByName(QStringLiteral("ID_VirVdc"));
    // A saved row is left out of its own search; a null or zero key adds no exclusion.
    if (!key.isNull() && key.asFloat() != 0) {
        sql << QStringLiteral("      AND NOT (ID_VIRvdc=?)");
        values << key.value();
    }
    QSqlQuery q = execSql(openConnection(QStringLiteral("MORVIK")), sql.join(QLatin1Char('\n')), values);
    // Returns the first match's key, or 0 when there is none.
    return q.next() ? q.value(0).toDouble() : 0;
}

} // namespace kqz
