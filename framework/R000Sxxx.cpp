#include "R000Sxxx.h"

#include "numbers.h"
#include "records.h"

#include <QColor>
#include <cmath>

namespace kqz {

namespace {

const QString kNaslov = QStringLiteral("QRNaslov");
const QString kNaslovMemo = QStringLiteral("QRNaslovMemo");

constexpr double kLineHeight = 19;          // subtitle lines
constexpr double kTitleHeight = 90;         // title band without subtitle lines
constexpr double kPortraitLimit = 760;      // wider lists turn the page
constexpr double kLandscapeLimit = 1047;    // and wider still shrink to this
constexpr double kColumnHeight = 20;
constexpr double kGap = 3;                  // between two columns

QFont arial(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial CE"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

QString IzdajateljSeznamov() { return QStringLiteral("KQZ d.o.o."); }

TRPT000SXXX::TRPT000SXXX()
{
    jobName = QStringLiteral("RPT000SXXX");
    pageHeaderOnFirstPage = true;
    pageFooterOnLastPage = true;

    ReportBand &header = pageHeader();
    header.height = 40;
    header.add(ReportItem::label(QStringLiteral("QRLabel1"), {}, QString())).font = arial(10);
    ReportItem &page = header.add(ReportItem::computed(QStringLiteral("QRStran"), {}, [this] {
        return QStringLiteral("Stran : ") + QString::number(pageNumber());
    }));
    page.font = arial(10);
    page.alignment = Qt::AlignRight | Qt::AlignTop;
    header.add(ReportItem::line(QStringLiteral("QRCrtaGlava"), {}, {}));

    ReportBand &t = title();
    t.height = kTitleHeight;
    ReportItem &naslov = t.add(ReportItem::label(kNaslov, {}, QString()));
    naslov.font = reportPixelFont(QStringLiteral("Arial CE"), 27, true);
    naslov.alignment = Qt::AlignHCenter | Qt::AlignTop;
    ReportItem &memo = t.add(ReportItem::memo(kNaslovMemo, {}, {}, kLineHeight));
    memo.font = reportPixelFont(QStringLiteral("Arial CE"), 16);
    memo.alignment = Qt::AlignHCenter | Qt::AlignTop;

    columnHeader().height = kColumnHeight;
    detail().height = kColumnHeight;

    ReportBand &footer = pageFooter();
    footer.height = 40;
    footer.add(ReportItem::line(QStringLiteral("QRCrtaNoga"), {}, {}));
    footer.add(ReportItem::computed(QStringLiteral("QRDatum"), {}, [this] {
        const QDateTime at = printedAt();
        return QStringLiteral("Datum : ") + formatDate(at.date()) + QLatin1Char(' ') + at.time().toString(QStringLiteral("H:mm:ss"));
    })).font = arial(10);
    ReportItem &issuer = footer.add(ReportItem::label(QStringLiteral("QRIzdajatelj"), {}, QString()));
    issuer.font = arial(10);
    issuer.alignment = Qt::AlignRight | Qt::AlignTop;

    beforePrint = [this] { RPT000SXXXBeforePrint(); };
}

bool TRPT000SXXX::Printable(const Field &field)
{
    switch (field.DataType) {
    case FieldType::String:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Boolean:
        return true;
    default:
        return false;
    }
}

QList<Field *> TRPT000SXXX::printableColumns() const
{
    QList<Field *> out;
    if (!DSData)
        return out;
    if (Stolpci.isEmpty()) {
        for (const auto &f : DSData->fields())
            if (f->Visible && Printable(*f))
                out << f.get();
    } else {
        for (const QString &name : Stolpci)
            if (Field *f = DSData->findField(name); f && f->Visible && Printable(*f))
                out << f;
    }
    return out;
}

void TRPT000SXXX::RPT000SXXXBeforePrint()
{
    data = DSData;
    ReportBand &t = title();
    ReportBand &header = columnHeader();
    ReportBand &rows = detail();

    // Subtitle lines, and the title band grown by them.
    const double memoHeight = kLineHeight * Podnaslov.size();
    t.height = memoHeight + kTitleHeight;

    // What an earlier printing built goes; the page turns back and nothing is scaled.
    header.items.clear();
    rows.items.clear();
    t.removeItems([](const ReportItem &i) { return i.name != kNaslov && i.name != kNaslovMemo; });
    orientation = QPageLayout::Portrait;
    double titleWidth = 700;
    double memoWidth = 694;
    m_scale = 1;

    const QList<Field *> columns = printableColumns();
    m_total = 0;
    for (const Field *f : columns)
        m_total += f->DisplayWidth * 10 + 20;
    if (m_total > kPortraitLimit) {
        orientation = QPageLayout::Landscape;
        titleWidth = 1000;
        memoWidth = 995;
        if (m_total > kLandscapeLimit)
            m_scale = kLandscapeLimit / m_total;
    }

    // Title, subtitle, page header and footer across the page as it now lies.
    const double width = pageWidth();
    ReportItem *naslov = t.item(kNaslov);
    naslov->text = Naslov;
    // A title longer than its place is made smaller to fit, never cut.
    naslov->rect = QRectF((width - titleWidth) / 2, 8, titleWidth, 36);
    naslov->shrinkToFit = true;
    ReportItem *memo = t.item(kNaslovMemo);
    memo->text = Podnaslov.join(QLatin1Char('\n'));
    memo->rect = QRectF((width - memoWidth) / 2, 52, memoWidth, memoHeight);
    const double memoBottom = memo->rect.bottom();

    ReportBand &top = pageHeader();
    top.item(QStringLiteral("QRLabel1"))->text = Lokacija;
    top.item(QStringLiteral("QRLabel1"))->rect = QRectF(0, 12, width / 2, 20);
    top.item(QStringLiteral("QRStran"))->rect = QRectF(width / 2, 12, width / 2, 20);
    top.item(QStringLiteral("QRCrtaGlava"))->rect = QRectF(QPointF(0, 39), QPointF(width, 39));
    ReportBand &bottom = pageFooter();
    bottom.item(QStringLiteral("QRCrtaNoga"))->rect = QRectF(QPointF(0, 1), QPointF(width, 1));
    bottom.item(QStringLiteral("QRDatum"))->rect = QRectF(0, 12, width / 2, 20);
    bottom.item(QStringLiteral("QRIzdajatelj"))->text = Lokacija + QStringLiteral(" / RPT000SXXX");
    bottom.item(QStringLiteral("QRIzdajatelj"))->rect = QRectF(width / 2, 12, width / 2, 20);

    // Headings: in the column header on every page, or under the subtitle of an empty list.
    const bool hasRows = DSData && DSData->active() && !DSData->isEmpty();
    ReportBand &headingBand = hasRows ? header : t;
    const double headingTop = hasRows ? 0 : memoBottom + 8;
    header.enabled = hasRows;
    auto vertical = [](const QString &name, double x, double top, double penWidth) {
        return ReportItem::line(name, QPointF(x, top), QPointF(x, top + kColumnHeight), penWidth);
    };
    auto horizontal = [](const QString &name, double left, double y, double length) {
        return ReportItem::line(name, QPointF(left, y), QPointF(left + length, y), 2);
    };

    double left = kGap;
    headingBand.add(vertical(QStringLiteral("QRCrtaLabela"), 0, headingTop, 2));
    for (const Field *f : columns) {
        const QString n = QString::number(f->index());
        const double w = std::round(f->DisplayWidth * 10 * m_scale);
        // the list's sort mark (" *") belongs to the window, not to the paper
        QString caption = f->displayName();
        if (caption.endsWith(QLatin1String(" *")))
            caption.chop(2);
        ReportItem &heading = headingBand.add(ReportItem::label(QStringLiteral("Labela") + n, QRectF(left, headingTop, w, kColumnHeight), caption));
        heading.font = arial(10, true);
        heading.alignment = (f->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        heading.background = Qt::white;
        headingBand.add(vertical(QStringLiteral("QRCrtaLabela") + n, left + w + 2, headingTop, 2));
        headingBand.add(horizontal(QStringLiteral("QRCrtaLabelaZg") + n, left - kGap, headingTop, w + 5));
        headingBand.add(horizontal(QStringLiteral("QRCrtaLabelaSp") + n, left - kGap, headingTop + 19, w + 5));
        if (!hasRows)
            t.height += 30;
        left += w + kGap;
    }

    if (!hasRows)
        return;
    left = kGap;
    rows.add(vertical(QStringLiteral("QRCrtaDBtekst"), 0, 0, 1));
    double right = 0;
    for (const Field *f : columns) {
        const QString n = QString::number(f->index());
        const double w = std::round(f->DisplayWidth * 10 * m_scale);
        ReportItem &data = rows.add(ReportItem::dataField(QStringLiteral("DBtekst") + n, QRectF(left, 0, w, kColumnHeight), DSData, f->FieldName));
        data.font = arial(10);
        data.alignment = (f->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        data.background = Qt::white;
        rows.add(vertical(QStringLiteral("QRCrtaDBtekst") + n, left + w + 2, 0, 1));
        rows.add(horizontal(QStringLiteral("QRCrtaDBtekstSp") + n, left - kGap, 19, w + 5));
        right = left + w;
        left += w + kGap;
    }
    rows.width = right;
}

} // namespace kqz
