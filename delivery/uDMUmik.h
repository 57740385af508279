#pragma once
// The withdrawal requests: one row per payer, file type and income code in VirUmik, the list of
// every request, the payers, and the VIRUMIK.DAT writer. VIRUMIK.DAT asks the tax office to
// withdraw data that a payer delivered earlier; it has no header, no totals and one line per
// request of the chosen payer and type in the working year.

#include "DBISAMIdent.h"
#include "U022Pisec.h"
#include "records.h"

#include <QObject>
#include <QStringList>

namespace kqz {

// The file types a request can name, in the order of the type boxes (after an empty entry).
const QStringList &TipiVirov();
// The code list of a type ("VRSTAODIV"); empty for the types that take the code 0.
QString TabelaVrst(const QString &tip);

// The line layout of VIRUMIK.DAT.
TOpisDatoteke OpisVirUmik();

class TDMUmik : public QObject {
    Q_OBJECT
public:
    explicit TDMUmik(QObject *owner = nullptr);
    ~TDMUmik() override;

    DataSet tblUmik{DataSet::Kind::Table, this};
    DataSet queryPregledUmik{DataSet::Kind::Query, this};
    DataSet QIzpl{DataSet::Kind::Query, this};
    // The code list of the type chosen in the entry page.
    DataSet QVrste{DataSet::Kind::Query, this};
    DataSet queryDostavaUmik{DataSet::Kind::Query, this};
    DataSet Unikat{DataSet::Kind::Query, this};
    // The payer chosen on the delivery page (IdIzp).
    DataSet TVsi{DataSet::Kind::Memory, this};
    TDBISAMIdent *Ident = nullptr;
    TDM022Pisec *Pisec = nullptr;

    // Opens the list with its column captions.
    void OdpriPregled();
    // Points the code list at the type's list; false for a type without codes.
    bool NastaviVrste(const QString &tip);
    // True when a request of the working year names this payer, type and code.
    bool Obstaja(double payer, const QString &tip, double code);
    // Deletes the request with this key.
    void Brisi(double id);
    // Selects the working year's requests of the payer and type, in code order; true when any.
    bool PripraviDostavo(double payer, const QString &tip);
};

extern TDMUmik *DMUmik;

} // namespace kqz
