#pragma once
// The kind table: the one place that ties each delivery file of an income kind to its list,
// entry and criterion windows, its delivery query and writer, and its delivery kind code; with
// it the registers' windows, the report forms, and the windows of the delivery, import and
// withdrawal that the main window's commands use. Whoever builds a kind adds its row at
// start-up; a kind without a row has no commands in the menu.

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace kqz {

class DataSet;
class TFRM000Dxxx;
class TFRM000Kxxx;
class TFRM000Sxxx;

// The delivery files in the order of the kind table, with their delivery kind codes.
struct KindFile {
    const char *file;
    int code;
};
const QList<KindFile> &KindFiles();
// The code of a delivery file ("VIR5900.DAT" -> 10); -1 for none.
int KindCode(const QString &file);

struct KindRow {
    QString file;                    // "VIR5900.DAT"
    int code = -1;                   // filled from the file: TipDatoteke, also the import kind
    TFRM000Sxxx *list = nullptr;
    TFRM000Dxxx *entry = nullptr;
    TFRM000Kxxx *criterion = nullptr;
    DataSet *query = nullptr;        // the delivery data module's query (QVdh, QVir41, ...)
    // Writes the delivery file from the opened query (PripraviDatoteko).
    std::function<void(DataSet &query, const QString &file)> writer;

    // The criterion dialog's own operations.
    std::function<void()> PocistiKriterij;
    std::function<void(bool)> SetPrikaziZavezanca;
    std::function<void(bool)> SetPrikaziVrstoKapitala; // VIR5200.DAT, VIR5900.DAT, VIRIFI.DAT
    std::function<void(bool)> SetPrikaziOznakoPN;      // VIRPN2.DAT
    // Rebuilds the condition lines and the description from the working year; the year dialog
    // calls it for VIR.DAT and VIR5200.DAT after a change of year.
    std::function<void()> SestaviKriterij;
    // VIRSKUPKM.DAT: shows the community criterion ("Skupnost" on IdSkupnosti) in place of the
    // tax office's and hides its "<< Vse" button, before a delivery.
    std::function<void()> PrikaziSkupnost;
};

// The registers: "Zavezanci", "Izplacevalci", "Skupnosti".
struct RegisterRow {
    QString name;
    TFRM000Sxxx *list = nullptr;
    TFRM000Dxxx *entry = nullptr;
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
    // A file that is not a delivery file, or a row without its windows and query, raises Error.
    void addKind(KindRow row);
    const KindRow *kind(const QString &file) const;

    void addRegister(RegisterRow row);
    const RegisterRow *registerRow(const QString &name) const;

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
