#pragma once
// The family's criterion dialog with its data module: one in-memory criterion record (payer,
// tax office, taxpayer, code) turned into condition lines that name the income table VIR and
// the payer's persons row IZP, and into a one-line description that begins "Leto : ".

#include "F000Kxxx.h"
#include "U022Vir.h"
#include "records.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kqz {

class DBLookupCombo;

class TDM022KVir : public QObject {
    Q_OBJECT
public:
    TDM022KVir(const KindSheet &sheet, QObject *owner);
    ~TDM022KVir() override;

    DataSet TVsi{DataSet::Kind::Memory, this};
    DataSet QIzplac{DataSet::Kind::Query, this};
    DataSet QZav{DataSet::Kind::Query, this};
    DataSet QDavIzp{DataSet::Kind::Query, this};
    DataSet QVir{DataSet::Kind::Query, this};
    // The communities, for a kind whose criterion has them.
    DataSet QSkup{DataSet::Kind::Query, this};
};

class TFRM022KVir : public TFRM000Kxxx {
    Q_OBJECT
public:
    TFRM022KVir(TDM022KVir &dm, const KindSheet &sheet, QWidget *parent = nullptr);

    DataSet &Zapis() const { return m_dm.TVsi; }

    // Family methods.
    virtual void PocistiKriterij();
    void SetPrikaziZavezanca(bool shown);
    bool PrikaziZavezanca() const { return m_prikaziZavezanca; }
    virtual void SestaviKriterij();

    // The show handler: the lookups read anew, the criterion remembered for cancel.
    virtual void FormShow();

    virtual void BitBtn1Click();
    void BitBtn2Click();

    QLabel *Label1 = nullptr;
    DBLookupCombo *DBLIzp = nullptr;
    QPushButton *BBIzp = nullptr;
    QLabel *lblDavIzp = nullptr;
    DBLookupCombo *DBLDavIzp = nullptr;
    QPushButton *BBDavIzp = nullptr;
    QLabel *LDavZav = nullptr;
    DBLookupCombo *DBLDavZav = nullptr;
    QPushButton *BBDavZav = nullptr;
    QLabel *lblVir = nullptr;
    DBLookupCombo *DBLVir = nullptr;
    QPushButton *BBVir = nullptr;
    QCheckBox *cbSumarni = nullptr;
    QLabel *lblSkupnost = nullptr;
    DBLookupCombo *DBLSkupnost = nullptr;
    QPushButton *BBSkupnost = nullptr;

public slots:
    // Closing the dialog cancels, as "Prekliči" does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // A key of the record as it enters a condition line: an integer, or empty for none.
    QString Kljuc(const QString &field) const;
    // One choice of the criterion: with a value, its condition line, and the caption with the
    // combo's text in the description; without, the description's text for all.
    void DodajPogoj(const QString &value, const QString &line, const QString &caption, const QComboBox *combo, const QString &all);
    // The lookups that the show handler reads anew.
    virtual QList<DataSet *> Poizvedbe() const;

private:
    void empty(const QString &field);

    TDM022KVir &m_dm;
    const KindSheet &m_sheet;
    bool m_prikaziZavezanca = true;
    QVariantList m_remembered;
};

} // namespace kqz
