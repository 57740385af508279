#pragma once
// The column report of the list windows: the issuer and the page number on top of every page,
// the title with its subtitle lines, then one column per printable shown field of whatever
// dataset it is given, and the date and time of printing at the bottom. Headings and data fields
// are built anew before every printing: the widest lists turn the page and shrink to fit, but
// dates, amounts and codes always print whole; only names and descriptions are ever cut, and a
// heading too wide for its column goes on to a second line before it is.

#include "bandreport.h"

#include <QString>
#include <QStringList>

namespace kqz {

class DataSet;
class Field;

// Who issues the printed lists (top left of every page and in the page footer).
QString IzdajateljSeznamov();

class TRPT000SXXX : public BandReport {
public:
    TRPT000SXXX();

    QString Lokacija;
    QString Naslov;
    QStringList Podnaslov;
    DataSet *DSData = nullptr;
    // The names of the fields in the order the list shows them; empty: the dataset's visible
    // fields in their order.
    QStringList Stolpci;

    // Builds the report for the data as it stands (runs before every printing).
    void RPT000SXXXBeforePrint();

    // Fields that can be printed: text, numbers, dates and booleans; memos and binary data
    // are left out even when they are shown.
    static bool Printable(const Field &field);
    // The sum over the printable columns of display width x 10 + 20, and the scale of the
    // last build.
    double TotalWidth() const { return m_total; }
    double Scale() const { return m_scale; }
    // The font size the columns print in and their widths, as the last build made them.
    double FontPoints() const { return m_points; }
    const QList<double> &ColumnWidths() const { return m_widths; }
    // The lines the headings take: 1, or 2 when a heading wider than its column went on to a
    // second line.
    int HeadingLines() const { return m_headingLines; }

private:
    QList<Field *> printableColumns() const;

    double m_total = 0;
    double m_scale = 1;
    double m_points = 10;
    QList<double> m_widths;
    int m_headingLines = 1;
};

} // namespace kqz
