#pragma once
// The writer engine of the delivery files. Every delivery file is a plain text file of
// fixed-width lines in code page 1250 ended by CR LF; each file is described once as data (its
// line layout, its payer grouping, the key of its totals rows and where the totals rows come
// from) and written by the one engine:
//
// - the data query is read row by row; the rows of one payer are written one line each, every
//   field made from its column, scaled, padded and cut to its width;
// - every written line is added into the totals row of its kind (the key field's text); after
//   a payer's rows one totals line is written for every kind the payer used, in the order of
//   the kinds (the code list in code order);
// - one running number counts every line of the file, detail and totals alike;
// - negative values are warned about per line and field, values and totals that do not fit
//   their field are reported as errors, a column the query lacks is reported once; the list is
//   shown after the file is closed, and the file is always written to its end.

#include "records.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kqz {

// One field of a line.
struct TPolje {
    QString Opis;               // the caption; "ZapSt" marks the running number
    int Dolzina = 0;            // the width in characters
    QString Vrednost;           // the value before padding (the layout's constant, or the column's)
    QChar Poravnava = QLatin1Char('L');  // 'D' right-aligned, 'L' left-aligned
    int Rezerva = 0;            // trailing blanks kept after a right-aligned value
    QString Stolpec;            // the query column of the value; empty: the layout's value stays
    bool Stevilcno = false;     // zero-filled, summed into the totals, tested for negative values

    // How the column becomes the value.
    int Mnozitelj = 0;          // > 0: read as a number, multiplied, rounded (halves to even): 100 for cents
    bool Datum = false;         // a date, written YYYYMMDD
    QString PrazenDatum = QStringLiteral("        ");   // what an empty date is written as
    // The fill of a non-numeric field: on the left of a right-aligned value, and on the right.
    QChar PolniLevo = QLatin1Char(' ');
    QChar PolniDesno = QLatin1Char(' ');
};

// One line: field n of the layout is element n - 1.
using TVrsta = QList<TPolje>;

// The totals rows of one payer, one per kind, with the flags of the rows used since the reset.
struct TVsote {
    QList<TVrsta> Vrstice;
    QList<bool> Uporabljeno;
    QList<QList<qint64>> Sume;   // the sums of the numeric fields, written into the row when it is written
};

// What makes one delivery file.
struct TOpisDatoteke {
    QString Datoteka;             // "VIR.DAT"
    TVrsta Polja;                 // the line layout
    QString StolpecSkupine = QStringLiteral("DavIz");  // the column whose value groups the payer's rows
    int PoljeVrste = 7;           // the field (1-based) that keys the totals rows; 0: no totals
    int PoljeZapisa = 4;          // the field (1-based) that names the record in warnings
    // The kinds of the totals rows, in their order: the column "Sifra" of this query, or, when it
    // is empty, the fixed list Vrste.
    QStringList SQLVrst;
    QStringList Vrste;
    // After the file is closed: a warning adds "Popravite negativne vrednosti in ponovite
    // pripravo!" (true), or the list is shown as it stands (false).
    bool ZakljucnaNapaka = true;
};

class TDM022Pisec : public QObject {
    Q_OBJECT
public:
    TDM022Pisec(TOpisDatoteke opis, QObject *parent = nullptr);

    const TOpisDatoteke &Opis() const { return m_opis; }

    // The data query of the file (the caller merges the criterion into it) and the kinds query.
    DataSet QVdh{DataSet::Kind::Query, this};
    DataSet QVrstaDoh{DataSet::Kind::Query, this};

    // Writes the file from the query (opened here when it is closed and left open) and answers
    // the number of lines written. An existing file is replaced; a file that cannot be written
    // raises Error and leaves an earlier file of that name as it was.
    int PripraviDatoteko(DataSet &query, const QString &file);

    // The padded text of a field.
    static QString OblikujPolje(const TPolje &polje);

    // Cents (or another scale) of a value, rounded with halves to even on its decimal form.
    static qint64 Pomnozi(double value, int factor);

protected:
    void PostaviPolja(TVrsta &vrsta) const;
    void PostaviVsote();
    void PristejVsote(const TVrsta &vrsta);

private:
    QString vrstica(const TVrsta &vrsta) const;
    void preveriDolzino(const TPolje &polje, const QString &zapis, bool vsota);

    TOpisDatoteke m_opis;
    TVrsta m_vzorec;
    TVsote m_vsote;
    QStringList m_vrste;
    QSet<QString> m_manjkajoci;
    int m_sirina = 0;   // the characters of a line
};

} // namespace kqz
