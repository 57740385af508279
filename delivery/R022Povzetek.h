#pragma once
// The printed summaries of the income kinds: one page group per payer (and taxpayer, in the
// per-taxpayer prints) with the payer's and taxpayer's data, the title and the column titles on
// top, one line per kind with its amounts rounded to what is shown, and the group's "SKUPAJ:"
// line of the sums of the printed values. The column titles repeat at the top of every further
// page of a group. What differs from print to print is told by its form's sheet.
//
// The print command merges the criterion's lines into the query's SQL, opens it and shows the
// preview; the form only lays the rows out.

#include "bandreport.h"
#include "records.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace kqz {

// Shared by every report form of the income kinds.
namespace izpis {

// The forms' font, "Arial CE" at the given points.
QFont font(double points = 8, bool bold = false);
// A text of the form at a place of its band.
ReportItem &text(ReportBand &band, const QString &name, const QRectF &rect, const QString &caption, bool bold = false);
ReportItem &computed(ReportBand &band, const QString &name, const QRectF &rect, std::function<QString()> value, bool bold = false);
// "Datum izpisa:" and the date of printing.
void pageHeader(BandReport &report);
// The field's value, null when the query lacks it.
QVariant value(const DataSet &data, const QString &field);
QString textOf(const DataSet &data, const QString &field);
double amount(const DataSet &data, const QString &field);
// A date column as the user reads dates ("5.3.2013"); empty for none.
QString dateOf(const DataSet &data, const QString &field);
// The values of the fields on the current row, compared value by value by the band engine.
QVariant key(const DataSet &data, const QStringList &fields);
// Amounts as printed: rounded (halves away from zero) to the decimals, "#,##0.00" or "#,##0".
QString money(double value, int decimals = 2);
// Shows the form's preview over the active window.
void preview(BandReport &report);

} // namespace izpis

// One amount column of a summary, left to right after the kind's code and name.
struct SummaryColumn {
    enum class Kind {
        Amount,   // the field, rounded and formatted
        Period,   // field + ". " + field2 (month and year)
        Blank,    // a titled column that prints nothing
        Payment,  // printed only on the payment lines (a date)
    };
    QString title1, title2;
    QString field, field2;
    Kind kind = Kind::Amount;
    bool total = true;          // summed on the "SKUPAJ:" line
    bool residentsOnly = false; // non-residents: blank titles, nothing printed, total 0
    double width = 110;
};

// How the title ends after its fixed text.
enum class TitleEnding {
    Year,            // + year
    YearResidency,   // + year + " za " + ("NE") + "REZIDENTA RS:"
    YearDot,         // + year + "."
    YearResident,    // + year + " za REZIDENTA RS:"
    None,
};

struct SummarySheet {
    QString name;                     // "TRPT022SKar"
    QStringList sql;                  // the query as the form keeps it
    QStringList groupFields;          // the page group's key, field by field
    bool perTaxpayer = true;          // the taxpayer's tax number, name and address
    QString taxNumberLabel;           // "Davčna številka:"
    bool zeroTaxNumberEmpty = true;   // "00000000" printed empty
    QString payerTaxNumberLabel;      // empty: the payer's tax number is not shown
    QString title;
    TitleEnding ending = TitleEnding::Year;
    QString note = QStringLiteral("V eurih na dve decimalni mesti");
    QString codeField = QStringLiteral("SIFRA");
    int decimals = 2;
    double nameWidth = 400;
    QList<SummaryColumn> columns;
};

// Pieces of the summaries' queries, one clause per line: the payer's (and the taxpayer's)
// columns, and the joins of the income table VIR with the payer IZP, the taxpayer ZAV and the
// kind's code list on its key.
QStringList PersonColumns(bool taxpayer);
QStringList SummaryJoins(const QString &incomeTable, const QString &codeList, const QString &codeKey);

class TRPT022Povzetek : public BandReport {
public:
    explicit TRPT022Povzetek(const SummarySheet &sheet);
    ~TRPT022Povzetek() override;

    const SummarySheet &sheet() const { return m_sheet; }
    // The query by its component name.
    virtual DataSet &query() { return QKar; }
    // The report designer's preview.
    void Preview() { izpis::preview(*this); }

    DataSet QKar{DataSet::Kind::Query};

    // The group's running totals, one per column (nullptr where the column has none).
    const std::vector<RunningTotal *> &totals() const { return m_totals; }
    // The title of the group on the current row.
    QString Naslov() const;
    bool Rezident() const;

protected:
    // The tax number as printed (QRDBText6).
    QString QRDBText6Print() const;
    // The taxpayer's name (QRDBText3): first name and surname.
    QString QRDBText3Print() const;
    // The left edge of each amount column.
    double columnLeft(int index) const;
    double amountsLeft() const;
    // Adds the two-line column titles at `top` of the band.
    void addColumnTitles(ReportBand &band, double top);
    // The text of a column on the current row of `data`.
    QString columnText(const SummaryColumn &c, const DataSet &data, bool paymentLine) const;

    SummarySheet m_sheet;
    std::vector<RunningTotal *> m_totals;
};

} // namespace kqz
