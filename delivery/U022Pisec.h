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
//   shown after the file is closed, and the file is always written to its end;
// - a file may test each line against the database before it is written (PreveriZapis): a line
//   that fails is left out (not written, summed or numbered) unless the file's override in the
//   registry says to write it all the same;
// - the lines go to any device and the findings to any error list (Zapisi), so the format needs
//   no window; PripraviDatoteko writes a file that way and shows the list afterwards;
// - a file may have a head line written once before the rows, lines made of a subset of the
//   fields with an end mark, a totals layout of its own (the plan record of VIRPN2.DAT) into
//   which each field adds as it names, and a line of its own when the selection is empty.

#include "ErrorList.h"
#include "records.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace kqz {

// The test of one line before it is written: (payer's tax number, taxpayer's tax number, amount,
// kind code, residency); true when the line may be written, its findings go to the error list
// that the test was made for.
using TPreveriVrstico = std::function<bool(const QString &, const QString &, double, const QString &, const QString &)>;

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
    // The scaling applies only while the row's column MnoziteljStolpec holds one of these texts;
    // otherwise the value is rounded to whole units.
    QString MnoziteljStolpec;
    QStringList MnoziteljVrednosti;
    // The totals field (1-based) that this field adds into: -1 the same field, 0 none.
    int Sestevek = -1;
};

// A field of a layout: caption, width, alignment ('D' or 'L'), reserve, numeric flag, column and
// scaling (100: cents).
TPolje Polje(const char *opis, int dolzina, char poravnava, int rezerva, bool stevilcno, const char *stolpec, int mnozitelj = 0);

// One line: field n of the layout is element n - 1.
using TVrsta = QList<TPolje>;

// One field's value on a line being made, as it is written: code page 1250, before padding.
struct TCelica {
    QByteArray Bajti;
    bool BrezIzgube = true;   // every character went over to the code page
    QString Besedilo;         // the text, where the code page lost characters
    qint64 Stevilo = 0;       // the whole number of a numeric field
};

// The totals rows of one payer, one per kind, with the flags of the rows used since the reset.
struct TVsote {
    QList<QByteArray> Vrste;        // each row's kind as written
    QList<bool> VrsteBrezIzgube;
    QList<bool> Uporabljeno;
    QList<QList<qint64>> Sume;      // the sums of the numeric fields, written into the row when it is written
    // The values a row took from the lines added into it (the year and the payer, the
    // columns of its own layout), in place of its layout's.
    QList<QList<TCelica>> Vrednosti;
    QList<QList<bool>> Nastavljeno;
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
    // One totals row that every line adds into, whatever its kind field holds.
    bool EnaVsota = false;
    // The fields (1-based) a line copies into its totals row (the year and the payer).
    QList<int> KopijaVsote{1, 2};
    // The totals rows' own layout; empty: the line layout. A field of its own layout that names
    // a column takes that column of the row last added.
    TVrsta PoljaVsote;
    // After the file is closed: a warning adds "Popravite negativne vrednosti in ponovite
    // pripravo!" (true), or the list is shown as it stands (false).
    bool ZakljucnaNapaka = true;

    // A second column that ends a payer's group when its upper-cased text changes.
    QString StolpecPodskupine;
    // What follows the column's name in "Ni polja " + name when the query lacks it.
    QString NiPoljaKonec;
    // What a column without a value is written as (fields that are neither dates nor scaled).
    QString PraznaVrednost;

    // Which fields make each kind of line (1-based; empty: all) and the mark that ends it.
    QList<int> PoljaVrstice;
    QString KonecVrstice;
    QList<int> PoljaVsotneVrstice;
    QString KonecVsotneVrstice;
    // The head line, written once from the first row before the payers' lines; none when
    // PoljaGlave is empty. Its fields are filled from the row; the lines after it fill only
    // their own fields, so a field of the head keeps its value for them.
    QList<int> PoljaGlave;
    QString KonecGlave;

    // The test of each line before it is written.
    struct Preverjanje {
        // Makes the test for one run of the writer, reporting into the run's error list; the
        // test may keep what it has read from the database for the lines of that run (never
        // longer).
        std::function<TPreveriVrstico(ErrorList &napake)> Preveri;
        QString PisiV;             // the override under "\Nastavitve"; empty: never overridden
        QString StolpecZavezanca = QStringLiteral("DavZa");
        QString StolpecZneska;     // read as a number; empty: 0
        QString StolpecVrste;      // empty: no kind code
        QString StolpecRezidenta;  // empty: no residency
        // For a test that looks for the line's own row (the tax numbers, kind code and
        // residency of the line are its row's, of its payer, taxpayer and code): the columns of
        // the row's payer's and taxpayer's roles (`PF`). A row of the working year whose payer is
        // registered as a payer and whose taxpayer as a taxpayer is itself the row the test
        // would find, so its line passes without the test. Empty: every line is tested.
        QString StolpecVlogeIzplacevalca;
        QString StolpecVlogeZavezanca;
        QString StolpecLeta = QStringLiteral("LL");
    } Preverjanje;

    // The one line of a file whose selection is empty (not counted); empty: an empty file.
    // Given the payer chosen in the criterion (its key, 0 for none).
    std::function<QString(int izplacevalec)> PraznaVrstica;
};

class TDM022Pisec : public QObject {
    Q_OBJECT
public:
    TDM022Pisec(TOpisDatoteke opis, QObject *parent = nullptr);

    const TOpisDatoteke &Opis() const { return m_opis; }

    // The data query of the file (the caller merges the criterion into it) and the kinds query.
    DataSet QVdh{DataSet::Kind::Query, this};
    DataSet QVrstaDoh{DataSet::Kind::Query, this};

    // Writes the lines from the query (opened here when it is closed) to the device, open for
    // writing, and answers the number of lines written; the payer is the one chosen in the
    // criterion (its key; 0 for none). The list is cleared first and then holds what the run
    // found, the closing error included. The query is read once from its first row; when it
    // held more rows than it had fetched it is closed afterwards. A device that refuses a write
    // ends the run with -1, and errorString() says why; errors of the database are raised.
    int Zapisi(DataSet &query, QIODevice &device, ErrorList &napake, int izplacevalec = 0);
    // Why the last run's device refused a write.
    QString errorString() const { return m_errorString; }
    // The lines the last run put on its device: those it answered and the line of an empty
    // selection. 0 when it wrote none (an empty selection, or every line left out by its test):
    // such a file holds nothing to deliver.
    int VrsticVDatoteki() const { return m_vDatoteki; }

    // Writes the file as Zapisi does, into the error list's window, which is shown afterwards,
    // and answers the number of lines written. The file is its owner's alone (0600): it holds
    // names, tax numbers and amounts. An existing file is replaced; a file that cannot be
    // written raises Error and leaves an earlier file of that name as it was.
    int PripraviDatoteko(DataSet &query, const QString &file);
    // The same for the payer chosen in the criterion (the key; 0 for none).
    int PripraviDatoteko(DataSet &query, const QString &file, int izplacevalec);

    // Whether the line of the current row may be written; its findings go to `napake` (within a
    // run, the run's list).
    bool PreveriZapis(ErrorList &napake, const QString &davIz, const QString &davZa, double znesek, const QString &vrsta,
                      const QString &rezident);
    // The file's override under "\Software\KQZ\Morvik2013\Nastavitve"; false when missing.
    bool BeriPisiV() const;

    // The padded text of a field.
    static QString OblikujPolje(const TPolje &polje);

    // Cents (or another scale) of a value, rounded with halves to even on its decimal form.
    static qint64 Pomnozi(double value, int factor);

protected:
    void PostaviPolja(TVrsta &vrsta) const;
    // Clears the totals rows for the next payer.
    void PostaviVsote();
    // Adds the line being made into the totals rows of its kind.
    void PristejVsote();

private:
    struct Tek;
    void pripraviVsote();
    void napolni(const QList<bool> &polja, bool izVrstice);
    void dodajVrstico(bool vsota, const QList<TCelica> &celice, const QList<int> &polja, const QByteArray &konec);

    TOpisDatoteke m_opis;
    TVrsta m_vzorec;
    TVsote m_vsote;
    TVrsta m_vzorecVsote;
    QStringList m_vrste;
    QSet<QString> m_manjkajoci;
    Tek *m_tek = nullptr;   // the run under way
    QString m_errorString;
    int m_vDatoteki = 0;
};

} // namespace kqz
