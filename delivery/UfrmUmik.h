#pragma once
// The withdrawal wizard: the list of requests, the entry of a new one (payer, file type and
// income code), and the delivery of one payer's requests of one type as VIRUMIK.DAT, which is
// previewed and, online, packed and handed to the portal as every delivery file.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kqz {

class DBGrid;
class DBLookupCombo;
class TDMUmik;

class TfrmUmik : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUmik(TDMUmik &dm, QWidget *parent = nullptr);

    // Set by the main window before showing.
    bool Povezava = false;
    // Shows the wizard modally on its list page.
    void Pokazi(bool povezava);

    static const QString Naslovi[3];
    static const QString PomocTema;

    QLabel *lblNaslov = nullptr;
    QLabel *lblNaslov2 = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *tsPregled = nullptr;
    QWidget *tsVnos = nullptr;
    QWidget *tsDostava = nullptr;
    DBGrid *dbgPregled = nullptr;
    DBLookupCombo *DBComboIzplacevalec = nullptr;
    QLineEdit *EditIzpDs = nullptr;
    QComboBox *cbTipVira = nullptr;
    DBLookupCombo *DBComboVirDoh = nullptr;
    DBLookupCombo *dblucbDostava = nullptr;
    QComboBox *cbTipDostava = nullptr;
    QLineEdit *ELokacija = nullptr;
    QPushButton *BPrebrskaj = nullptr;
    QPushButton *BBZbrisi = nullptr;
    QPushButton *BBDostavi = nullptr;
    QPushButton *BBNov = nullptr;
    QPushButton *BBShrani = nullptr;
    QPushButton *BBZapri = nullptr;
    QPushButton *BBDostaviEnd = nullptr;

    void FormShow();
    void BBNovClick();
    void BBShraniClick();
    void BBZapriClick();
    void BBZbrisiClick();
    void BBDostaviClick();
    void BPrebrskajClick();
    void BBDostaviEndClick();
    void IzplacevalecIzbran();
    void cbTipViraChange(QComboBox *box);
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stran(QWidget *page);
    void gumbi(bool zbrisi, bool dostavi, bool nov, bool shrani, bool zapri, bool dostaviEnd);
    void osveziPregled();
    void omogociPoPregledu();
    void ponastaviTip(QComboBox *box);

    TDMUmik &m_dm;
    bool m_pageChange = false;
};

extern TfrmUmik *frmUmik;

} // namespace kqz
