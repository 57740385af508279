#pragma once
// The family's data module: the income table with the rules that run on insert, before and
// after a post, the lookups of the entry window, the grid of the pair's rows and the list query.
// It works as a pair with its entry window, which it drives on every data change.

#include "DBISAMIdent.h"
#include "U022Vir.h"
#include "records.h"

#include <QObject>
#include <QPointer>

namespace kqz {

class TFRM022DVir;

class TDM022Vir : public QObject {
    Q_OBJECT
public:
    TDM022Vir(const KindSheet &sheet, QObject *owner);
    ~TDM022Vir() override;

    const KindSheet &Sheet() const { return m_sheet; }

    DataSet TVdh{DataSet::Kind::Table, this};
    DataSet QIzpl{DataSet::Kind::Query, this};
    DataSet QZav{DataSet::Kind::Query, this};
    DataSet QVirDoh{DataSet::Kind::Query, this};
    DataSet QVirDohNaziv{DataSet::Kind::Query, this};
    DataSet QVsiViri{DataSet::Kind::Query, this};
    DataSet QVdh{DataSet::Kind::Query, this};
    TDBISAMIdent *Ident = nullptr;

    // The entry window of the pair (set when it is created).
    void SetForma(TFRM022DVir *form);
    TFRM022DVir *Forma() const;

    // Opens the table with its field labels (the entry window's creation).
    void OdpriTabelo();
    // Deletes the row with this key of the kind's table.
    virtual void BrisiZamenjanega(double id);

    // The code list's row of the current code: its code ("1101") and name; empty when none.
    QString SifraKode();
    QString NazivKode();
    // The tax number of the payer or taxpayer chosen in the current row; empty when none.
    QString DavStIzp();
    QString DavStZav();

protected:
    virtual void TVdhAfterInsert();
    virtual void TVdhBeforePost();
    virtual void TVdhAfterPost();
    // The field that changed, nullptr when the record as a whole changed.
    virtual void DSTVdhDataChange(Field *field = nullptr);

private:
    const KindSheet &m_sheet;
    QPointer<TFRM022DVir> m_form;
    // False while a data change is being handled.
    bool m_dataChangeArmed = true;
};

} // namespace kqz
