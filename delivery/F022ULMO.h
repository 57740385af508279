#pragma once
// The delivery dialog: tells the user which delivery file is being prepared and where it will
// be written, lets him choose another directory, and after the file was written packs it into
// a zip archive and opens the portal's login page, where the user hands it in himself. The
// program uploads nothing. One export directory serves every kind; it is kept in the registry.

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kqz {

// The delivery files by their kind code (TipDatoteke) 0 to 18: the one numbering of delivery
// files. The kind table of the main window takes its kinds' codes from here.
struct DeliveryKind {
    int code;
    const char *file;        // "VIR.DAT"
    const char *preset;      // the picker's preset name, "Vir.dat"
    const char *memo;        // the memo's component name, "MVir"
    const char *caption;     // the dialog's caption; nullptr for the withdrawal's code
};
const DeliveryKind *DeliveryKindOf(int code);
// The entry of a file name ("VIROBR.DAT"); nullptr for a file without a code.
const DeliveryKind *DeliveryKindOf(const QString &file);

class TFRM022ULMO : public QDialog {
    Q_OBJECT
public:
    explicit TFRM022ULMO(QWidget *parent = nullptr);

    // Set by the caller before each use.
    int TipDatoteke = 0;
    QString Pomoc;
    // The registry value of the export directory.
    QString Vrednost = QStringLiteral("VSIVIRI");
    // The file the user confirmed; empty until then.
    QString Datoteka;

    // Runs the dialog for the current kind; true when the user confirmed a file (Datoteka).
    bool IzberiDatoteko();
    // The default path, or the stored directory with the default path's file name.
    QString BeriIzvozniDir(const QString &value, const QString &defaultPath);
    // Stores the directory part of the path (with its separator).
    void ShraniIzvozniDir(const QString &value, const QString &path);
    // Packs the file into a new archive of the given name and opens the portal's login page.
    void ZapakirajInOdpri(const QString &file, const QString &zip);

    void BPrebrskajClick();
    void BVreduClick();

    // The default path of a kind: the file name in the default directory.
    static QString PrivzetaPot(int code);
    // The portal's home page (the link) and its login page.
    static const QString PortalHome;
    static const QString PortalLogin;
    // The largest archive the portal takes.
    static constexpr qint64 NajvecjiArhiv = 1000000;

    QList<QPlainTextEdit *> Memos;   // MVir, MVirPovp, ... in the order of the codes
    QPlainTextEdit *memo(const QString &name) const;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *LLokacija = nullptr;
    QLineEdit *ELokacija = nullptr;
    QPushButton *BPrebrskaj = nullptr;
    QPushButton *BVredu = nullptr;
    QPushButton *BPreklici = nullptr;
    QAction *APOmoc = nullptr;


protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pokaziMemo(const QString &name);
};

extern TFRM022ULMO *FRM022ULMO;
// Names the window that owns the delivery dialog, which is then built when first used.
void PripraviULMO(QWidget *owner);
// The delivery dialog: the one there is, or one built now (under the window PripraviULMO named).
TFRM022ULMO &OknoULMO();

} // namespace kqz
