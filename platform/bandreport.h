#pragma once
// A band report: bands of fixed height, laid out down A4 pages and run over the rows of a
// dataset. Positions are report pixels (1/96 inch) measured from the top left corner of the
// printable area inside the page margins.
//
// What prints where:
// - the page header at the top of every page (of the first one only when asked), the title
//   under it on the first page, the page footer at the bottom of every page (of the last one
//   only when asked);
// - the column header under those, on every page or only on pages that continue what the page
//   before began (a page started by a group header on a new page is no continuation);
// - per row of the data: the headers of the groups whose key changed (optionally each on a new
//   page), the detail, then each sub-detail band once per row of its own dataset, which it
//   prepares for the row first; when a group ends, its footer, printed while the data still
//   stands on the group's last row;
// - the summary after the last row.
// A band's before-print handler may change the band or refuse it for this once; a band may have
// a child band that prints right after it. Running totals add one value per row, rounded the
// way the user sees it, so a total is the sum of the printed values.
//
// Laying out gives pages of placed items with their texts resolved; those pages are painted on a
// printer, a PDF file or the print preview, and tests read them.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QPagedPaintDevice;
class QPrintPreviewDialog;
class QPainter;
class QPrinter;
class QWidget;

namespace kqz {

class DataSet;
class BandReport;

enum class BandKind { PageHeader, Title, ColumnHeader, GroupHeader, Detail, SubDetail, GroupFooter, Summary, PageFooter, Child };

// One thing printed on a band.
struct ReportItem {
    enum class Kind { Text, Memo, Line };

    QString name;
    Kind kind = Kind::Text;
    // Within the band. A line goes from the top left to the bottom right corner: a vertical
    // line has no width, a horizontal one no height.
    QRectF rect;
    // A label's caption, or a memo's lines separated by '\n'.
    QString text;
    // When set, gives the text as the band prints (data fields, page numbers, totals).
    std::function<QString()> value;
    QFont font{QStringLiteral("Arial CE"), 10};
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor background;     // none when invalid
    double penWidth = 1;   // lines
    double lineHeight = 0; // memo: pixels from one line to the next (0: the font's)
    // A label's text that is wider than its place: shrinks to fit when set, else it is cut
    // short with an ellipsis. No text is ever drawn beyond its place.
    bool shrinkToFit = false;
    // A label may go on to this many lines, broken between words, lineHeight apart (0: the
    // font's), before what is left is cut.
    int maxLines = 1;

    static ReportItem label(const QString &name, const QRectF &rect, const QString &text);
    static ReportItem computed(const QString &name, const QRectF &rect, std::function<QString()> value);
    // The display text of a field of the dataset's current row.
    static ReportItem dataField(const QString &name, const QRectF &rect, DataSet *data, const QString &field);
    static ReportItem memo(const QString &name, const QRectF &rect, const QStringList &lines, double lineHeight);
    static ReportItem line(const QString &name, const QPointF &from, const QPointF &to, double penWidth = 1);
};

// A font given in pixels of the report (the designer's pixel-sized fonts).
QFont reportPixelFont(const QString &family, double pixels, bool bold = false);

// The lines a label's text takes in `width`, broken between words, each line as full as it can
// be; `width` measures a text. A word wider than `width` stands on a line of its own.
QStringList wrapWords(const QString &text, double width, const std::function<double(const QString &)> &measure);
// The narrowest width in which the text takes at most `lines` lines (its widest word at least).
double wrappedWidth(const QString &text, int lines, const std::function<double(const QString &)> &measure);

class ReportBand {
public:
    ReportBand(BandKind kind, QString name, double height);

    BandKind kind() const { return m_kind; }
    QString name;
    double height;
    double width = 0;      // 0: the width of the page
    bool enabled = true;
    std::vector<ReportItem> items;

    ReportItem &add(ReportItem item);   // the reference holds until the next add
    ReportItem *item(const QString &name);
    const ReportItem *item(const QString &name) const;
    // Removes the items for which `which` answers true; answers how many went.
    int removeItems(const std::function<bool(const ReportItem &)> &which);

    // Runs each time before the band would print; answering false leaves it out this time.
    std::function<bool(ReportBand &)> beforePrint;
    // Runs after the band was placed.
    std::function<void(ReportBand &)> afterPrint;

    // Prints right after this band, whenever this band prints.
    ReportBand &child();
    ReportBand *childIfAny() const { return m_child.get(); }

    // Sub-detail: the dataset of its rows, and what makes it ready for the current master row
    // (rebuilding and opening its query).
    DataSet *data = nullptr;
    std::function<void()> prepare;

private:
    BandKind m_kind;
    std::unique_ptr<ReportBand> m_child;
};

struct ReportGroup {
    // The group's key on the current row; a new value starts a new group. Give several values
    // as a QVariantList (compared value by value, never as concatenated text).
    std::function<QVariant()> key;
    bool newPage = false;
    std::unique_ptr<ReportBand> header;
    std::unique_ptr<ReportBand> footer;
};

// A running total: one value per row of the data, rounded to the shown decimals (halves away
// from zero), summed exactly.
class RunningTotal {
public:
    RunningTotal(std::function<double()> value, int decimals, int group);
    double sum() const;
    void add(double value);
    void reset() { m_units = 0; }
    // The group after whose end it starts again (-1: only when the report starts).
    int group() const { return m_group; }
    const std::function<double()> &value() const { return m_value; }

private:
    std::function<double()> m_value;
    int m_decimals;
    int m_group;
    qint64 m_units = 0;
};

// What a laid-out page holds: its bands and its items with texts resolved, in page positions.
struct PlacedBand {
    QString name;
    BandKind kind;
    double top;
    double height;
};

struct ReportPage {
    int number = 0;
    std::vector<PlacedBand> bands;
    std::vector<ReportItem> items;   // value() resolved into text

    // The texts of the page in the order they were placed.
    QStringList texts() const;
    const PlacedBand *band(const QString &name) const;
};

class BandReport {
public:
    BandReport();
    virtual ~BandReport();
    BandReport(const BandReport &) = delete;
    BandReport &operator=(const BandReport &) = delete;

    QString jobName;   // the print job's and the PDF's title
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginMm = 10;
    bool pageHeaderOnFirstPage = true;
    bool pageFooterOnLastPage = true;
    enum class ColumnHeaderPages { Every, Continuation };
    ColumnHeaderPages columnHeaderPages = ColumnHeaderPages::Every;

    // The rows. Without a dataset the report prints its title, headers and summary only.
    DataSet *data = nullptr;
    // Runs at the start of every run, before any band.
    std::function<void()> beforePrint;

    // The bands, made on first use.
    ReportBand &pageHeader();
    ReportBand &title();
    ReportBand &columnHeader();
    ReportBand &detail();
    ReportBand &summary();
    ReportBand &pageFooter();
    ReportBand *band(BandKind kind) const;

    // Groups from the outermost in.
    ReportGroup &addGroup(std::function<QVariant()> key, bool newPage = false);
    ReportGroup &group(int index) { return *m_groups.at(size_t(index)); }
    int groupCount() const { return int(m_groups.size()); }
    ReportBand &addSubDetail(const QString &name, double height, DataSet *data, std::function<void()> prepare);
    RunningTotal &addTotal(std::function<double()> value, int decimals, int group = -1);

    // The printable area in report pixels for the current orientation.
    double pageWidth() const;
    double pageHeight() const;

    // While laying out: the number of the page being filled, and when the run began.
    int pageNumber() const { return m_pageNumber; }
    QDateTime printedAt() const { return m_printedAt; }

    // Runs the bands over the data. The dataset is left on the row it stood on.
    std::vector<ReportPage> layout();
    // Lays out and paints on the device (A4, the report's orientation and margins).
    void render(QPagedPaintDevice &device);
    // Paints pages already laid out; the painter is active on the device.
    void paint(QPainter &painter, QPagedPaintDevice &device, const std::vector<ReportPage> &pages) const;

    // The report as a PDF file, whole or not at all; false, with the user's message in *why,
    // when the file could not be written (the file that was there then stays as it was).
    bool writePdf(const QString &path, QString *why = nullptr);
    // Prints on the default printer; without one, the print dialog lets the user choose a
    // printer or a file. False when nothing was printed; a PDF file that could not be written
    // whole throws with the user's message, and the file that was there stays as it was.
    bool print(QWidget *parent = nullptr);
    // The print preview, modal, through the dialog service.
    void preview(QWidget *parent = nullptr, const QString &caption = QString());

    // Tests send what would be printed into this PDF file instead (empty: the printer).
    static void redirectPrinting(const QString &pdfPath);

private:
    struct Run;
    ReportBand &ensure(std::unique_ptr<ReportBand> &slot, BandKind kind, const char *name, double height);
    void applyLayout(QPagedPaintDevice &device) const;

    std::unique_ptr<ReportBand> m_pageHeader, m_title, m_columnHeader, m_detail, m_summary, m_pageFooter;
    std::vector<std::unique_ptr<ReportGroup>> m_groups;
    std::vector<std::unique_ptr<ReportBand>> m_subDetails;
    std::vector<std::unique_ptr<RunningTotal>> m_totals;
    int m_pageNumber = 0;
    QDateTime m_printedAt;
};

// The print preview's button that turns the page upright or on its side.
QAction *previewOrientationAction(QPrintPreviewDialog &dialog, QPageLayout::Orientation orientation);

} // namespace kqz
