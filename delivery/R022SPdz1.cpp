/*
 * Lays out a landscape band report over VIRPN2 joined twice to POSEBE, once as the employer and
 * once as the insured person. The rows come sorted so that an outer group (employer and plan, a
 * new page for each) and an inner group (the insured person) each see their rows consecutively.
 * The inner group prints only its footer, the person's line, after the person's rows. Premiums are
 * summed by two running totals, while contributions are added up by hand in cents after each
 * person line. The counters m_zapSt and m_prispevkiCentov are reset when the report starts and at
 * each plan header.
 */
#include "R022SPdz1.h"

#include "R022Povzetek.h"
#include "UKSplosno.h"

#include <cmath>

namespace kqz {

using izpis::computed;
using izpis::text;

namespace {

// Width of the caption column in the plan header; the values start right after it.
constexpr double kLabelWidth = 370;
// Vertical step between header lines, and the height of a person line.
constexpr double kLine = 16;
// Height of one line of a column title; the tallest title has five lines.
constexpr double kTitleLine = 12;

// A column of the person line: its title lines stacked top to bottom, its width, and whether its
// text is right-aligned.
struct Column {
    QStringList title;
    double width;
    bool right;
};

// The person line's columns, left to right.
const QList<Column> &columns()
{
    static const QList<Column> c = {
        {{QStringLiteral("Zap."), QStringLiteral("št.")}, 40, true},
        {{QStringLiteral("Datum"), QStringLiteral("vstopa"), QStringLiteral("zavarovanca"), QStringLiteral("v PDPZ")}, 80, false},
        {{QStringLiteral("Davčna "), QStringLiteral("številka"), QStringLiteral("zavarovanca")}, 80, false},
        {{QStringLiteral("Priimek in ime"), QStringLiteral("zavarovanca"), QStringLiteral("(prvih 20 znakov)")}, 230, false},
        {{QStringLiteral("Znesek"), QStringLiteral("vplačane "), QStringLiteral("premije")}, 100, true},
        {{QStringLiteral("Letni znesek obračunanih"), QStringLiteral("prispevkov za obvezno"), QStringLiteral("pokojninsko in"),
          QStringLiteral("invalidsko zavarovanje"), QStringLiteral("za zavarovanca")},
         150, true},
        {{QStringLiteral("Datum"), QStringLiteral("izstopa"), QStringLiteral("zavarovanca"), QStringLiteral("iz PDPZ")}, 90, false},
        {{QStringLiteral("Datum"), QStringLiteral("izstopa"), QStringLiteral("delodajalca"), QStringLiteral("iz PDPZ")}, 90, false},
    };
    return c;
}

// Sums the widths of the columns before index, plus a gap of 8 after each: left(2) = (40 + 8) +
// (80 + 8) = 136, and left(4) = 462.
double left(int index)
{
    double x = 0;
    for (int i = 0; i < index; ++i)
        x += columns().at(i).width + 8;
    return x;
}

// A cell 14 high under column index, with its top at 1 unless another top is given.
QRectF cell(int index, double top = 1) { return {left(index), top, columns().at(index).width, 14}; }

} // namespace

TRPT022SPdz1::TRPT022SPdz1()
{
    jobName = QStringLiteral("RPT022SPdz1");
    orientation = QPageLayout::Landscape;
    marginMm = 10;
    columnHeaderPages = ColumnHeaderPages::Continuation;
    QPdz.setObjectName(QStringLiteral("QPdz"));
    // Employers and insured persons by their keys as well, so that two persons with one tax
    // number are never taken for one.
    QPdz.SQL = QStringList{
        QStringLiteral("SELECT VIRPN2.LLLL, VIRPN2.NACINPLACILA, VIRPN2.DATVSTOPA, VIRPN2.DATVPLACILA, VIRPN2.DATIZSTOPA,"),
        QStringLiteral("       VIRPN2.ZNESEKPREMIJE, VIRPN2.ZNESEKOBVPRI, VIRPN2.OZNAKAPN, VIRPN2.STEVPDR, VIRPN2.STZAPOSLENIH,"),
        QStringLiteral("       VIRPN2.DATVSTOPAZAV, VIRPN2.DATIZSTOPAZAV, VIRPN2.ID_DELODAJALEC, VIRPN2.ID_ZAVAROVANEC,"),
        QStringLiteral("       DEL.P_OSEBA, DEL.SEDEZ, DEL.DAVST, DEL.MATST,"),
        QStringLiteral("       ZAV.DAVST ZAV_DAVST, ZAV.P_OSEBA ZAV_IME, ZAV.PRIIMEK"),
        QStringLiteral("FROM VIRPN2, POSEBE DEL, POSEBE ZAV"),
        QStringLiteral("WHERE VIRPN2.ID_DELODAJALEC = DEL.ID_POSEBE"),
        QStringLiteral("  AND VIRPN2.ID_ZAVAROVANEC = ZAV.ID_POSEBE"),
        QStringLiteral("ORDER BY DEL.DAVST, VIRPN2.ID_DELODAJALEC, VIRPN2.OZNAKAPN, ZAV.DAVST, VIRPN2.ID_ZAVAROVANEC, VIRPN2.ID_VIRPN2"),
    };
    data = &QPdz;
    izpis::pageHeader(*this);
    const double width = pageWidth();
    // Room for five title lines, 5 × 12 + 8 = 68, with both rules drawn inside it.
    const double titlesHeight = 5 * kTitleLine + 8;

    auto titles = [width, titlesHeight](ReportBand &band, double top) {
        band.add(ReportItem::line(QStringLiteral("QRCrtaGlavaZg"), {0, top}, {width, top}, 1));
        for (int i = 0; i < columns().size(); ++i) {
            const Column &c = columns().at(i);
            for (int line = 0; line < c.title.size(); ++line) {
                ReportItem &item = text(band, QStringLiteral("QRLGlava%1_%2").arg(i + 1).arg(line + 1),
                                        {left(i), top + 2 + line * kTitleLine, c.width, kTitleLine}, c.title.at(line), true);
                item.font = izpis::font(7, true);
                item.alignment = (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
            }
        }
        band.add(ReportItem::line(QStringLiteral("QRCrtaGlavaSp"), {0, top + titlesHeight - 2}, {width, top + titlesHeight - 2}, 1));
    };

    // Employer and plan, a new page for each.
    ReportGroup &pn = addGroup(
        [this] {
            // The key's fields are the leading ORDER BY fields, so a plan's rows are consecutive
            // and each key change starts exactly one group.
            return izpis::key(QPdz, {QStringLiteral("DAVST"), QStringLiteral("ID_DELODAJALEC"), QStringLiteral("OZNAKAPN")});
        },
        true);
    ReportBand &h = *pn.header;
    h.name = QStringLiteral("QRGroupPN");
    double y = 4;
    // Captures y by reference: each call places a caption and its value on the current line, then
    // moves y down by kLine.
    auto line = [&](const QString &name, const QString &caption, const QString &field) {
        text(h, QStringLiteral("QRL") + name, {0, y, kLabelWidth, 14}, caption);
        computed(h, QStringLiteral("QRDB") + name, {kLabelWidth, y, width - kLabelWidth, 14}, [this, field] { return izpis::textOf(QPdz, field); }, true);
        y += kLine;
    };
    line(QStringLiteral("Naziv"), QStringLiteral("Naziv zavezanca za dajanje podatkov:"), QStringLiteral("P_OSEBA"));
    line(QStringLiteral("DavSt"), QStringLiteral("Davčna številka delodajalca:"), QStringLiteral("DAVST"));
    line(QStringLiteral("Sedez"), QStringLiteral("Naslov zavezanca za dajanje podatkov:"), QStringLiteral("SEDEZ"));
    line(QStringLiteral("MatSt"), QStringLiteral("Matična številka delodajalca:"), QStringLiteral("MATST"));
    line(QStringLiteral("OznakaPN"), QStringLiteral("Oznaka pokojninskega načrta:"), QStringLiteral("OZNAKAPN"));
    line(QStringLiteral("StevPDR"), QStringLiteral("Številka posebnega denarnega računa izvajalca pokojninskega načrta:"), QStringLiteral("STEVPDR"));
    y += 8;
    // Two title lines, the second one blank.
    ReportItem &title = computed(h, QStringLiteral("QRLNaslov"), {0, y, width, 16}, [this] {
        return QStringLiteral("Povzetek vplačanih premij PDPZ za zavarovanca po pokojninskem načrtu kolektivnega zavarovanja, ki ga je "
                              "financiral delodajalec v obdobju od 01.01. do 31.12.")
               + izpis::textOf(QPdz, QStringLiteral("LLLL"));
    }, true);
    title.alignment = Qt::AlignHCenter | Qt::AlignTop;
    text(h, QStringLiteral("QRLNaslov2"), {0, y + 16, width, 16}, QString(), true);
    // Moves past both 16-high title lines and a gap of 8.
    y += 40;
    text(h, QStringLiteral("QRLOpomba"), {0, y, 400, 14}, QStringLiteral("V eurih na dve decimalni mesti"));
    y += kLine + 2;
    titles(h, y);
    // The header ends 2 below the column titles.
    h.height = y + titlesHeight + 2;
    h.beforePrint = [this](ReportBand &) {
        QRGroupPNBeforePrint();
        return true;
    };

    // Holds the same titles as the plan header, drawn 2 below the top of the column header band.
    ReportBand &glava = columnHeader();
    glava.name = QStringLiteral("QRBandGlava");
    titles(glava, 2);
    glava.height = titlesHeight + 4;

    // The insured person: the header stays off, the footer is the person's line.
    ReportGroup &oseba = addGroup([this] { return izpis::key(QPdz, {QStringLiteral("ZAV_DAVST"), QStringLiteral("ID_ZAVAROVANEC")}); });
    // With the header off and 0 high, nothing prints when a person starts; the person appears only
    // in the footer, once the person's rows have been read.
    oseba.header->enabled = false;
    oseba.header->height = 0;
    // Both totals add each row's ZNESEKPREMIJE. m_premijaOsebe is read in the person line and
    // m_premije in the plan footer; only the last argument (1 or 0) sets them apart.
    m_premijaOsebe = &addTotal([this] { return izpis::amount(QPdz, QStringLiteral("ZNESEKPREMIJE")); }, 2, 1);
    m_premije = &addTotal([this] { return izpis::amount(QPdz, QStringLiteral("ZNESEKPREMIJE")); }, 2, 0);

    ReportBand &o = *oseba.footer;
    o.name = QStringLiteral("QRBOseba");
    o.height = kLine;
    // m_zapSt is already raised in this band's beforePrint, so the first person of a plan prints
    // 1.
    computed(o, QStringLiteral("QRLZapSt"), cell(0), [this] { return QString::number(m_zapSt); }).alignment = Qt::AlignRight | Qt::AlignTop;
    computed(o, QStringLiteral("QRDBDatVstopaZav"), cell(1), [this] { return izpis::dateOf(QPdz, QStringLiteral("DATVSTOPAZAV")); });
    computed(o, QStringLiteral("QRDBZavDavSt"), cell(2), [this] { return izpis::textOf(QPdz, QStringLiteral("ZAV_DAVST")); });
    computed(o, QStringLiteral("QRLIme"), cell(3), [this] {
        return izpis::textOf(QPdz, QStringLiteral("PRIIMEK")) + QLatin1Char(' ') + izpis::textOf(QPdz, QStringLiteral("ZAV_IME"));
    });
    computed(o, QStringLiteral("QRLPremija"), cell(4), [this] { return izpis::money(m_premijaOsebe->sum()); }).alignment = Qt::AlignRight | Qt::AlignTop;
    // This column is not summed: it shows ZNESEKOBVPRI of the current row only.
    computed(o, QStringLiteral("QRLPrispevki"), cell(5), [this] {
        return izpis::money(izpis::amount(QPdz, QStringLiteral("ZNESEKOBVPRI")));
    }).alignment = Qt::AlignRight | Qt::AlignTop;
    computed(o, QStringLiteral("QRDBDatIzstopaZav"), cell(6), [this] { return izpis::dateOf(QPdz, QStringLiteral("DATIZSTOPAZAV")); });
    computed(o, QStringLiteral("QRDBDatIzstopa"), cell(7), [this] { return izpis::dateOf(QPdz, QStringLiteral("DATIZSTOPA")); });
    // Numbering happens before the line prints and the contribution is added after it, so both
    // read the same current row.
    o.beforePrint = [this](ReportBand &) { return QRBOsebaBeforePrint(); };
    o.afterPrint = [this](ReportBand &) { QRBOsebaAfterPrint(); };

    // The plan's totals under their columns.
    ReportBand &f = *pn.footer;
    f.name = QStringLiteral("QRBFooter");
    f.height = kLine + 6;
    // The rule runs from left(4) = 462 to left(6) − 8 = 720, the right edge of column 5 (570 +
    // 150), so it spans both total columns.
    f.add(ReportItem::line(QStringLiteral("QRCrtaSkupaj"), {left(4), 2}, {left(6) - 8, 2}, 0.5));
    computed(f, QStringLiteral("QRLSkupajPremije"), cell(4, 5), [this] { return izpis::money(m_premije->sum()); }, true).alignment =
        Qt::AlignRight | Qt::AlignTop;
    // Turns cents back into money: 12345 cents print as 123.45.
    computed(f, QStringLiteral("QRLSkupajPrispevki"), cell(5, 5), [this] { return izpis::money(double(m_prispevkiCentov) / 100.0); }, true)
        .alignment = Qt::AlignRight | Qt::AlignTop;

    // The counters are also reset here, apart from each plan header, so a repeated run never
    // carries counts over.
    beforePrint = [this] {
        m_zapSt = 0;
        m_prispevkiCentov = 0;
    };
}

void TRPT022SPdz1::Preview() { izpis::preview(*this); }

void TRPT022SPdz1::QRGroupPNBeforePrint()
{
    m_zapSt = 0;
    m_prispevkiCentov = 0;
}

// Returning true lets the person line print.
bool TRPT022SPdz1::QRBOsebaBeforePrint()
{
    ++m_zapSt;
    return true;
}

void TRPT022SPdz1::QRBOsebaAfterPrint()
{
    // The person's contributions: the value of the person's last row.
    m_prispevkiCentov += std::llround(Zaokrozi(izpis::amount(QPdz, QStringLiteral("ZNESEKOBVPRI")), 2) * 100.0);
}

} // namespace kqz
