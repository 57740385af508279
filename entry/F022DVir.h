#pragma once
// The family's entry window: one income row with its payer and taxpayer (from a lookup or by a
// typed tax number), its code, whose rule letters show and require the amount boxes, its
// amounts, and the grid of the pair's rows; the save runs the kind's checks, asks before it
// replaces a duplicate, and posts through the detail base.

#include "F000Dxxx.h"
#include "F000Sxxx.h"
#include "U022Vir.h"

#include <QHash>
#include <QLineEdit>

class QLabel;
class QPushButton;

namespace kqz {

class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBRadioGroup;
class DataSet;
class TDM022Vir;
class TFRM022KVir;
class TKQZNamig;
class TPoseba;

// The entry windows' captions and bound edits, by their design names.
namespace vnos {
QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr);
DBEdit *edit(QWidget *parent, const char *name, DataSet *table, const QString &field, int maxLength = 0);
} // namespace vnos

// A plain edit that reports when it is left for another control of its window.
class ExitEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void exited();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool m_inExit = false;
};

class TFRM022DVir : public TFRM000Dxxx {
    Q_OBJECT
public:
    TFRM022DVir(TDM022Vir &dm, QWidget *parent = nullptr);
    ~TFRM022DVir() override;

    const KindSheet &Sheet() const { return m_sheet; }
    TDM022Vir &DM() const { return m_dm; }
    // The kind's criterion dialog, for the open command.
    void SetKriterijVrste(TFRM022KVir *criterion) { m_criterion = criterion; }

    // The three values the data module shares: the payer and taxpayer of the last posted row
    // (0: none), and the key of the row that the save replaces (0: none).
    double IzpZapomnjen = 0;
    double ZavZapomnjen = 0;
    double ZamenjajId = 0;
    // The code of the last posted row, for a kind that presets it (0: none).
    double KodaZapomnjena = 0;

    // Opens the window's table the first time it is needed (the window's first showing, or
    // code that reads its rows before that) and gives its fields the kind's settings.
    void OdpriPodatke();

    // Family methods.
    void OdpriPoizvedbe();
    virtual void NastaviPoljaVrste(const QString &codeKey);
    void OsveziDavSt();
    virtual void OsveziSeznamViri(bool force);
    virtual double PoisciDvojnik();

    void AShraniExecute() override;
    void AOdpriExecute() override;

    void EditIzpDsExit();
    void EditZavDSExit();
    void BBNovIzpClick();
    virtual void BBNovZavClick();
    void DBEdit2Exit();
    void DTPDatumChange();
    void DBEDatumExit();

    // The row's values as the checks read them.
    Field &Polje(const QString &name) const;
    double Znesek(const QString &field) const;
    QString Rezident() const;

    // Controls by their design names.
    QLabel *LIzp = nullptr;
    ExitEdit *EditIzpDs = nullptr;
    DBLookupCombo *DBComboIzplacevalec = nullptr;
    QPushButton *BBNovIzp = nullptr;
    QLabel *LZav = nullptr;
    ExitEdit *EditZavDS = nullptr;
    DBLookupCombo *DBComboZavezanec = nullptr;
    QPushButton *BBNovZav = nullptr;
    TKQZNamig *KQZNamig1 = nullptr;
    // The income panel and, in it, the row of amount boxes (a grid of captions over boxes);
    // a kind with entry fields of its own adds them here.
    QWidget *PVir = nullptr;
    QWidget *PZneski = nullptr;
    QLabel *LVirDoh = nullptr;
    DBLookupCombo *DBComboVirDoh = nullptr;
    QLineEdit *EVirDoh = nullptr;
    DBRadioGroup *DBRGRezidentstvo = nullptr;
    QHash<QString, DBEdit *> Zneski;       // the amount boxes by their field
    QHash<QString, QLabel *> NapisiZneskov; // their captions
    QLabel *LDatum = nullptr;
    DBEdit *DBEDatum = nullptr;
    DBDateEdit *DTPDatum = nullptr;
    TKQZNamig *KQZNamig2 = nullptr;
    QLabel *Label2 = nullptr;
    DBGrid *DBGrid1 = nullptr;

    TPoseba *Poseba = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;
    // The kind's settings of the table's fields (labels, formats, required), once, right after
    // the table was first opened.
    virtual void PodatkiOdprti() {}
    // The steps of the save before the record checks (the kind's own steps may be added by a
    // derived window); findings go into the error list.
    virtual void PreveriPredKontrolo();
    // The kind's steps of the save after the record checks.
    virtual void PreveriPoKontroli() {}
    // After the checks passed: the kind's duplicate rule; false stops the save silently.
    virtual bool ObravnavajDvojnik();
    // Puts the person with this key into the row (the list read anew, so a new one is listed).
    void setPerson(DataSet &list, DBLookupCombo *combo, const QString &field, double id);

private:
    void buildControls();
    void clearPerson(const QString &field);
    void typedNumberLeft(bool payer);
    bool inserting() const;
    bool editing() const;

    TDM022Vir &m_dm;
    const KindSheet &m_sheet;
    TFRM022KVir *m_criterion = nullptr;
    bool m_podatkiOdprti = false;
    double m_gridIzp = 0;
    double m_gridZav = 0;
    QVariant m_gridGroup;
    QString m_gridLeto;
};

} // namespace kqz
