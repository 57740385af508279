/*
 * Helpers for band reports and one configurable summary report built from a SummarySheet. The
 * izpis helpers make 8-point Arial CE items, read fields so that a missing field gives an empty or
 * zero value, build group keys and format money. PersonColumns and SummaryJoins supply SQL pieces
 * whose column aliases match the fields the report reads. TRPT022Povzetek lays out a landscape
 * report over QKar: one page group per groupFields key with payer, title and taxpayer lines,
 * column titles again on continuation pages, one detail line per row, and a "SKUPAJ:" footer with
 * running totals. Every horizontal position comes from amountsLeft and columnLeft, so titles,
 * amounts and totals line up.
 */
#include "R022Povzetek.h"

#include "UKSplosno.h"
#include "numbers.h"

#include <QApplication>
#include <QWidget>

namespace kqz {

namespace izpis {

QFont font(double points, bool bold)
{
    QFont f(QStringLiteral("Arial CE"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Every label and computed item uses 8 point; only the boldness varies.
ReportItem &text(ReportBand &band, const QString &name, const QRectF &rect, const QString &caption, bool bold)
{
    ReportItem &i = band.add(ReportItem::label(name, rect, caption));
    i.font = font(8, bold);
    return i;
}

ReportItem &computed(ReportBand &band, const QString &name, const QRectF &rect, std::function<QString()> value, bool bold)
{
    ReportItem &i = band.add(ReportItem::computed(name, rect, std::move(value)));
    i.font = font(8, bold);
    return i;
}

// The date lambda holds the report by reference, so it reads printedAt() when the band prints.
void pageHeader(BandReport &report)
{
    ReportBand &b = report.pageHeader();
    b.name = QStringLiteral("QRBandStran");
    b.height = 24;
    text(b, QStringLiteral("QRLDatumIzpisa"), {0, 4, 80, 14}, QStringLiteral("Datum izpisa:"));
    computed(b, QStringLiteral("QRSysData1"), {80, 4, 120, 14}, [&report] { return formatDate(report.printedAt().date()); });
}

// A missing field gives a null value rather than an error, so a sheet may name fields its query
// does not return.
QVariant value(const DataSet &data, const QString &field)
{
    const Field *f = data.findField(field);
    return f ? f->value() : QVariant();
}

QString textOf(const DataSet &data, const QString &field)
{
    const QVariant v = value(data, field);
    return v.isNull() ? QString() : v.toString();
}

double amount(const DataSet &data, const QString &field)
{
    const Field *f = data.findField(field);
    return f ? f->asFloat() : 0.0;
}

// A QDate is used as is. Otherwise the first ten characters of the text are parsed, so a timestamp
// loses its time. An unparsable value prints unchanged.
QString dateOf(const DataSet &data, const QString &field)
{
    const QVariant v = value(data, field);
    if (v.isNull())
        return QString();
    const QDate d = v.metaType().id() == QMetaType::QDate ? v.toDate() : parseDate(v.toString().left(10));
    return d.isValid() ? formatDate(d) : v.toString();
}

// The group key is the list of the fields' values, in the given order.
QVariant key(const DataSet &data, const QStringList &fields)
{
    QVariantList k;
    for (const QString &f : fields)
        k << value(data, f);
    return k;
}

// The value is rounded to decimals first. Any positive count then formats with two places and zero
// with none, so 1234.5 with 0 decimals is rounded before it prints without places.
QString money(double v, int decimals)
{
    return formatFloat(decimals > 0 ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0"), Zaokrozi(v, decimals));
}

void preview(BandReport &report)
{
    report.preview(QApplication::activeWindow(), QStringLiteral("Predogled tiskanja"));
}

} // namespace izpis

using izpis::computed;
using izpis::text;

namespace {

// Layout distances in report units. Each column title takes two kTitleLine lines.
constexpr double kLine = 16;          // one line of the header
constexpr double kLabelWidth = 150;   // captions of the header lines
constexpr double kCodeWidth = 45;
constexpr double kGap = 6;
constexpr double kTitleLine = 14;     // one line of the column titles

} // namespace

// Payer columns are always present; taxpayer columns are added only on request. Every line ends
// with a comma, so the caller must append further columns.
QStringList PersonColumns(bool taxpayer)
{
    QStringList c{QStringLiteral("       IZP.P_OSEBA IZPL_NAZ, IZP.SEDEZ ISEDEZ, IZP.DAVST IZPLDAVST,")};
    if (taxpayer)
        c << QStringLiteral("       ZAV.P_OSEBA IME, ZAV.PRIIMEK, ZAV.SEDEZ PSEDEZ, ZAV.DAVST,");
    return c;
}

// POSEBE is joined twice, as IZP for the payer and ZAV for the taxpayer. The code key names the
// same column on both sides: with key SIFRA and list L the line reads "AND VIR.SIFRA = L.SIFRA".
QStringList SummaryJoins(const QString &incomeTable, const QString &codeList, const QString &codeKey)
{
    return QStringList{
        QStringLiteral("FROM %1 VIR, POSEBE IZP, POSEBE ZAV, %2").arg(incomeTable, codeList),
        QStringLiteral("WHERE VIR.ID_ZAVEZANEC = ZAV.ID_POSEBE"),
        QStringLiteral("  AND VIR.ID_POSEBE = IZP.ID_POSEBE"),
        QStringLiteral("  AND VIR.%1 = %2.%1").arg(codeKey, codeList),
    };
}

// jobName drops the first character of the sheet's name. Column headers print only on continuation
// pages, because each group header carries its own titles.
TRPT022Povzetek::TRPT022Povzetek(const SummarySheet &sheet) : m_sheet(sheet)
{
    jobName = sheet.name.mid(1);
    orientation = QPageLayout::Landscape;
    marginMm = 10;
    pageHeaderOnFirstPage = true;
    pageFooterOnLastPage = true;
    columnHeaderPages = ColumnHeaderPages::Continuation;
    QKar.setObjectName(QStringLiteral("QKar"));
    QKar.SQL = sheet.sql;
    data = &QKar;

    izpis::pageHeader(*this);
    const double width = pageWidth();

    // The page group: payer (and taxpayer), a new page for each.
    const QStringList groupFields = sheet.groupFields;
    // groupFields is copied into the lambda, so the key does not depend on the sheet after
    // construction.
    ReportGroup &g = addGroup([this, groupFields] { return izpis::key(QKar, groupFields); }, true);
    ReportBand &h = *g.header;
    h.name = QStringLiteral("QRGHeader");
    // y is a cursor down the header band. Without the payer tax line and without taxpayer lines:
    // 4, 20, 36, then the title at 44, the note at 70, the titles at 88, and a height of 88 + 28 +
    // 6 = 122.
    double y = 4;
    text(h, QStringLiteral("QRLIzplacevalec"), {0, y, kLabelWidth, 14}, QStringLiteral("Naziv izplačevalca:"));
    computed(h, QStringLiteral("QRDBIzplNaz"), {kLabelWidth, y, width - kLabelWidth, 14}, [this] { return izpis::textOf(QKar, QStringLiteral("IZPL_NAZ")); }, true);
    y += kLine;
    text(h, QStringLiteral("QRLNaslovIzpl"), {0, y, kLabelWidth, 14}, QStringLiteral("Naslov izplačevalca:"));
    computed(h, QStringLiteral("QRDBIzplSedez"), {kLabelWidth, y, width - kLabelWidth, 14}, [this] { return izpis::textOf(QKar, QStringLiteral("ISEDEZ")); });
    y += kLine;
    if (!sheet.payerTaxNumberLabel.isEmpty()) {
        text(h, QStringLiteral("QRLIzplDavSt"), {0, y, kLabelWidth, 14}, sheet.payerTaxNumberLabel);
        computed(h, QStringLiteral("QRDBIzplDavSt"), {kLabelWidth, y, 200, 14}, [this] { return izpis::textOf(QKar, QStringLiteral("IZPLDAVST")); });
        y += kLine;
    }
    y += 8;
    ReportItem &title = computed(h, QStringLiteral("QRLNaslov"), {0, y, width, 16}, [this] { return Naslov(); }, true);
    title.font = izpis::font(9, true);
    title.alignment = Qt::AlignHCenter | Qt::AlignTop;
    y += 26;
    if (sheet.perTaxpayer) {
        text(h, QStringLiteral("QRLDavSt"), {0, y, kLabelWidth, 14}, sheet.taxNumberLabel);
        computed(h, QStringLiteral("QRDBText6"), {kLabelWidth, y, 200, 14}, [this] { return QRDBText6Print(); }, true);
        y += kLine;
        text(h, QStringLiteral("QRLIme"), {0, y, kLabelWidth, 14}, QStringLiteral("Ime in priimek:"));
        computed(h, QStringLiteral("QRDBText3"), {kLabelWidth, y, width - kLabelWidth, 14}, [this] { return QRDBText3Print(); }, true);
        y += kLine;
        text(h, QStringLiteral("QRLNaslovZav"), {0, y, kLabelWidth, 14}, QStringLiteral("Naslov:"));
        computed(h, QStringLiteral("QRDBZavSedez"), {kLabelWidth, y, width - kLabelWidth, 14}, [this] { return izpis::textOf(QKar, QStringLiteral("PSEDEZ")); });
        y += kLine + 6;
    }
    text(h, QStringLiteral("QRLOpomba"), {0, y, 400, 14}, sheet.note);
    y += kLine + 2;
    addColumnTitles(h, y);
    // The height ends two units under the titles' bottom rule, which addColumnTitles draws at top
    // + 32.
    h.height = y + 2 * kTitleLine + 6;

    // The same titles on the further pages of a group.
    ReportBand &glava = columnHeader();
    glava.name = QStringLiteral("QRBandGlava");
    addColumnTitles(glava, 2);
    glava.height = 2 + 2 * kTitleLine + 6;

    // One line per row.
    ReportBand &d = detail();
    d.name = QStringLiteral("QRDetail");
    d.height = kLine;
    computed(d, QStringLiteral("QRDBSifra"), {0, 1, kCodeWidth, 14}, [this] { return izpis::textOf(QKar, m_sheet.codeField); });
    computed(d, QStringLiteral("QRDBNaziv"), {kCodeWidth + kGap, 1, sheet.nameWidth, 14}, [this] { return izpis::textOf(QKar, QStringLiteral("NAZIV")); });
    // c is copied into each lambda, so the item keeps its column after the loop.
    for (int i = 0; i < sheet.columns.size(); ++i) {
        const SummaryColumn c = sheet.columns.at(i);
        ReportItem &item = computed(d, QStringLiteral("QRLZnesek%1").arg(i + 1), {columnLeft(i), 1, c.width, 14},
                                    [this, c] { return columnText(c, QKar, false); });
        item.alignment = Qt::AlignRight | Qt::AlignTop;
    }

    // Totals of the rounded values, started again after each "SKUPAJ:" line.
    for (const SummaryColumn &c : sheet.columns) {
        if (!c.total || c.kind != SummaryColumn::Kind::Amount) {
            m_totals.push_back(nullptr);
            continue;
        }
        const QString field = c.field;
        const bool residentsOnly = c.residentsOnly;
        // Residents-only columns add 0 for non-resident rows.
        m_totals.push_back(&addTotal([this, field, residentsOnly] { return residentsOnly && !Rezident() ? 0.0 : izpis::amount(QKar, field); },
                                     sheet.decimals, 0));
    }

    ReportBand &f = *g.footer;
    f.name = QStringLiteral("QRBFooter");
    f.height = 4;
    // The rule runs from the first amount column to the right edge of the last column, or across
    // the page when there are no columns.
    const double right = sheet.columns.isEmpty() ? width : columnLeft(int(sheet.columns.size()) - 1) + sheet.columns.last().width;
    f.add(ReportItem::line(QStringLiteral("QRCrtaSkupaj"), {amountsLeft(), 2}, {right, 2}, 0.5));
    ReportBand &s = f.child();
    s.name = QStringLiteral("ChildBand18");
    s.height = kLine + 4;
    text(s, QStringLiteral("QRLSkupaj"), {kCodeWidth + kGap, 2, 100, 14}, QStringLiteral("SKUPAJ:"), true);
    for (int i = 0; i < sheet.columns.size(); ++i) {
        const SummaryColumn c = sheet.columns.at(i);
        RunningTotal *t = m_totals.at(size_t(i));
        if (!t)
            continue;
        ReportItem &item = computed(s, QStringLiteral("QRLSkupaj%1").arg(i + 1), {columnLeft(i), 2, c.width, 14},
                                    [this, c, t] { return c.residentsOnly && !Rezident() ? QString() : izpis::money(t->sum(), m_sheet.decimals); }, true);
        item.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

TRPT022Povzetek::~TRPT022Povzetek() = default;

// Resident only when REZIDENT is exactly "R"; an empty or missing field counts as non-resident.
bool TRPT022Povzetek::Rezident() const { return izpis::textOf(QKar, QStringLiteral("REZIDENT")) == QLatin1String("R"); }

QString TRPT022Povzetek::Naslov() const
{
    const QString year = izpis::textOf(QKar, QStringLiteral("LL"));
    switch (m_sheet.ending) {
    case TitleEnding::Year:
        return m_sheet.title + year;
    case TitleEnding::YearResidency:
        // The two endings read as one word for non-residents: NEREZIDENTA.
        return m_sheet.title + year + QStringLiteral(" za ") + (Rezident() ? QString() : QStringLiteral("NE")) + QStringLiteral("REZIDENTA RS:");
    case TitleEnding::YearDot:
        return m_sheet.title + year + QLatin1Char('.');
    case TitleEnding::YearResident:
        return m_sheet.title + year + QStringLiteral(" za REZIDENTA RS:");
    case TitleEnding::None:
        break;
    }
    return m_sheet.title;
}

QString TRPT022Povzetek::QRDBText6Print() const
{
    const QString davSt = izpis::textOf(QKar, QStringLiteral("DAVST"));
    // The eight-zero tax number prints empty only when the sheet asks for it.
    return m_sheet.zeroTaxNumberEmpty && davSt == QLatin1String("00000000") ? QString() : davSt;
}

QString TRPT022Povzetek::QRDBText3Print() const
{
    return izpis::textOf(QKar, QStringLiteral("IME")) + QLatin1Char(' ') + izpis::textOf(QKar, QStringLiteral("PRIIMEK"));
}

// Code column, gap, name column, gap. With a nameWidth of 200 this is 45 + 6 + 200 + 6 = 257.
double TRPT022Povzetek::amountsLeft() const { return kCodeWidth + kGap + m_sheet.nameWidth + kGap; }

// Each earlier column adds its width plus a gap. With widths 80 and 80, column 0 starts at 257 and
// column 1 at 343.
double TRPT022Povzetek::columnLeft(int index) const
{
    double x = amountsLeft();
    for (int i = 0; i < index; ++i)
        x += m_sheet.columns.at(i).width + kGap;
    return x;
}

void TRPT022Povzetek::addColumnTitles(ReportBand &band, double top)
{
    const double width = pageWidth();
    band.add(ReportItem::line(QStringLiteral("QRCrtaGlavaZg"), {0, top}, {width, top}, 1));
    for (int i = 0; i < m_sheet.columns.size(); ++i) {
        const SummaryColumn c = m_sheet.columns.at(i);
        for (int line = 0; line < 2; ++line) {
            const QString caption = line == 0 ? c.title1 : c.title2;
            const QRectF rect(columnLeft(i), top + 2 + line * kTitleLine, c.width, kTitleLine);
            // Residents-only captions are computed, so they disappear for non-resident rows; all
            // other captions are fixed labels.
            ReportItem &item = c.residentsOnly ? computed(band, QStringLiteral("QRLGlava%1_%2").arg(i + 1).arg(line + 1), rect,
                                                          [this, caption] { return Rezident() ? caption : QString(); }, true)
                                               : text(band, QStringLiteral("QRLGlava%1_%2").arg(i + 1).arg(line + 1), rect, caption, true);
            item.alignment = Qt::AlignRight | Qt::AlignTop;
        }
    }
    // The bottom rule sits below both title lines: top + 2 + 28 + 2.
    const double bottom = top + 2 + 2 * kTitleLine + 2;
    band.add(ReportItem::line(QStringLiteral("QRCrtaGlavaSp"), {0, bottom}, {width, bottom}, 1));
}

QString TRPT022Povzetek::columnText(const SummaryColumn &c, const DataSet &rows, bool paymentLine) const
{
    switch (c.kind) {
    case SummaryColumn::Kind::Amount:
        if (c.residentsOnly && !Rezident())
            return QString();
        return izpis::money(izpis::amount(rows, c.field), m_sheet.decimals);
    case SummaryColumn::Kind::Period:
        return izpis::textOf(rows, c.field) + QStringLiteral(". ") + izpis::textOf(rows, c.field2);
    case SummaryColumn::Kind::Payment:
        // The detail band passes false, so payment dates print empty there.
        return paymentLine ? izpis::dateOf(rows, c.field) : QString();
    case SummaryColumn::Kind::Blank:
        break;
    }
    return QString();
}

} // namespace kqz
