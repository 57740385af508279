#pragma once
// The kind table: the one place that ties each delivery file of an income kind to its list,
// entry and criterion windows, its delivery query and writer, and its delivery kind code; with
// it the registers' windows, the report forms, and the windows of the delivery, import and
// withdrawal that the main window's commands use. Whoever builds a kind adds its row at
// start-up; a kind without a row has no commands in the menu.
//
// The contract of a kind's row (KindRow):
// - Every row carries its list, entry and criterion windows and the criterion operations
//   PocistiKriterij and SetPrikaziZavezanca. Its delivery query and writer may come later (a kind
//   is entered before its file can be written): the delivery command shows only for a row that
//   has both.
// - Beyond that, each file's row carries what its own commands call (KindNeeds names them):
//     VIR5200.DAT, VIR5900.DAT, VIRIFI.DAT  SetPrikaziVrstoKapitala (delivery)
//     VIRPN2.DAT                            SetPrikaziOznakoPN (delivery)
//     VIRSKUPKM.DAT                         PrikaziSkupnost (delivery; no tax-office row needed)
//     VIR.DAT, VIR5200.DAT                  SestaviKriterij (the year dialog)
//     every other file                      controls.taxOffice (hidden by its delivery)
//     VIRVDC.DAT                            controls.incomeCode (delivery, import)
//     VIRPON.DAT                            controls.payer (its writer's line for an empty selection)
//     VIR.DAT, VIRVDC.DAT                   controls.payer, payerAll, incomeCode (import)
//     VIR.DAT, VIRPOVP.DAT                  controls.taxpayer (per-taxpayer prints)
//     VIR.DAT                               controls.summary (its prints hide it)
//   addKind refuses a row that lacks any of them with an Error naming the file and each missing
//   hook. Hand over every control your dialog has, also where nothing requires it: the writer
//   input takes the payer from controls.payer whenever it is there.
// - The commands never look a control up by name; they use only what the row hands over.
// - Hooks may raise. The commands put the criterion back (OK caption "V redu", taxpayer and,
//   where they were hidden, capital-type or plan criterion shown again) also when the writer,
//   the report or the query failed, and never from a destructor: a hook that raises while
//   restoring is reported through the application-wide handler, and a first error still wins.
// - The writer gets the opened query with the criterion's lines merged in, the chosen file and
//   a WriterInput: the payer chosen in the criterion (the key, 0 when none or when the row has
//   no payer control), the condition lines and the description. It must not rely on anything
//   else of the criterion dialog. The caller closes the query and puts its SQL back afterwards.
//   It answers whether the file holds a line: a file without one is delivered no further.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

namespace kqz {

class DataSet;
class DBLookupCombo;
class TFRM000Dxxx;
class TFRM000Kxxx;
class TFRM000Sxxx;

// The delivery files in the order of the kind table, with what their delivery command does
// beyond the common steps. Their delivery kind codes are the delivery dialog's (DeliveryKindOf).
struct KindFile {
    const char *file;
    bool capitalType = false;      // hides the capital-type criterion (SetPrikaziVrstoKapitala)
    bool pensionPlan = false;      // hides the plan criterion (SetPrikaziOznakoPN)
    bool community = false;        // shows the community criterion instead of hiding the tax office
    bool taxOfficeOffline = false; // offers the tax-office criterion while offline
    bool hidesIncomeCode = false;  // hides the income-code criterion
    bool writesWhenEmpty = false;  // writes its file for an empty selection too
    bool zipWithoutPreview = false; // online: zipped without the preview; offline: the preview only
    bool yearRebuild = false;      // the year dialog rebuilds its criterion (SestaviKriterij)
};
const QList<KindFile> &KindFiles();
// The file's entry; nullptr for a file that is not a delivery file.
const KindFile *KindFileOf(const QString &file);
// The delivery kind code of a kind's file ("VIR5900.DAT" -> 10), as the delivery dialog numbers
// it; -1 for a file that is not a kind of the table or that the dialog does not know.
int KindCode(const QString &file);

// The criterion dialog's controls that the commands show, hide or read.
struct CriterionControls {
    QList<QWidget *> taxOffice;      // lblDavIzp, DBLDavIzp, BBDavIzp: the tax-office row
    QList<QWidget *> incomeCode;     // lblVir, DBLVir, BBVir: the income-code (kind) row
    DBLookupCombo *payer = nullptr;  // DBLIzp: its key is the payer chosen
    QWidget *payerAll = nullptr;     // BBIzp "<< Vsi": the import hides it, so a payer is chosen
    QComboBox *taxpayer = nullptr;   // DBLDavZav: an empty text means all taxpayers
    QWidget *summary = nullptr;      // cbSumarni "Pripravi tudi sumarni izpis"
};

// What a writer may take from its criterion, besides the query into which its lines are merged.
struct WriterInput {
    int payer = 0;                   // the key of the payer chosen; 0 for none
    QStringList conditions;          // the condition lines merged into the query
    QString description;             // "Leto : ..."
};

struct KindRow {
    QString file;                    // "VIR5900.DAT"
    int code = -1;                   // filled from the file: TipDatoteke, also the import kind
    TFRM000Sxxx *list = nullptr;
    TFRM000Dxxx *entry = nullptr;
    TFRM000Kxxx *criterion = nullptr;
    DataSet *query = nullptr;        // the delivery data module's query (QVdh, QVir41, ...)
    bool canDeliver() const { return query && writer; }
    // Writes the delivery file from the opened query (PripraviDatoteko); false when the file
    // holds no line to deliver (every row left out by its test), true when it holds one.
    std::function<bool(DataSet &query, const QString &file, const WriterInput &input)> writer;

    // The criterion dialog's own operations.
    std::function<void()> PocistiKriterij;
    std::function<void(bool)> SetPrikaziZavezanca;
    std::function<void(bool)> SetPrikaziVrstoKapitala; // VIR5200.DAT, VIR5900.DAT, VIRIFI.DAT
    std::function<void(bool)> SetPrikaziOznakoPN;      // VIRPN2.DAT
    // Rebuilds the condition lines and the description from the working year; the year dialog
    // calls it for VIR.DAT and VIR5200.DAT after a change of year.
    std::function<void()> SestaviKriterij;
    // VIRSKUPKM.DAT: shows the community criterion ("Skupnost" on IdSkupnosti) and hides its
    // "<< Vse" button, before a delivery. It stays so until the next command.
    std::function<void()> PrikaziSkupnost;

    CriterionControls controls;

    // A kind whose windows are built on first use: fills list, entry, criterion, the criterion's
    // operations and controls, and may raise. Empty once the row has its windows.
    std::function<void(KindRow &row)> windows;
    bool hasWindows() const { return !windows; }
};

// The hooks and controls that the commands of the file call, by the names of KindRow's members
// ("SetPrikaziOznakoPN", "controls.taxOffice"); empty for a file that is not a delivery file.
QStringList KindNeeds(const QString &file);
// Those of them that the row lacks (a control group with a null pointer counts as missing).
QStringList KindMissing(const KindRow &row);

// The registers: "Zavezanci", "Izplacevalci", "Skupnosti".
struct RegisterRow {
    QString name;
    TFRM000Sxxx *list = nullptr;
    TFRM000Dxxx *entry = nullptr;
    // A register whose windows are built on first use: fills list and entry, and may raise.
    // Empty once the row has its windows.
    std::function<void(RegisterRow &row)> windows;
    bool hasWindows() const { return !windows; }
};

// A report form with its query and its preview.
struct ReportRow {
    QString name;                    // "TRPT022SKar"
    DataSet *query = nullptr;
    std::function<void()> preview;
};

// The delivery dialog and the preview as the delivery commands use them.
struct DeliveryWindows {
    // Sets the dialog's help topic and its kind code TipDatoteke.
    std::function<void(const QString &topic, int code)> prepare;
    // Asks for the file; true when the user confirmed one.
    std::function<bool()> IzberiDatoteko;
    std::function<QString()> chosenFile;
    // The preview of a written file.
    std::function<void(const QString &file)> IzpisiDatoteko;
    // Packs the file into the zip and opens the portal.
    std::function<void(const QString &file, const QString &zip)> ZapakirajInOdpri;

    bool ready() const { return prepare && IzberiDatoteko && chosenFile && IzpisiDatoteko && ZapakirajInOdpri; }
};

class KindTable {
public:
    static KindTable &instance();

    // Adds the row of a delivery file (replacing one it had); the code comes from the file.
    // A file that is not a delivery file, or a row that lacks what the file's commands call
    // (KindMissing), raises Error naming the file and every missing hook; a row whose windows
    // are built on first use is checked when they are.
    void addKind(KindRow row);
    // The row as it stands: its windows may not be built yet (hasWindows).
    const KindRow *kind(const QString &file) const;
    // The row with its windows, built now if they were not. A failure to build them raises
    // Error in Slovene and leaves the row as it was, to be tried again at the next use.
    const KindRow *kindWithWindows(const QString &file);

    // A register's row; one whose windows are built on first use is checked when they are.
    void addRegister(RegisterRow row);
    // The row as it stands: its windows may not be built yet (hasWindows).
    const RegisterRow *registerRow(const QString &name) const;
    // The row with its windows, built now if they were not (as kindWithWindows).
    const RegisterRow *registerWithWindows(const QString &name);

    void addReport(ReportRow row);
    const ReportRow *report(const QString &name) const;

    DeliveryWindows delivery;
    // Runs the import window for a payer and an import kind, owned by `owner`, modally.
    std::function<void(QWidget *owner, int payer, int kind)> importWindow;
    // Runs the withdrawal wizard with the online flag.
    std::function<void(bool povezava)> withdrawal;

    // Forgets everything (tests).
    void clear();

private:
    QHash<QString, KindRow> m_kinds;
    QHash<QString, RegisterRow> m_registers;
    QHash<QString, ReportRow> m_reports;
};

} // namespace kqz
