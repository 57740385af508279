#include "R000Sxxx.h"

#include "fonts.h"
#include "numbers.h"
#include "records.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QSet>
#include <algorithm>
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
constexpr double kPad = 4;                  // room beside a column's widest text
constexpr double kLargestPoints = 10;       // the list's font, stepped down to fit
constexpr double kSmallestPoints = 7;
constexpr int kShortText = 20;              // codes and marks up to this many characters print whole
constexpr int kFreeTextKeeps = 12;          // characters a name or description keeps before it is cut
constexpr int kHeadingLines = 2;            // a heading too wide for its column goes on to a second line

QFont arial(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial CE"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A field's text as printed: the display form without the blanks a stored text may end in.
QString printedText(const Field &f, const QVariant &v)
{
    QString t = f.textOf(v);
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

// Widths of texts in one font, in report pixels, measured at ten times the report's resolution
// so that neither the screen's resolution nor its hinting enters.
class TextWidths {
public:
    explicit TextWidths(const QFont &font) : m_metrics(unhinted(font), &device()) {}
    double operator()(const QString &text) const { return m_metrics.horizontalAdvance(text) / 10; }
    double lineSpacing() const { return m_metrics.lineSpacing() / 10; }

private:
    static QFont unhinted(QFont f)
    {
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }
    static const QImage &device()
    {
        static const QImage image = [] {
            QImage i(1, 1, QImage::Format_RGB32);
            const int dotsPerMeter = qRound(96 * 10 / 0.0254);
            i.setDotsPerMeterX(dotsPerMeter);
            i.setDotsPerMeterY(dotsPerMeter);
            return i;
        }();
        return image;
    }
    QFontMetricsF m_metrics;
};

// A line as wide as `room` at most, broken after the last word that fits (a word wider than
// `room` stands alone); the blanks within each piece are kept, those at a break go.
QStringList brokenLine(const QString &line, double room, const TextWidths &measure)
{
    QStringList out;
    QString rest = line;
    while (measure(rest) > room) {
        const QString text = rest.trimmed();
        qsizetype cut = -1;
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char(' ') || text.at(i - 1) == QLatin1Char(' '))
                continue;
            if (cut >= 0 && measure(text.left(i)) > room)
                break;
            cut = i;
        }
        if (cut < 0)
            break;
        out << text.left(cut);
        rest = text.mid(cut).trimmed();
    }
    if (!rest.isEmpty() || out.isEmpty())
        out << rest;
    return out;
}

// What one column needs, measured in the largest font.
struct ColumnSpace {
    double start = 0;      // the width the list's display widths give
    double values = 0;     // the widest value (0: no rows)
    double heading = 0;    // the heading on one line
    double headingLines = 0; // the heading on as many lines as it may take: its widest line
    double keeps = 0;      // free text: what it keeps before it is cut
    bool freeText = false;
};

// Takes the widths down toward their floors, each in proportion to what it has above its
// floor; false when even the floors are too wide.
bool reduce(QList<double> &widths, const QList<double> &floors, double excess)
{
    double slack = 0;
    for (qsizetype i = 0; i < widths.size(); ++i)
        slack += std::max(0.0, widths[i] - floors[i]);
    if (excess <= 0)
        return true;
    const double part = slack > 0 ? std::min(1.0, excess / slack) : 0;
    for (qsizetype i = 0; i < widths.size(); ++i)
        if (widths[i] > floors[i])
            widths[i] -= (widths[i] - floors[i]) * part;
    return excess <= slack;
}

double sum(const QList<double> &widths)
{
    double s = 0;
    for (double w : widths)
        s += w;
    return s;
}

struct ColumnFit {
    double points = kLargestPoints;
    QList<double> widths;
};

// The columns' widths within `room`, and the font they print in. Dates, amounts, codes and
// marks print whole; the font steps down while the columns' texts do not fit whole, and at the
// smallest size names and descriptions give way first (keeping their headings as long as they
// can), then headings wider than their values.
// The widths of the design are the starting point; `fill` shares what room is left among all.
ColumnFit fitColumns(const QList<ColumnSpace> &columns, double room, bool fill)
{
    ColumnFit fit;
    auto needs = [&](double points) {
        QList<double> out;
        for (const ColumnSpace &c : columns)
            out << std::ceil(std::max(c.values, c.heading) * points / kLargestPoints + kPad);
        return out;
    };
    while (fit.points > kSmallestPoints && sum(needs(fit.points)) > room)
        fit.points -= 1;
    const double k = fit.points / kLargestPoints;
    const QList<double> need = needs(fit.points);

    QList<double> &w = fit.widths;
    for (qsizetype i = 0; i < columns.size(); ++i)
        w << std::max(columns[i].start, need[i]);
    if (sum(w) <= room) {
        const double total = sum(w);
        if (fill && total > 0)
            for (double &x : w)
                x += x * (room - total) / total;
    } else if (sum(need) <= room) {
        reduce(w, need, sum(w) - room);
    } else {
        w = need;
        // names and descriptions down to their headings, then down to what they keep; then
        // headings wider than their column's values
        QList<double> headings, keeps, whole;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const ColumnSpace &c = columns[i];
            keeps << (c.freeText ? std::min(need[i], std::ceil(c.keeps * k + kPad)) : need[i]);
            headings << (c.freeText ? std::max(keeps[i], std::min(need[i], std::ceil(c.heading * k + kPad))) : need[i]);
            whole << (c.freeText ? keeps[i] : std::min(need[i], std::ceil(c.values * k + kPad)));
        }
        if (!reduce(w, headings, sum(w) - room) && !reduce(w, keeps, sum(w) - room) && !reduce(w, whole, sum(w) - room)) {
            // Not even the values fit whole: everything shares the page.
            const double total = sum(w);
            for (double &x : w)
                x *= room / total;
        }
    }
    for (double &x : w)
        x = std::floor(x + 1e-6);
    return fit;
}

// Whether a heading would be wider than its column.
bool cutsHeadings(const QList<ColumnSpace> &columns, const ColumnFit &fit)
{
    const double k = fit.points / kLargestPoints;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].heading * k > fit.widths[i] + 1e-6)
            return true;
    return false;
}

// The columns' widths as fitColumns makes them; where that would cut a heading, the headings
// may go on to more lines instead, and the columns are fitted again to what those need.
ColumnFit fitColumnsAndHeadings(const QList<ColumnSpace> &columns, double room, bool fill, bool &wrapped)
{
    ColumnFit fit = fitColumns(columns, room, fill);
    wrapped = cutsHeadings(columns, fit);
    if (!wrapped)
        return fit;
    QList<ColumnSpace> onLines = columns;
    for (ColumnSpace &c : onLines)
        c.heading = c.headingLines;
    return fitColumns(onLines, room, fill);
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

    // Subtitle lines, each broken between words to the width of the page as it now lies (a
    // criterion that names long names is wider than the page), and the title band grown by them.
    ReportItem *memo = t.item(kNaslovMemo);
    QStringList subtitle;
    {
        const TextWidths measure(memo->font);
        // a little room for the page's own rendering of the letters
        const double room = memoWidth - 8;
        for (const QString &line : std::as_const(Podnaslov)) {
            subtitle << brokenLine(line, room, measure);
        }
    }
    const double memoHeight = kLineHeight * subtitle.size();
    t.height = memoHeight + kTitleHeight;

    // Title, subtitle, page header and footer across the page as it now lies.
    const double width = pageWidth();
    ReportItem *naslov = t.item(kNaslov);
    naslov->text = Naslov;
    // A title longer than its place is made smaller to fit, never cut.
    naslov->rect = QRectF((width - titleWidth) / 2, 8, titleWidth, 36);
    naslov->shrinkToFit = true;
    memo->text = subtitle.join(QLatin1Char('\n'));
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
    auto vertical = [](const QString &name, double x, double top, double penWidth, double height = kColumnHeight) {
        return ReportItem::line(name, QPointF(x, top), QPointF(x, top + height), penWidth);
    };
    auto horizontal = [](const QString &name, double left, double y, double length) {
        return ReportItem::line(name, QPointF(left, y), QPointF(left + length, y), 2);
    };

    // Every column as wide as its texts need where the page allows (see fitColumns), measured
    // in the fonts the page prints in.
    installFontSubstitutions();
    const TextWidths valueWidth(arial(kLargestPoints));
    const TextWidths headingWidth(arial(kLargestPoints, true));
    QList<ColumnSpace> space;
    QStringList captions;
    for (const Field *f : columns) {
        ColumnSpace c;
        c.start = std::round(f->DisplayWidth * 10 * m_scale);
        // the list's sort mark (" *") belongs to the window, not to the paper
        QString caption = f->displayName();
        if (caption.endsWith(QLatin1String(" *")))
            caption.chop(2);
        captions << caption;
        c.heading = headingWidth(caption);
        c.headingLines = wrappedWidth(caption, kHeadingLines, headingWidth);
        c.keeps = valueWidth(QString(kFreeTextKeeps, QLatin1Char('n')));
        c.freeText = f->DataType == FieldType::String && f->DisplayWidth > kShortText;
        space << c;
    }
    if (hasRows) {
        while (DSData->canFetchMore())
            DSData->fetchMore(1000);
        const int rowCount = DSData->fetchedCount();
        for (qsizetype j = 0; j < columns.size(); ++j) {
            const Field &f = *columns[j];
            ColumnSpace &c = space[j];
            QSet<QString> seen;
            for (int row = 0; row < rowCount; ++row) {
                const QString text = printedText(f, DSData->valueAt(row, f.index()));
                if (seen.contains(text))
                    continue;
                seen.insert(text);
                c.values = std::max(c.values, valueWidth(text));
                if (f.DataType == FieldType::String && text.size() > kShortText)
                    c.freeText = true;
            }
        }
    }
    const double room = width - kGap * columns.size() - kGap;
    bool wrapped = false;
    const ColumnFit fit = fitColumnsAndHeadings(space, room, m_scale < 1, wrapped);
    m_points = fit.points;
    m_widths = fit.widths;

    // Headings that went on to a second line make the headings one line taller.
    const double k = fit.points / kLargestPoints;
    const double lineSpacing = headingWidth.lineSpacing() * k;
    m_headingLines = 1;
    if (wrapped)
        for (qsizetype j = 0; j < columns.size(); ++j)
            m_headingLines = std::max(m_headingLines, int(std::min<qsizetype>(kHeadingLines, wrapWords(captions[j], fit.widths[j] / k, headingWidth).size())));
    const double headingHeight = kColumnHeight + std::ceil(lineSpacing * (m_headingLines - 1));
    header.height = headingHeight;

    double left = kGap;
    headingBand.add(vertical(QStringLiteral("QRCrtaLabela"), 0, headingTop, 2, headingHeight));
    for (qsizetype j = 0; j < columns.size(); ++j) {
        const Field *f = columns[j];
        const QString n = QString::number(f->index());
        const double w = fit.widths[j];
        ReportItem &heading = headingBand.add(ReportItem::label(QStringLiteral("Labela") + n, QRectF(left, headingTop, w, headingHeight), captions[j]));
        heading.font = arial(fit.points, true);
        heading.alignment = (f->Alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        heading.background = Qt::white;
        if (m_headingLines > 1) {
            heading.maxLines = m_headingLines;
            heading.lineHeight = lineSpacing;
        }
        headingBand.add(vertical(QStringLiteral("QRCrtaLabela") + n, left + w + 2, headingTop, 2, headingHeight));
        headingBand.add(horizontal(QStringLiteral("QRCrtaLabelaZg") + n, left - kGap, headingTop, w + 5));
        headingBand.add(horizontal(QStringLiteral("QRCrtaLabelaSp") + n, left - kGap, headingTop + headingHeight - 1, w + 5));
        if (!hasRows)
            t.height += 30;
        left += w + kGap;
    }
    if (!hasRows)
        t.height = std::max(t.height, headingTop + headingHeight);

    if (!hasRows)
        return;
    left = kGap;
    rows.add(vertical(QStringLiteral("QRCrtaDBtekst"), 0, 0, 1));
    double right = 0;
    for (qsizetype j = 0; j < columns.size(); ++j) {
        const Field *f = columns[j];
        const QString n = QString::number(f->index());
        const double w = fit.widths[j];
        // by name at every row: the dataset may have made its fields anew since
        ReportItem &data = rows.add(ReportItem::computed(QStringLiteral("DBtekst") + n, QRectF(left, 0, w, kColumnHeight),
                                                         [d = DSData, name = f->FieldName] {
                                                             const Field *field = d->findField(name);
                                                             return field ? printedText(*field, field->value()) : QString();
                                                         }));
        data.font = arial(fit.points);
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
