/*
 * Lays out and paints band reports. BandReport owns its bands, groups, sub-detail bands and
 * running totals. layout() runs one Run over the dataset's rows, placing copies of band items on
 * pages and resolving each computed text at the moment of placing, so it reads the dataset's row
 * and the page number current then. paint() draws those finished pages on any paged device,
 * scaling report pixels by the device's resolution. render, writePdf, print and preview feed that
 * device, and any PDF file goes through writePdfWhole, which commits the new file only when
 * wholePdf accepts its bytes.
 */
#include "bandreport.h"
#include "help.h"

#include "dialogs.h"
#include "durablefile.h"
#include "errors.h"
#include "fonts.h"
#include "guard.h"
#include "numbers.h"
#include "records.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kqz {

namespace {

// Report pixels are 1/96 inch. paint scales by device dpi / 96, so a 1200 dpi PDF writer gives a
// factor of 12.5.
constexpr double kPixelsPerInch = 96.0;
constexpr double kMmPerInch = 25.4;
// A band that ends this close below the limit still fits (positions are doubles).
constexpr double kFitSlack = 0.01;

// A function-local static, so one redirect path serves every report in the process until
// redirectPrinting changes it.
QString &printRedirect()
{
    static QString path;
    return path;
}

// Example: portrait A4 width 210 mm minus two 10 mm margins is 190 mm, which is 190 / 25.4 * 96,
// about 718 pixels.
double mmToPixels(double mm) { return mm / kMmPerInch * kPixelsPerInch; }

// Whether the bytes are a whole PDF file as Qt writes it: it ends with its end mark, and its
// table of objects points at each object where that object begins. A piece that a full disk
// refused shifts everything after it, even when later writes went through.
bool wholePdf(QByteArrayView pdf)
{
    // Trailing blanks are dropped only to find the end mark; every offset below is still measured
    // in the full bytes.
    QByteArrayView rest = pdf;
    while (!rest.isEmpty() && (rest.back() == '\n' || rest.back() == '\r' || rest.back() == ' '))
        rest.chop(1);
    if (!pdf.startsWith("%PDF-") || !rest.endsWith("%%EOF"))
        return false;
    const qsizetype mark = rest.lastIndexOf(QByteArrayView("startxref"));
    if (mark < 0)
        return false;
    // "startxref\n<offset>\n%%EOF"
    const QList<QByteArray> tail = rest.sliced(mark).toByteArray().simplified().split(' ');
    bool ok = false;
    const qint64 xref = tail.size() == 3 ? tail.at(1).toLongLong(&ok) : -1;
    // The table must start before the startxref mark, and the bytes at its offset must begin with
    // the xref keyword.
    if (!ok || xref < 0 || xref >= mark || !pdf.sliced(xref).startsWith("xref"))
        return false;
    // "xref\n0 <count>\n" and then 20 bytes an object: "<offset> <generation> n|f"
    qsizetype at = pdf.indexOf('\n', xref);
    const qsizetype lineEnd = at < 0 ? -1 : pdf.indexOf('\n', at + 1);
    if (lineEnd < 0)
        return false;
    const QList<QByteArray> head = pdf.sliced(at + 1, lineEnd - at - 1).toByteArray().simplified().split(' ');
    const qint64 count = head.size() == 2 && head.at(0) == "0" ? head.at(1).toLongLong(&ok) : -1;
    if (!ok || count < 1)
        return false;
    at = lineEnd + 1;
    constexpr qsizetype kEntry = 20;
    // Each entry takes 20 bytes, so the count may not exceed the room between the table's first
    // entry and the startxref mark. Every slice below therefore stays inside the bytes.
    if (count > (mark - at) / kEntry)
        return false;
    for (qint64 n = 0; n < count; ++n, at += kEntry) {
        // Layout of an entry: a 10-digit offset, a blank at 10, the generation, a blank at 16,
        // then 'n' (in use) or 'f' (free) at 17.
        const QByteArrayView entry = pdf.sliced(at, kEntry);
        if (entry.size() < 18 || entry.at(10) != ' ' || entry.at(16) != ' ')
            return false;
        // Free entries point at no object and are not checked.
        if (entry.at(17) != 'n')
            continue;
        const qint64 offset = entry.first(10).toByteArray().toLongLong(&ok);
        // Object n must begin with "n 0 obj" at its offset, and that offset must lie before the
        // table.
        const QByteArray object = QByteArray::number(n) + " 0 obj";
        if (!ok || offset < 0 || offset >= xref || !pdf.sliced(offset).startsWith(object))
            return false;
    }
    return true;
}

// Writes a PDF file by `write`, which writes it into the device it is given (the new file
// beside the target, never reopened by a name): the file takes the place of `target` only once
// it is whole, and holds names, tax numbers and amounts, so it is its owner's alone from its
// first byte. The user's message of a failure; empty when it is in place.
QString writePdfWhole(const QString &target, const std::function<bool(QIODevice &)> &write)
{
    // Taken before the new file is created, so the message can say whether an earlier file is
    // still there.
    const bool existed = QFileInfo::exists(target);
    FileBeside file(target);
    QString why;
    bool ok = file.create(&why);
    // When create fails, why keeps its own reason; a refused write gets this fixed message
    // instead.
    if (ok && !write(file.device())) {
        why = QStringLiteral("Datoteke ni mogoče odpreti za pisanje.");
        ok = false;
    }
    // The commit is given wholePdf as its check, and only a successful commit returns an empty
    // message.
    if (ok && file.commit(wholePdf, &why))
        return QString();
    QString text = QStringLiteral("Izpisa ni bilo mogoče shraniti v datoteko\n%1\n%2").arg(QDir::toNativeSeparators(target), why);
    if (existed)
        text += QStringLiteral("\nDatoteka, ki je bila tam, je ostala nespremenjena.");
    return text;
}

// Paints on the printer; one that prints into a PDF file writes it whole or not at all, through
// a PDF writer on the new file that takes the printer's page, resolution and names. The
// preview's own drawing writes no file.
void printOn(QPrinter &printer, const std::function<void(QPagedPaintDevice &)> &paint)
{
    // A printer printing to a device, or with a non-PDF engine, is painted on directly. Only PDF
    // file output takes the whole-file path, and then the printer itself paints nothing.
    const QString target = printer.outputFileName();
    const QPaintEngine *engine = printer.paintEngine();
    if (target.isEmpty() || (engine && engine->type() != QPaintEngine::Pdf)) {
        paint(printer);
        return;
    }
    // The writer copies the printer's settings so the file matches what the printer would have
    // written. The lambda always answers true, leaving a damaged result to the wholePdf check at
    // commit.
    const QString failure = writePdfWhole(target, [&](QIODevice &out) {
        QPdfWriter pdf(&out);
        pdf.setResolution(printer.resolution());
        pdf.setTitle(printer.docName());
        pdf.setCreator(printer.creator());
        pdf.setPdfVersion(printer.pdfVersion());
        pdf.setPageLayout(printer.pageLayout());
        paint(pdf);
        return true;
    });
    if (!failure.isEmpty())
        throw Error(failure);
}

void showOrientation(QPrintPreviewDialog &dialog, QPageLayout::Orientation orientation)
{
    // Checks the preview's orientation button so it shows the report's orientation, not one picked
    // in the dialog.
    if (QAction *a = previewOrientationAction(dialog, orientation))
        a->setChecked(true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Items and bands

ReportItem ReportItem::label(const QString &name, const QRectF &rect, const QString &text)
{
    ReportItem i;
    i.name = name;
    i.rect = rect;
    i.text = text;
    return i;
}

ReportItem ReportItem::computed(const QString &name, const QRectF &rect, std::function<QString()> value)
{
    // The text stays empty until Run::place calls value and stores the result.
    ReportItem i = label(name, rect, QString());
    i.value = std::move(value);
    return i;
}

ReportItem ReportItem::dataField(const QString &name, const QRectF &rect, DataSet *data, const QString &field)
{
    // By name at every row: the dataset may have made its fields anew since the item was built.
    return computed(name, rect, [data, field] {
        // The field is looked up on every call. A missing dataset or field gives an empty text,
        // not an error.
        const Field *f = data ? data->findField(field) : nullptr;
        return f ? f->asString() : QString();
    });
}

ReportItem ReportItem::memo(const QString &name, const QRectF &rect, const QStringList &lines, double lineHeight)
{
    // paint splits the joined text on '\n' again, one drawn row per line.
    ReportItem i = label(name, rect, lines.join(QLatin1Char('\n')));
    i.kind = Kind::Memo;
    i.lineHeight = lineHeight;
    return i;
}

ReportItem ReportItem::line(const QString &name, const QPointF &from, const QPointF &to, double penWidth)
{
    ReportItem i;
    i.name = name;
    i.kind = Kind::Line;
    // QRectF(from, to) keeps a negative width or height, so paint's topLeft-to-bottomRight line
    // still runs from `from` to `to`.
    i.rect = QRectF(from, to);
    i.penWidth = penWidth;
    return i;
}

QFont reportPixelFont(const QString &family, double pixels, bool bold)
{
    QFont f(family);
    // Example: 12 report pixels become 12 * 72 / 96 = 9 points.
    f.setPointSizeF(pixels * 72.0 / kPixelsPerInch);
    f.setBold(bold);
    return f;
}

QStringList wrapWords(const QString &text, double width, const std::function<double(const QString &)> &measure)
{
    QStringList lines;
    QString line;
    // Runs of blanks count as one break, and line breaks inside the text are not break points.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The first word of a line is always taken, even when it alone is wider than width.
        if (line.isEmpty() || measure(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    // An empty text still gives one empty line.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

double wrappedWidth(const QString &text, int lines, const std::function<double(const QString &)> &measure)
{
    // The answer is the width of some run of whole words; greedy breaking uses the fewest lines
    // for a width, so the narrowest run width for which it needs few enough lines is the one.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Every contiguous run of words is measured: n words give n(n+1)/2 candidates, each tried from
    // the narrowest. Example with measure = length: "aa bb cc" with 2 lines gives 2,2,2,5,5,8.
    // Width 2 needs 3 lines and width 5 needs 2, so the answer is 5.
    QList<double> widths;
    for (qsizetype i = 0; i < words.size(); ++i)
        for (qsizetype j = i + 1; j <= words.size(); ++j)
            widths << measure(words.mid(i, j - i).join(QLatin1Char(' ')));
    std::sort(widths.begin(), widths.end());
    for (double w : widths)
        if (wrapWords(text, w, measure).size() <= std::max(1, lines))
            return w;
    // Reached for an empty text, which answers 0.
    return widths.isEmpty() ? 0 : widths.last();
}

ReportBand::ReportBand(BandKind kind, QString name, double height) : name(std::move(name)), height(height), m_kind(kind) {}

ReportItem &ReportBand::add(ReportItem item)
{
    // push_back may reallocate the vector, which is why the returned reference only lasts until
    // the next add.
    items.push_back(std::move(item));
    return items.back();
}

ReportItem *ReportBand::item(const QString &itemName)
{
    // Shares the const lookup, so the first item with the name is found in both overloads.
    return const_cast<ReportItem *>(std::as_const(*this).item(itemName));
}

const ReportItem *ReportBand::item(const QString &itemName) const
{
    for (const ReportItem &i : items)
        if (i.name == itemName)
            return &i;
    return nullptr;
}

int ReportBand::removeItems(const std::function<bool(const ReportItem &)> &which)
{
    const auto before = items.size();
    std::erase_if(items, which);
    return int(before - items.size());
}

ReportBand &ReportBand::child()
{
    // Made once on the first call. childIfAny never creates one, so Run prints a child only after
    // child() was called.
    if (!m_child)
        m_child = std::make_unique<ReportBand>(BandKind::Child, name + QStringLiteral("Child"), 20);
    return *m_child;
}

// ---------------------------------------------------------------------------------------------
// Running totals

RunningTotal::RunningTotal(std::function<double()> value, int decimals, int group)
    : m_value(std::move(value)), m_decimals(decimals), m_group(group)
{
}

void RunningTotal::add(double value)
{
    // Whole units of the last shown decimal, so that the sum is exact.
    const double rounded = roundDecimal(value, m_decimals);
    // Example: with 2 decimals, 12.34 is stored as 1234 units. Summing integers avoids the drift
    // of adding doubles, and llround absorbs a product such as 1233.9999.
    m_units += qint64(std::llround(rounded * std::pow(10.0, m_decimals)));
}

double RunningTotal::sum() const { return double(m_units) / std::pow(10.0, m_decimals); }

// ---------------------------------------------------------------------------------------------
// Pages

QStringList ReportPage::texts() const
{
    // Line items are skipped, and a memo contributes its lines still joined by '\n'.
    QStringList out;
    for (const ReportItem &i : items)
        if (i.kind != ReportItem::Kind::Line)
            out << i.text;
    return out;
}

const PlacedBand *ReportPage::band(const QString &name) const
{
    // A band placed several times on a page, such as the detail, answers with its first placement.
    for (const PlacedBand &b : bands)
        if (b.name == name)
            return &b;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The report

BandReport::BandReport() = default;
BandReport::~BandReport() = default;

ReportBand &BandReport::ensure(std::unique_ptr<ReportBand> &slot, BandKind kind, const char *name, double height)
{
    // Only the first call sets the kind, name and height; later calls return the same band
    // untouched.
    if (!slot)
        slot = std::make_unique<ReportBand>(kind, QLatin1String(name), height);
    return *slot;
}

ReportBand &BandReport::pageHeader() { return ensure(m_pageHeader, BandKind::PageHeader, "PageHeader", 40); }
ReportBand &BandReport::title() { return ensure(m_title, BandKind::Title, "Title", 90); }
ReportBand &BandReport::columnHeader() { return ensure(m_columnHeader, BandKind::ColumnHeader, "ColumnHeader", 20); }
ReportBand &BandReport::detail() { return ensure(m_detail, BandKind::Detail, "Detail", 20); }
ReportBand &BandReport::summary() { return ensure(m_summary, BandKind::Summary, "Summary", 20); }
ReportBand &BandReport::pageFooter() { return ensure(m_pageFooter, BandKind::PageFooter, "PageFooter", 40); }

// Does not create bands. Kinds that are not one per report, and bands not made yet, answer null.
ReportBand *BandReport::band(BandKind kind) const
{
    switch (kind) {
    case BandKind::PageHeader:
        return m_pageHeader.get();
    case BandKind::Title:
        return m_title.get();
    case BandKind::ColumnHeader:
        return m_columnHeader.get();
    case BandKind::Detail:
        return m_detail.get();
    case BandKind::Summary:
        return m_summary.get();
    case BandKind::PageFooter:
        return m_pageFooter.get();
    case BandKind::GroupHeader:
    case BandKind::SubDetail:
    case BandKind::GroupFooter:
    case BandKind::Child:
        break;
    }
    return nullptr;
}

ReportGroup &BandReport::addGroup(std::function<QVariant()> key, bool newPage)
{
    auto g = std::make_unique<ReportGroup>();
    // Named by position from 1, so the first group's bands are GroupHeader1 and GroupFooter1.
    // Every group gets both bands.
    const QString n = QString::number(m_groups.size() + 1);
    g->key = std::move(key);
    g->newPage = newPage;
    g->header = std::make_unique<ReportBand>(BandKind::GroupHeader, QStringLiteral("GroupHeader") + n, 20);
    g->footer = std::make_unique<ReportBand>(BandKind::GroupFooter, QStringLiteral("GroupFooter") + n, 20);
    m_groups.push_back(std::move(g));
    return *m_groups.back();
}

ReportBand &BandReport::addSubDetail(const QString &name, double height, DataSet *subData, std::function<void()> prepare)
{
    auto b = std::make_unique<ReportBand>(BandKind::SubDetail, name, height);
    b->data = subData;
    b->prepare = std::move(prepare);
    m_subDetails.push_back(std::move(b));
    return *m_subDetails.back();
}

RunningTotal &BandReport::addTotal(std::function<double()> value, int decimals, int group)
{
    // Group -1 matches no group index in groupFooter, so such a total is reset only when layout
    // starts.
    m_totals.push_back(std::make_unique<RunningTotal>(std::move(value), decimals, group));
    return *m_totals.back();
}

double BandReport::pageWidth() const
{
    // Example: portrait with 10 mm margins gives 190 mm, about 718 pixels wide, and 277 mm, about
    // 1047 pixels high.
    const double mm = orientation == QPageLayout::Portrait ? 210 : 297;
    return mmToPixels(mm - 2 * marginMm);
}

double BandReport::pageHeight() const
{
    const double mm = orientation == QPageLayout::Portrait ? 297 : 210;
    return mmToPixels(mm - 2 * marginMm);
}

// One run of the bands over the data.
struct BandReport::Run {
    BandReport &r;
    std::vector<ReportPage> pages;
    // y is the next free position on the current page; limit is where body bands must end, above
    // the page footer.
    double y = 0;
    double limit = 0;
    bool bodyStarted = false;   // something besides the page's top bands is on the page

    explicit Run(BandReport &report) : r(report) {}

    // Items are copied with value() resolved now, so data fields read the dataset's current row
    // and page-number items see this page's number. Only the vertical position is shifted.
    void place(ReportBand &b, double top)
    {
        ReportPage &page = pages.back();
        page.bands.push_back({b.name, b.kind(), top, b.height});
        for (const ReportItem &i : b.items) {
            ReportItem placed = i;
            if (placed.value) {
                placed.text = placed.value();
                placed.value = nullptr;
            }
            placed.rect.translate(0, top);
            page.items.push_back(std::move(placed));
        }
    }

    // Places the band and its child where the page goes on; a body band that does not fit
    // goes to a new page. False when the band is off or refused to print.
    bool put(ReportBand &b, bool body)
    {
        // A disabled or refused band leaves out its child as well, and its afterPrint does not
        // run.
        if (!b.enabled)
            return false;
        if (b.beforePrint && !b.beforePrint(b))
            return false;
        // Only body bands break, and only once the page holds body content, so a band taller than
        // the page lands on a fresh page instead of breaking forever. Example: limit 1007, y 1000
        // and height 20 give 1020 > 1007.01, so a new page starts.
        if (body && bodyStarted && y + b.height > limit + kFitSlack) {
            endPage(false);
            startPage(true);
        }
        place(b, y);
        y += b.height;
        if (body)
            bodyStarted = true;
        if (b.afterPrint)
            b.afterPrint(b);
        // The child is placed with the same body flag and may break onto the next page on its own.
        if (ReportBand *c = b.childIfAny())
            put(*c, body);
        return true;
    }

    void startPage(bool continuation)
    {
        pages.emplace_back();
        // Numbered before the top bands are placed, so their page-number items show this page.
        pages.back().number = ++r.m_pageNumber;
        y = 0;
        bodyStarted = false;
        // The footer's height is reserved whenever the footer exists and is enabled.
        limit = r.pageHeight() - (r.m_pageFooter && r.m_pageFooter->enabled ? r.m_pageFooter->height : 0);
        const bool first = pages.size() == 1;
        if (r.m_pageHeader && (!first || r.pageHeaderOnFirstPage))
            put(*r.m_pageHeader, false);
        if (first && r.m_title)
            put(*r.m_title, false);
        // startPage(true) comes only from an overflow in put, so in Continuation mode neither the
        // first page nor a group's new page gets the column header.
        if (r.m_columnHeader && (r.columnHeaderPages == ColumnHeaderPages::Every || continuation))
            put(*r.m_columnHeader, false);
    }

    void endPage(bool last)
    {
        ReportBand *f = r.m_pageFooter.get();
        if (!f || !f->enabled || (last && !r.pageFooterOnLastPage))
            return;
        if (f->beforePrint && !f->beforePrint(*f))
            return;
        // The footer sits at the bottom of the printable area, wherever the body ended.
        place(*f, r.pageHeight() - f->height);
        if (f->afterPrint)
            f->afterPrint(*f);
    }

    QVariantList keys() const
    {
        QVariantList k;
        for (const auto &g : r.m_groups)
            k << (g->key ? g->key() : QVariant());
        return k;
    }

    // The first group whose key differs; the number of groups when none does.
    int firstChange(const QVariantList &a, const QVariantList &b) const
    {
        for (int i = 0; i < a.size(); ++i)
            if (a.at(i) != b.at(i))
                return i;
        return int(a.size());
    }

    void groupHeader(int g)
    {
        ReportGroup &grp = *r.m_groups[size_t(g)];
        // Breaks only after body content, so a group that already starts a fresh page does not
        // leave an empty one.
        if (grp.newPage && bodyStarted) {
            endPage(false);
            startPage(false);
        }
        if (grp.header)
            put(*grp.header, true);
    }

    void groupFooter(int g)
    {
        ReportGroup &grp = *r.m_groups[size_t(g)];
        if (grp.footer)
            put(*grp.footer, true);
        // Reset after the footer is placed, so the footer shows the group's sum before the count
        // starts again.
        for (const auto &t : r.m_totals)
            if (t->group() == g)
                t->reset();
    }

    void subDetails()
    {
        // prepare runs for every master row before the dataset is checked; a missing or inactive
        // dataset prints nothing.
        for (const auto &sub : r.m_subDetails) {
            if (sub->prepare)
                sub->prepare();
            DataSet *d = sub->data;
            if (!d || !d->active())
                continue;
            for (d->first(); !d->eof(); d->next())
                put(*sub, true);
        }
    }

    void rows()
    {
        DataSet *d = r.data;
        if (!d || !d->active())
            return;
        // The row to return to afterwards; a negative number means no row, and nothing is
        // restored.
        const int saved = d->recNo();
        const int groups = int(r.m_groups.size());
        QVariantList current;
        bool firstRow = true;
        d->first();
        bool atEnd = d->eof();
        while (!atEnd) {
            const int row = d->recNo();
            const QVariantList now = keys();
            // The first row opens every group from the outermost. Later rows open from the
            // outermost changed group inward. Example: with two groups, keys [A,1] then [B,1] give
            // firstChange 0, so both headers print.
            for (int g = firstRow ? 0 : firstChange(current, now); g < groups; ++g)
                groupHeader(g);
            current = now;
            firstRow = false;
            if (r.m_detail)
                put(*r.m_detail, true);
            // Added after the detail was placed, so a total shown on the detail excludes its own
            // row, while footers and the summary include it.
            for (const auto &t : r.m_totals)
                if (t->value())
                    t->add(t->value()());
            subDetails();

            d->next();
            atEnd = d->eof();
            // The current row's keys are compared with the next row's, and every group ends at the
            // end of the data. Example: [A,1] then [A,2] gives 1, so only the inner group's footer
            // prints.
            const int ending = atEnd ? 0 : firstChange(current, keys());
            if (ending < groups) {
                // Footers see the group's last row.
                if (!atEnd)
                    d->moveTo(row);
                // Footers print from the innermost group outward, the mirror of the headers.
                for (int g = groups - 1; g >= ending; --g)
                    groupFooter(g);
                if (!atEnd)
                    d->moveTo(row + 1);
            }
        }
        if (saved >= 0)
            d->moveTo(saved);
    }
};

std::vector<ReportPage> BandReport::layout()
{
    // Every run starts from page 0 with fresh totals and a fresh print time, before the report's
    // beforePrint.
    m_pageNumber = 0;
    m_printedAt = QDateTime::currentDateTime();
    for (const auto &t : m_totals)
        t->reset();
    if (beforePrint)
        beforePrint();
    Run run(*this);
    run.startPage(false);
    run.rows();
    // The summary is a body band and may start a page of its own.
    if (m_summary)
        run.put(*m_summary, true);
    // Only the last page is marked last here; earlier pages get their footers from the breaks in
    // put and groupHeader.
    run.endPage(true);
    return std::move(run.pages);
}

void BandReport::applyLayout(QPagedPaintDevice &device) const
{
    // The margins are set on the device too, so the device's origin is the report's origin at the
    // top left of the printable area.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                     QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter));
}

void BandReport::paint(QPainter &painter, QPagedPaintDevice &device, const std::vector<ReportPage> &pages) const
{
    const double fx = device.logicalDpiX() / kPixelsPerInch;
    const double fy = device.logicalDpiY() / kPixelsPerInch;
    auto map = [&](const QRectF &r) { return QRectF(r.x() * fx, r.y() * fy, r.width() * fx, r.height() * fy); };
    bool firstPage = true;
    for (const ReportPage &page : pages) {
        // A device starts on its first page, so newPage comes before every page but the first.
        if (!firstPage)
            device.newPage();
        firstPage = false;
        for (const ReportItem &i : page.items) {
            const QRectF rect = map(i.rect);
            if (i.kind == ReportItem::Kind::Line) {
                // The pen width scales with the device, and flat caps end the line exactly at its
                // points.
                QPen pen(Qt::black, i.penWidth * fx);
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                painter.drawLine(rect.topLeft(), rect.bottomRight());
                continue;
            }
            if (i.background.isValid())
                painter.fillRect(rect, i.background);
            painter.setPen(Qt::black);
            // Made for the device, so point sizes come out right at the device's resolution.
            painter.setFont(QFont(i.font, &device));
            if (i.kind == ReportItem::Kind::Memo) {
                const QStringList lines = i.text.split(QLatin1Char('\n'));
                // The lines are clipped to the item's place, so lines beyond its height do not
                // draw outside.
                const double step = (i.lineHeight > 0 ? i.lineHeight * fy : painter.fontMetrics().lineSpacing());
                painter.save();
                painter.setClipRect(rect);
                for (int n = 0; n < lines.size(); ++n)
                    painter.drawText(QRectF(rect.x(), rect.y() + n * step, rect.width(), step), int(i.alignment), lines.at(n));
                painter.restore();
            } else if (i.maxLines > 1 && !i.text.contains(QLatin1Char('\n'))) {
                const QFontMetricsF metrics(painter.font(), painter.device());
                const auto measure = [&metrics](const QString &t) { return metrics.horizontalAdvance(t); };
                QStringList lines = wrapWords(i.text.trimmed(), rect.width(), measure);
                // Example: maxLines 2 and wrapped lines "a b", "c d", "e" give "a b" and "c d e",
                // and the last line is then cut with an ellipsis below.
                if (lines.size() > i.maxLines) {
                    // what does not fit goes on the last line, cut short
                    const QString rest = lines.mid(i.maxLines - 1).join(QLatin1Char(' '));
                    lines = lines.mid(0, i.maxLines - 1);
                    lines << rest;
                }
                const double step = i.lineHeight > 0 ? i.lineHeight * fy : metrics.lineSpacing();
                painter.save();
                painter.setClipRect(rect);
                for (int n = 0; n < lines.size(); ++n) {
                    const QString line = measure(lines.at(n)) > rect.width()
                                             ? metrics.elidedText(lines.at(n), Qt::ElideRight, rect.width())
                                             : lines.at(n);
                    painter.drawText(QRectF(rect.x(), rect.y() + n * step, rect.width(), step), int(i.alignment), line);
                }
                painter.restore();
            } else {
                QString text = i.text;
                double wide = painter.fontMetrics().horizontalAdvance(text);
                // blanks at the end of a text never cost it an ellipsis
                if (wide > rect.width() && !text.isEmpty() && text.back().isSpace()) {
                    while (!text.isEmpty() && text.back().isSpace())
                        text.chop(1);
                    wide = painter.fontMetrics().horizontalAdvance(text);
                }
                if (wide > rect.width() && rect.width() > 0 && !text.contains(QLatin1Char('\n'))) {
                    if (i.shrinkToFit) {
                        QFont smaller = painter.font();
                        // Example: a place 100 wide and a text 125 wide scale the point size by
                        // 100 / 125 * 0.97, about 0.78.
                        smaller.setPointSizeF(smaller.pointSizeF() * rect.width() / wide * 0.97);
                        painter.setFont(smaller);
                    } else {
                        text = painter.fontMetrics().elidedText(text, Qt::ElideRight, int(rect.width()));
                    }
                }
                painter.save();
                painter.setClipRect(rect);
                painter.drawText(rect, int(i.alignment), text);
                painter.restore();
            }
        }
    }
}

void BandReport::render(QPagedPaintDevice &device)
{
    // Laid out before painting, so a failed painter start comes after the data run but before any
    // page is drawn.
    installFontSubstitutions();
    const std::vector<ReportPage> pages = layout();
    applyLayout(device);
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Tiskanje ni uspelo."));
    paint(painter, device, pages);
    painter.end();
}

bool BandReport::writePdf(const QString &path, QString *why)
{
    installFontSubstitutions();
    const std::vector<ReportPage> pages = layout();
    const QString failure = writePdfWhole(path, [&](QIODevice &file) {
        QPdfWriter pdf(&file);
        // The file is painted at 1200 dpi, so the scale factor in paint is 12.5.
        pdf.setResolution(1200);
        pdf.setTitle(jobName);
        applyLayout(pdf);
        QPainter painter;
        // A false answer makes writePdfWhole report a failed write and leave the target alone.
        if (!painter.begin(&pdf))
            return false;
        paint(painter, pdf, pages);
        return painter.end();
    });
    // *why is always set, to an empty text on success.
    if (why)
        *why = failure;
    return failure.isEmpty();
}

void BandReport::redirectPrinting(const QString &pdfPath) { printRedirect() = pdfPath; }

bool BandReport::print(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // A redirect turns the job into PDF output, which printOn writes whole. With a default
    // printer, printing starts with no dialog.
    if (!printRedirect().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printRedirect());
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        QPrintDialog dialog(&printer, parent);
        if (DialogService::current().exec(&dialog) != QDialog::Accepted)
            return false;
    }
    // Lays out again, so the printed pages reflect the data as it stands now.
    printOn(printer, [&](QPagedPaintDevice &device) { render(device); });
    return true;
}

void BandReport::preview(QWidget *parent, const QString &caption)
{
    // Laid out before the preview opens: its page buttons then show the page as it lies, and
    // what the preview shows is what its print button prints.
    installFontSubstitutions();
    // Every paintRequested reuses these pages, so the data is run only once however often the
    // preview redraws.
    const std::vector<ReportPage> pages = layout();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    applyLayout(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    addHelpKey(&dialog);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, &dialog, &pages](QPrinter *p) {
        guarded(&dialog, [&] {
            // The report decides how the page lies; a turn asked for in the preview goes back,
            // and so do its buttons.
            applyLayout(*p);
            // The dialog's own print button also comes through here, and a file it chooses goes
            // through the whole-file path.
            printOn(*p, [&](QPagedPaintDevice &device) {
                applyLayout(device);
                QPainter painter;
                if (!painter.begin(&device))
                    throw Error(QStringLiteral("Tiskanje ni uspelo."));
                paint(painter, device, pages);
                painter.end();
            });
            // After a redraw the orientation button is checked again to show the report's
            // orientation.
            showOrientation(dialog, orientation);
        });
    });
    // The whole screen (where no window manager maximises, the size is what counts).
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    // Set after the geometry, so the dialog fills the screen whether or not maximising takes
    // effect.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    DialogService::current().exec(&dialog);
}

QAction *previewOrientationAction(QPrintPreviewDialog &dialog, QPageLayout::Orientation orientation)
{
    // The dialog's own caption of the button, in whatever language it speaks.
    const QString caption = QCoreApplication::translate("QPrintPreviewDialog", orientation == QPageLayout::Portrait ? "Portrait" : "Landscape");
    for (QAction *a : dialog.findChildren<QAction *>())
        if (a->isCheckable() && a->text() == caption)
            return a;
    return nullptr;
}

} // namespace kqz
