#pragma once
// The import window: reads a VIR.DAT or VIRVDC.DAT file back into the database for one payer.
// It proposes the last file imported of its kind, explains what the import does and where its
// report files go, runs the import on "Uvozi", moves its progress bar and shows a summary.

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kqz {

class TPoseba;

class TFRM022Uvoz : public QDialog {
    Q_OBJECT
public:
    // kind: 0 VIR.DAT, 7 VIRVDC.DAT (the delivery kind codes).
    TFRM022Uvoz(QWidget *owner, int payer, int kind);

    // The registry key of the last files imported.
    static const QString UvozKey;   // "\Software\KQZ\Morvik2013\Direktoriji\Uvoz"

    // Runs the import of the chosen file and answers the summary (its line breaks are CR).
    QString IzvediUvoz();

    int Izplacevalec() const { return m_payer; }
    int Vrsta() const { return m_kind; }
    QString Datoteka() const { return m_datoteka; }

    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *ELokacija = nullptr;
    QPushButton *BPrebrskaj = nullptr;
    QPushButton *BVredu = nullptr;
    QPushButton *BPreklici = nullptr;
    QProgressBar *PB1 = nullptr;
    QAction *APomoc = nullptr;

    void BPrebrskajClick();
    void BVreduClick();
    void ELokacijaChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void NastaviVrsto(int kind);
    QString BeriZadnjoDatoteko() const;
    void ShraniZadnjoDatoteko();

    int m_payer = 0;
    int m_kind = 0;
    QString m_vrednost;          // "Vir" or "VirVdc"
    QString m_datoteka;
    QString m_predloga1, m_predloga2;
    QString m_mapa, m_filter;    // the open dialog's initial folder and filter
    TPoseba *m_poseba = nullptr;
};

} // namespace kqz
