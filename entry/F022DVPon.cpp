/*
 * The entry window of the payment rows. It adds a payment date, typed or picked, as a new column
 * of the amounts panel. Whether the date is shown and required is taken from the Z10 rule of the
 * row's code in VRSTAPon on the MORVIK connection. The save adds amount limits and a date-range
 * check. PoisciDvojnik finds another row with the same year, code, persons, date and residency,
 * except for sitting fees.
 */
#include "F022DVPon.h"

#include "F022Napake.h"
#include "UKSplosno.h"
#include "database.h"
#include "dbwidgets.h"
#include "guard.h"

#include <QGridLayout>
#include <QLabel>

namespace kqz {

TFRM022DVPon *FRM022DVPon = nullptr;

namespace {
const QString kMorvik = QStringLiteral("MORVIK");
// The code of sitting fees, which may be paid several times for one date.
constexpr int kSejnine = 8;
} // namespace

TFRM022DVPon::TFRM022DVPon(TDM022vPon &dm, QWidget *parent) : TFRM022DVir(dm, parent)
{
    setObjectName(QStringLiteral("FRM022DVPon"));
    // Every row is a resident's.
    DBRGRezidentstvo->hide();
    // The payment date under its caption, after the amounts.
    auto *grid = static_cast<QGridLayout *>(PZneski->layout());
    // The column count before adding gives the first free column, so the date sits right of the
    // amounts.
    const int column = grid->columnCount();
    LDatum = new QLabel(QStringLiteral("Datum izplačila"), PZneski);
    LDatum->setObjectName(QStringLiteral("LDatum"));
    auto *box = new QWidget(PZneski);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    DBEDatum = new DBEdit(box);
    DBEDatum->setObjectName(QStringLiteral("DBEDatum"));
    // The edit and the picker are bound to the same Datum field, so each shows what the other
    // enters.
    DBEDatum->bind(&dm.TVdh, QStringLiteral("Datum"));
    DBEDatum->setMaxLength(10);
    // The date is typed after a click; it is no tab stop.
    DBEDatum->setFocusPolicy(Qt::ClickFocus);
    DTPDatum = new DBDateEdit(box);
    DTPDatum->setObjectName(QStringLiteral("DTPDatum"));
    DTPDatum->setCalendarPopup(true);
    DTPDatum->bind(&dm.TVdh, QStringLiteral("Datum"));
    row->addWidget(DBEDatum);
    row->addWidget(DTPDatum);
    // The caption's mnemonic leads to the picker, since the edit takes no tab focus.
    LDatum->setBuddy(DTPDatum);
    grid->addWidget(LDatum, 0, column);
    grid->addWidget(box, 1, column);
    connect(DTPDatum, &DBDateEdit::picked, this, [this] { guarded(this, [this] { DTPDatumChange(); }); });
    connect(DBEDatum, &DBEdit::exited, this, [this] { guarded(this, [this] { DBEDatumExit(); }); });
}

void TFRM022DVPon::PodatkiOdprti()
{
    TFRM022DVir::PodatkiOdprti();
    DM().TVdh.fieldByName(QStringLiteral("Datum")).DisplayLabel = QStringLiteral("Datum izplačila");
}

void TFRM022DVPon::NastaviPoljaVrste(const QString &codeKey)
{
    TFRM022DVir::NastaviPoljaVrste(codeKey);
    DataSet &t = DM().TVdh;
    if (!t.active())
        return;
    // The income may never be 0.
    t.fieldByName(QStringLiteral("Znesek")).Tag = 1;
    Field &datum = t.fieldByName(QStringLiteral("Datum"));
    auto showDate = [&](bool shown) {
        DBEDatum->setVisible(shown);
        DTPDatum->setVisible(shown);
        LDatum->setVisible(shown);
    };
    QString rule;
    if (!codeKey.isEmpty()) {
        bool ok = false;
        // A numeric key is passed as a number, and any other key as the text itself.
        const qint64 key = qint64(codeKey.toDouble(&ok));
        QSqlQuery q = execSql(openConnection(kMorvik), QStringLiteral("SELECT Z10\nFROM VRSTAPon\nWHERE ID_VRSTAPon=?"), {ok ? QVariant(key) : QVariant(codeKey)});
        if (!q.next())
            return; // the family said the code is missing
        rule = q.value(0).toString();
    }
    // Rule "T" shows and requires the date. "X" also sets its tag to 1. Any other rule, or an
    // empty code, hides it.
    const bool shown = rule == QLatin1String("T") || rule == QLatin1String("X");
    showDate(shown);
    datum.Required = shown;
    datum.Tag = rule == QLatin1String("X") ? 1 : 0;
    // A date the code does not ask for is none at all.
    const DataSetState s = t.state();
    // The date is cleared only when a code is set and the row is being inserted or edited. A
    // browsed row keeps its stored date.
    if (!shown && !codeKey.isEmpty() && !datum.isNull() && (s == DataSetState::Insert || s == DataSetState::Edit))
        datum.clear();
}

void TFRM022DVPon::PreveriPredKontrolo()
{
    TFRM022DVir::PreveriPredKontrolo();
    DataSet &t = DM().TVdh;
    // The income is checked against its limit first, then the income and tax against their "O"
    // counterparts.
    PreveriZnesekDoMeje(t.fieldByName(QStringLiteral("Znesek")));
    PreveriZnesekNePresega(t.fieldByName(QStringLiteral("Znesek")), t.fieldByName(QStringLiteral("ZnesekO")), t.fieldByName(QStringLiteral("Dohodnina")),
                           t.fieldByName(QStringLiteral("DohodninaO")));
    PreveriDatumVMejah(t.fieldByName(QStringLiteral("Datum")), *DTPDatum);
}

double TFRM022DVPon::PoisciDvojnik()
{
    const DataSet &t = DM().TVdh;
    const Field &code = t.fieldByName(QStringLiteral("ID_VrstaPon"));
    // Sitting fees (code 8) never count as duplicates, so 0 is returned without a query.
    if (!code.isNull() && code.asFloat() == kSejnine)
        return 0;
    // The date is compared as a value, and only when the row has one.
    QStringList sql{QStringLiteral("SELECT ID_VIRPon"), QStringLiteral("FROM VIRPon"), QStringLiteral("WHERE LL=?"), QStringLiteral("      AND ID_VrstaPon IS ?"),
                    QStringLiteral("      AND ID_POsebe IS ?"), QStringLiteral("      AND ID_Zavezanec IS ?")};
    QVariantList values{t.fieldByName(QStringLiteral("LL")).value(), code.value(), t.fieldByName(QStringLiteral("ID_POsebe")).value(),
                        t.fieldByName(QStringLiteral("ID_Zavezanec")).value()};
    const Field &datum = t.fieldByName(QStringLiteral("Datum"));
    if (!datum.isNull()) {
        sql << QStringLiteral("      AND Datum=?");
        values << datum.value();
    }
    sql << QStringLiteral("      AND REZIDENT IS ?");
    values << t.fieldByName(QStringLiteral("Rezident")).value();
    const Field &key = t.fieldByName(QStringLiteral("ID_VirPon"));
    // A saved row is excluded by its own key, so editing it does not find itself. A new row with
    // no key, or key 0, is compared with all rows.
    if (!key.isNull() && key.asFloat() != 0) {
        sql << QStringLiteral("      AND NOT (ID_VIRPon=?)");
        values << key.value();
    }
    QSqlQuery q = execSql(openConnection(kMorvik), sql.join(QLatin1Char('\n')), values);
    // Returns the key of the first matching row, or 0 when there is none.
    return q.next() ? q.value(0).toDouble() : 0;
}

} // namespace kqz
