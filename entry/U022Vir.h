#pragma once
// The income-kind family: every income kind is entered through the same data module, record
// checks, entry window, criterion dialog and list window, driven by the kind's sheet. The sheet
// says what differs from kind to kind (table, code list, amounts and the rule columns that
// govern them, the checks of the save, the duplicate rule, the grid, the list, the criterion,
// the texts); what the sheet cannot say, a kind brings as a hook (a derived window overriding
// one of the family's virtual steps, or one of the sheet's functions).

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace kqz {

class TFRM022DVir;

// The working year that the family's windows read; the program points it at its year dialog.
// Always four digits ("2013" until set).
QString DelovnoLeto();
void NastaviDelovnoLeto(std::function<QString()> source);

// A number as it enters the family's SQL texts: its shortest form, an integral one without
// decimals ("12", "0").
QString SqlStevilo(double value);
// A text as it enters the family's SQL texts: between apostrophes, inner apostrophes doubled.
QString SqlNiz(const QString &text);

// One amount of a kind: its column, label, control and the rule column of the code list that
// shows or hides it.
struct KindAmount {
    QString field;          // "Znesek"
    QString label;          // the field's display label (the checks' messages name it); empty: the field name
    QString control;        // "DBEdit2"
    QString caption;        // the caption above the box, "Dohodek"
    QString ruleColumn{};   // "Z8"; empty: always shown
    // The income rule: "X" shown, required and not 0; "T" shown and required. Any other rule
    // column shows its box only for "T".
    bool incomeRule = false;
    int integerDigits = 9;  // 0: no integer-digit check
    int decimals = 2;
    QString displayFormat = QStringLiteral("#,###,###,##0.00");
    QString editFormat = QStringLiteral("#########0.00");
    int maxLength = 12;
    int tag = 0;            // 1: the save refuses 0 (set when the table opens)
    // An amount without rule column: required once a code is chosen, or always when none of the
    // kind's amounts has a rule column.
    bool required = true;
    bool exitClearsErrors = false; // leaving the box clears the error list (always the first box)
};

struct KindColumn {
    QString field;
    QString title;          // grid title or list label ("Naziv;NazIz,NazZa,Sifra;0" declares an order)
    int width = 0;          // grid: pixels; list: display width in characters; 0: as it comes
    bool visible = true;
    QString expression{};   // list: the SELECT expression, empty: "vir." + field
    QString format{};       // display format of a number
};

enum class DuplicateOutcome {
    Replace,  // the question; Yes replaces the older row after the post
    Refuse,   // a message with OK only; the save is refused
    None,     // no duplicate rule
};

enum class TaxpayerNumberRule {
    NonResidentAllowed,  // "00000000" passes the check and clears the taxpayer
    PayerRule,           // the payer's check: "00000000" is refused
};

struct KindSheet {
    // The delivery file and the income table.
    QString file;                                   // "VIR.DAT"
    // The names of the kind's windows and data modules (their objectNames, by which the view
    // settings and the tests know them); the family's classes take them from here.
    QString entryName;                              // "FRM022DVdh"
    QString listName;                               // "FRM022SVdh"
    QString criterionName;                          // "FRM022Kvdh"
    QString dataName;                               // "DM022vdh"
    QString criterionDataName;                      // "DM022Kvdh"
    QString table;                                  // "VirDoh"
    QString keyField;                               // "ID_VIRDOH"
    QString keyLabel = QStringLiteral("Ident");
    QString yearField = QStringLiteral("LL");
    QString yearLabel = QStringLiteral("Leto");
    QString payerField = QStringLiteral("ID_POsebe");
    QString taxpayerField = QStringLiteral("ID_Zavezanec");

    // The code list; an empty codeTable: the kind has none.
    QString codeTable;                              // "VRSTADOH"
    QString codeField;                              // "ID_VrstaDoh" in the income table
    QString codeKeyColumn;                          // "ID_VRSTADOH" in the code list
    QString codeColumn = QStringLiteral("SIFRA");   // read as SIFRA
    QString codeLabel = QStringLiteral("Oznaka vrste dohodka");
    QString codeCaption = QStringLiteral("Oznaka vrste dohodka"); // above the code box
    QString codeNameBox = QStringLiteral("EVirDoh");
    // The code of a saved row can be changed (no rule columns make it read-only).
    bool editableCode = false;
    // Shown when the code's rule row is missing.
    QString missingCodeText;
    // The code box shows these columns of the code list, which it orders by the second.
    QString codeShown = QStringLiteral("SIFRA;NAZIV");
    QString codeOrder = QStringLiteral("SIFRA");
    // The code of the last saved row is preset on the next new row, like the payer.
    bool rememberCode = false;

    QList<KindAmount> amounts;
    bool residence = true;                          // `Rezident`
    QString residenceDefault = QStringLiteral("R"); // on a new row; empty: none
    bool hiddenDate = true;                         // `Datum` with hidden controls, checked in range

    // The save's steps before the record checks; an empty text leaves a step out.
    QString sameNumberText = QStringLiteral(
        "Davčna številka zavezanca za dajanje podatkov in davčnega zavezanca ne sme biti ista!");
    bool residentCheck = true;                      // "00000000" with "R"
    QString foreignTaxField;                        // a non-resident's foreign tax must be 0
    bool code2500Check = false;                     // code 2500 only for "N"
    TaxpayerNumberRule taxpayerRule = TaxpayerNumberRule::PayerRule;
    bool taxpayersWithoutZeros = false;             // the "00000000" taxpayers are not offered

    // The record checks (KontrolaZapisa): findings into the error list, never raising.
    std::function<void(TFRM022DVir &)> KontrolaZapisa;

    // Duplicates: the columns compared besides the year, payer and taxpayer.
    DuplicateOutcome duplicateOutcome = DuplicateOutcome::Replace;
    QStringList duplicateColumns;                   // {"ID_VrstaDoh", "REZIDENT"}
    QString duplicateText = QStringLiteral(
        "Za zavezanca že obstaja ta oznaka vrste dohodka. Ali želite te podatke potrditi!");

    // The grid of the pair's rows: the columns it selects and shows, its order; by payer alone
    // (every taxpayer of the payer) when gridByTaxpayer is false.
    QList<KindColumn> gridColumns;
    QString gridOrder = QStringLiteral("vd.Sifra,vir.Datum");
    bool gridByTaxpayer = true;
    // A grid by payer that is shown only while the taxpayer is chosen too.
    bool gridNeedsTaxpayer = false;
    // A further table of the grid's FROM ("posebe Oseba") and its join condition.
    QString gridFrom;
    QString gridJoin;
    // A further column of the row that the grid's rows share ("OznakaPN"); empty: none. Without
    // a value in the row the grid is closed.
    QString gridGroupField;

    // The list: its columns; the first three carry the sort orders.
    QList<KindColumn> listColumns;
    // The list query's lines, for a kind whose criterion names its tables itself; empty: built
    // from the columns on the aliases Vir, izp, zav and vd.
    QStringList listSql;
    // The list's double click and open rebuild the entry window's grid first.
    bool listForcesGrid = true;
    // The list's delete runs by key on this table; empty: the list base's delete.
    QString deleteTable;
    QString printTitle;

    // The criterion: its in-memory table, the column of its code condition and the code row's
    // label; hasCodeCriterion false: no code row.
    QString criterionTable;                         // "oov.dat"
    QString criterionCodeColumn;                    // "Id_VrstaDoh" (VIR.<column>=key)
    QString criterionCodeLabel = QStringLiteral("Vrsta dohodka");
    bool hasCodeCriterion = true;
    // Without a code row the description still says that every code is taken.
    bool describesAllCodes = false;
    bool summaryBox = false;                        // "Pripravi tudi sumarni izpis"
    // OK while the taxpayer row is hidden and neither payer nor tax office is chosen.
    QString criterionPayerRequired = QStringLiteral("Zavezanec za dajanje podatkov morata biti obvezno izbran!");
    // A community row ("Skupnost" on IdSkupnosti); its condition is the kind's own.
    bool communityCriterion = false;

    // Texts and sizes.
    QString entryCaption, listCaption, criterionCaption;
    QString recordMenu, listRecordMenu;
    QString entryHelp;
    QString listHelp = QStringLiteral("Podatki\\Podatki dohodnine\\Pregled podatkov.htm");
    QSize entrySize{720, 480};
    int hintRow = 7;                                // the hint button beside the taxpayer; 0: none
};

} // namespace kqz
