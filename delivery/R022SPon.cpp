/*
 * Builds the VIRPON summary sheet and adds a sub-detail band that lists a line's payments by date
 * under each line of certain kinds. columns() and joins() are shared by the sheet query and the
 * sub-query, so both read the same fields and keep only rows with ZNESEKO above 0. Before each
 * sub-detail, QRSubDetailNeedData closes QKarSub. When the line's kind qualifies, it reopens
 * QKarSub with the line's keys bound as parameters.
 */
#include "R022SPon.h"

namespace kqz {

namespace {

// The select list ends without a trailing comma, so a caller can append more columns. DOHODNINA
// and DOHODNINAO are summed under the names STROSKI and STROSKIO.
QStringList columns()
{
    return QStringList{QStringLiteral("SELECT VIR.LL, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VIR.REZIDENT,")} + PersonColumns(true)
           + QStringList{
               QStringLiteral("       VRSTAPON.ID_VRSTAPON, VRSTAPON.SIFRA, VRSTAPON.NAZIV,"),
               QStringLiteral("       SUM(VIR.ZNESEK) ZNESEK, SUM(VIR.DOHODNINA) STROSKI,"),
               QStringLiteral("       SUM(VIR.ZNESEKO) ZNESEKO, SUM(VIR.DOHODNINAO) STROSKIO"),
           };
}

QStringList joins()
{
    // This extra condition applies to both the sheet query and the sub-query.
    return SummaryJoins(QStringLiteral("VIRPON"), QStringLiteral("VRSTAPON"), QStringLiteral("ID_VRSTAPON"))
           + QStringList{QStringLiteral("  AND VIR.ZNESEKO > 0")};
}

SummarySheet oblika()
{
    SummarySheet s;
    s.name = QStringLiteral("TRPT022SPon");
    // Residency belongs to the page group, so it is grouped and ordered on as well: a taxpayer's
    // resident and non-resident lines make two groups, never several broken ones.
    s.sql = columns() + joins()
            + QStringList{
                QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VRSTAPON.ID_VRSTAPON, VIR.REZIDENT"),
                QStringLiteral("ORDER BY VIR.LL, IZPL_NAZ, VIR.ID_POSEBE, ZAV.DAVST, VIR.ID_ZAVEZANEC, VIR.REZIDENT, VRSTAPON.SIFRA"),
            };
    s.groupFields = QStringList{QStringLiteral("ID_ZAVEZANEC"), QStringLiteral("ID_POSEBE"), QStringLiteral("REZIDENT")};
    s.taxNumberLabel = QStringLiteral("Davčna številka:");
    s.payerTaxNumberLabel = QStringLiteral("Dav. št. izplačevalca:");
    s.title = QStringLiteral("Povzetek obračuna dohodkov, izplačanih v obdobju od 01.01. do 31.12.");
    s.ending = TitleEnding::YearDot;
    s.nameWidth = 380;
    using K = SummaryColumn::Kind;
    // The two amount columns read the ZNESEKO and STROSKIO aliases defined in columns().
    s.columns = {
        {QStringLiteral("Dohodek za obdavčitev"), QString(), QStringLiteral("ZNESEKO"), QString(), K::Amount, true, false, 130},
        {QStringLiteral("Prispevki za socialno varnost, ki"), QStringLiteral("se nanašajo na dohodek za obdavčitev"), QStringLiteral("STROSKIO"),
         QString(), K::Amount, true, false, 220},
        {QStringLiteral("Datum"), QStringLiteral("izplačila"), QStringLiteral("DATUM"), QString(), K::Payment, false, false, 90},
    };
    return s;
}

} // namespace

TRPT022SPon::TRPT022SPon() : TRPT022Povzetek(oblika())
{
    QKarSub.setObjectName(QStringLiteral("QKarSub"));
    // The sub-detail's items sit at the same x positions as the sheet's columns (columnLeft and
    // m_sheet.nameWidth), so the payments line up under the line's amounts.
    ReportBand &sub = addSubDetail(QStringLiteral("QRSubDetail1"), 14, &QKarSub, [this] { QRSubDetailNeedData(); });
    izpis::computed(sub, QStringLiteral("QRSubSifra"), {0, 0, 45, 13}, [this] { return izpis::textOf(QKarSub, QStringLiteral("SIFRA")); });
    izpis::computed(sub, QStringLiteral("QRSubNaziv"), {51, 0, m_sheet.nameWidth, 13}, [this] { return izpis::textOf(QKarSub, QStringLiteral("NAZIV")); });
    for (int i = 0; i < m_sheet.columns.size(); ++i) {
        const SummaryColumn c = m_sheet.columns.at(i);
        ReportItem &item = izpis::computed(sub, QStringLiteral("QRSubZnesek%1").arg(i + 1), {columnLeft(i), 0, c.width, 13},
                                           [this, c] { return columnText(c, QKarSub, true); });
        item.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

void TRPT022SPon::QRSubDetailNeedData()
{
    // Closed first, so a line whose kind has no payment list shows nothing left over from the
    // previous line.
    QKarSub.close();
    // The kind's id is read through amount and truncated to int before it is compared in
    // ImaPlacila.
    const int kind = int(izpis::amount(QKar, QStringLiteral("ID_VRSTAPON")));
    if (!ImaPlacila(kind))
        return;
    // The line's own payments: its kind, taxpayer and payer, of its year and residency.
    QKarSub.SQL = columns() + QStringList{QStringLiteral("       ,VIR.DATUM")} + joins()
                  + QStringList{
                      QStringLiteral("  AND VRSTAPON.ID_VRSTAPON = :vrsta"),
                      QStringLiteral("  AND VIR.ID_ZAVEZANEC = :zavezanec"),
                      QStringLiteral("  AND VIR.ID_POSEBE = :izplacevalec"),
                      QStringLiteral("  AND VIR.LL = :leto"),
                      QStringLiteral("  AND VIR.REZIDENT IS :rezident"),
                      QStringLiteral("GROUP BY VIR.LL, IZP.DAVST, VIR.ID_POSEBE, VIR.ID_ZAVEZANEC, VRSTAPON.ID_VRSTAPON, VIR.REZIDENT, VIR.DATUM"),
                      QStringLiteral("ORDER BY VIR.LL, IZPL_NAZ, ZAV.DAVST, VRSTAPON.SIFRA, VIR.DATUM"),
                  };
    // The sub-query adds VIR.DATUM to its select list and GROUP BY, so a line's sums split into
    // one row per payment date. These values come from QKar's current row and pin the sub-query to
    // the line the sub-detail prints under.
    QKarSub.Params = QVariantMap{
        {QStringLiteral("vrsta"), kind},
        {QStringLiteral("zavezanec"), izpis::value(QKar, QStringLiteral("ID_ZAVEZANEC"))},
        {QStringLiteral("izplacevalec"), izpis::value(QKar, QStringLiteral("ID_POSEBE"))},
        {QStringLiteral("leto"), izpis::value(QKar, QStringLiteral("LL"))},
        {QStringLiteral("rezident"), izpis::value(QKar, QStringLiteral("REZIDENT"))},
    };
    QKarSub.open();
}

} // namespace kqz
