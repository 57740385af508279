#pragma once
// What the imports of VIR.DAT and VIRVDC.DAT share: the run over the lines of one file with its
// progress bar and its three report files, and the data module part that finds the payer's tax
// number and finds or adds the taxpayers.
//
// Rows are written in batches of one transaction each. The report entries of a batch are
// appended and on the disk before the batch is committed, and the batch's transaction records
// the lengths the report files then have; a batch that is undone cuts them back. A program
// stopped at any instant leaves in the files at most the entries of a batch that the database
// lost, and the next import cuts those off before it begins (PopraviPorocila), so the file of
// imported lines names exactly the lines whose rows are in the table, and holds whole lines
// only. A file of imported lines that cannot be written ends the run with the batch undone; the
// errors and warnings files are written inside a guard (a failure leaves them as they were).

#include "UUvozVrstice.h"
#include "errors.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QProgressBar;
struct sqlite3;
struct sqlite3_stmt;

namespace kqz {

class TPoseba;
class Transaction;

// The name of a report file: the input's name with its extension replaced by `suffix`
// ("C:/x/VIR.DAT" and "_uvozeni.dat" give "C:/x/VIR_uvozeni.dat"); a name without extension
// gets the suffix appended.
QString ImePorocila(const QString &input, const QString &suffix);

// What the user reads of a failure of the import: the engine's own English words for a locked
// table and for an empty required field in Slovene, as the program says them elsewhere.
QString BesediloNapake(const Error &error);

// An empty text is stored as NULL, as everywhere in the program.
QVariant TekstAliNull(const QString &text);

// A write prepared once and run again and again with bound values, straight on the engine: an
// import runs it for every line.
class Stavek {
public:
    Stavek(const QSqlDatabase &db, const QString &sql);
    ~Stavek();
    Stavek(const Stavek &) = delete;
    Stavek &operator=(const Stavek &) = delete;
    // Raises DatabaseError with the engine's failure as every other statement does.
    void exec(const QVariantList &values);

    // The same run with the values bound one by one as the engine stores them, without a list
    // of them: numbers as numbers, text as it stands (an empty text is an empty text, not NULL).
    // A value stays bound for the runs that follow until it is bound again, so what every row
    // shares is bound once; a text is bound in place and must stay while it is bound and the
    // statement runs. `values` is asked for the list only when the run fails, for its message.
    void bind(int index, double value);
    void bind(int index, QStringView text);
    void bindNull(int index);
    void run(const std::function<QVariantList()> &values);

private:
    [[noreturn]] void fail(const QVariantList &values);

    QSqlDatabase m_db;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    int m_bindFailure = 0;   // the first refused binding of the run being prepared
};

// Finds the chosen payer's tax number and finds or adds taxpayers. The taxpayers of the register
// are read once when the import starts (the program holds its data directory alone), and every
// taxpayer added is added to what was read.
class TDM022Uvoz : public QObject {
    Q_OBJECT
public:
    explicit TDM022Uvoz(QObject *owner = nullptr);

    QSqlDatabase db() const { return m_db; }
    // The tax number of the person with this key; "0" when there is none.
    QString DavStIzplacevalca(double payer);
    // Reads the taxpayers (every person not marked "P"). `expected` is how many lines may add
    // one, so that what is read has room for them from the start.
    void PreberiZavezance(qint64 expected = 0);
    // The taxpayer by tax number, or, for "00000000", by first name and surname (blanks around
    // them and case ignored); a missing one is added with the seat "-", the mark "Z" and the tax
    // office 0. The first of several is the one with the lowest key.
    double ZavezanecAliNov(const QString &davSt, const QString &ime, const QString &priimek);

private:
    static QString imeKljuc(const QString &ime, const QString &priimek);
    // A tax number of eight digits as its number, the key most taxpayers are found by; -1 for
    // any other text, which is found by its text.
    static qint64 stevilkaDavSt(QStringView davSt);
    double *poDavSt(QStringView davSt);
    void dodajDavSt(QStringView davSt, double id);
    // The taxpayers by name are read when a line first asks for one by name: most files have
    // none. The register holds then every taxpayer added so far as well, in the order of keys.
    void preberiImena();
    QSqlDatabase m_db;
    QHash<qint64, double> m_poStevilki;
    QHash<QString, double> m_poDavSt;
    QHash<QString, double> m_poImenu;
    bool m_imenaPrebrana = false;
    double m_zadnjiId = 0;
    std::unique_ptr<Stavek> m_insertZav;
};

// The run over one file. A kind says how a line is checked and written (Obdelaj).
class TUvoz : public QObject {
    Q_OBJECT
public:
    explicit TUvoz(TDM022Uvoz *dm, TPoseba *poseba, QObject *owner);

    QProgressBar *PB1 = nullptr;
    int IdIzplacevalca = 0;

    // Imports the file for the payer and answers the number of lines imported. Raises Error when
    // the file cannot be read or the file of imported lines cannot be written; what was imported
    // before stays, and Uvozeno() tells how much.
    int UvoziDatoteko(const QString &path, int payer);

    int Uvozeno() const { return m_uvozeno; }
    QString NeustrezenIzplacevalec;   // the payer mismatch, empty when every line named the payer
    bool ImaNapake = false;
    bool ImaOpozorila = false;
    QString DatotekaUvozenih;
    QString DatotekaNapak;
    QString DatotekaOpozoril;

    // Lines in one transaction at most, and the time after which a batch is committed anyway.
    // The time is what bounds a batch as a rule: every commit writes again the pages its rows
    // share with the next batch's and waits for the disk, so the count only caps the memory the
    // batch's report entries take.
    int VelikostPaketa = 50000;
    int CasPaketaMs = 500;

    // The steps of ending a batch. A test's hook is called at each: after the rows are written,
    // after the files' lengths are recorded, before each of the three appends (answering false
    // there makes that write fail as on a full disk), before the commit and after it.
    enum class Korak { VrsticeVBazi, DolzineZapisane, Uvozeni, Opozorila, Napake, PredPotrditvijo, Potrjeno };
    std::function<bool(Korak)> Kontrola;

    // Cuts the report files of an import that was stopped before it ended back to what the
    // database holds, and forgets each file once it is cut. A file that cannot be reached now
    // (missing, its folder away or an empty mount point, no right to write) keeps its record for
    // the next import or start; the answer then tells the user which files wait, in one text
    // (empty when none waits). The start and every import run it; an import replaces the
    // record of a report file of its own that is missing, since its input stands in that folder.
    static QString PopraviPorocila(const QSqlDatabase &db);
    // What the repair before this run could not cut (the answer of PopraviPorocila), for the
    // summary; the run went on, since none of them is a report file of its own.
    QString NepopravljenaPorocila;

protected:
    // The format's name, as the user knows the file ("VIR.DAT").
    virtual QString ImeOblike() const = 0;
    // Before the first line: what the kind reads once. Vrstic is how many lines the file has.
    virtual void Pripravi() = 0;
    // Checks the line and, when it passes, writes it; errors and warnings go to Napake and
    // Opozorila. True when the line was imported.
    virtual bool Obdelaj(const QString &line) = 0;

    // Runs the write of an accepted line: an Error becomes the line's error, unless it took the
    // batch's transaction with it, which ends the run.
    bool Zapisi(const std::function<void()> &write);

    // A kind may hold the new row of a line back and write it later with the rows of the lines
    // after it, in one statement: a statement a row costs far more. Obdelaj then calls Odlozi()
    // and answers true. Every line's entries wait from then on, so that they go into the report
    // files in the order of the lines, until the rows held back are written (Izprazni): at the
    // latest before the batch ends, and whenever the kind needs a row held back to be in the
    // table.
    void Odlozi() { m_odlozi = true; }
    // Writes the rows held back and settles their lines: a row the table refuses makes its line
    // an error, with no warning, as when it is written at once. Raises Error when the batch's
    // transaction is lost.
    void Izprazni();
    // The kind's part of it: writes the rows held back, in the order of their lines, and answers
    // for each the text of its failure (empty when it was written).
    virtual QStringList ZapisiOdlozene() { return {}; }
    // Whether the kind reports warnings into a file of its own.
    virtual bool PiseOpozorila() const { return true; }

    TDM022Uvoz *m_dm;
    TPoseba *m_poseba;
    QString Leto;
    QString DavStIzp;
    qint64 Vrstic = 0;
    QStringList Napake;
    QStringList Opozorila;

private:
    // A report file: its length as the committed rows know it and the entries of the open batch.
    struct Porocilo {
        QString pot;
        qint64 dolzina = 0;
        QByteArray cakajoce;
        // An append was tried since the last commit: the file may hold more than its length.
        bool nepotrjeno = false;
        // The run made the file (empty) when it recorded it.
        bool ustvarjena = false;
    };
    enum { Uvozenih, Opozoril, Napak, Porocil };

    void zacniPorocila();
    void potrdiPaket(std::unique_ptr<Transaction> &batch);
    void koncajPorocila();
    // Takes away a report file the run made when it is still empty.
    static void pospraviUstvarjena(const Porocilo &p);
    void pospraviUstvarjena();
    bool korak(Korak k) const { return !Kontrola || Kontrola(k); }
    void dodajPorocilo(QByteArray &to, const char *what, const QByteArray &raw, const QStringList &messages);
    // A line's entries: the imported line, its warnings and its errors.
    void zapisiVrstico(const QByteArray &raw, bool imported, const QStringList &napake, const QStringList &opozorila);

    // A line whose entries wait for the rows held back.
    struct Vrstica {
        QByteArray raw;
        bool uvozena = false;
        bool odlozena = false;   // its row is held back
        QStringList napake, opozorila;
    };
    QList<Vrstica> m_cakajoce;
    bool m_odlozi = false;

    int m_uvozeno = 0;
    int m_vPaketu = 0;
    int m_uvozenoVPaketu = 0;
    std::array<Porocilo, Porocil> m_porocila;
};

} // namespace kqz
