/*
 * Holds the data sets behind the withdrawal wizard and the rules around them. TipiVirov and
 * ListTipa fix the file types and which of them carry income codes, and OpisVirUmik lays out the
 * VIRUMIK.DAT line for the Pisec writer. The constructor only sets SQL, keys and record hooks, and
 * the sets are opened by the methods below and by the form. A new VirUmik row takes the working
 * year, and before posting it gets a key from Ident when ID_VirUmik is null or 0. Obstaja and
 * PripraviDostavo both filter on that working year.
 */
#include "uDMUmik.h"

#include "D022v6600.h"
#include "D022vPon.h"
#include "D022vodiv.h"
#include "D022vopr.h"
#include "U022Vir.h"
#include "database.h"

namespace kqz {

TDMUmik *DMUmik = nullptr;

// The type boxes list these in this order after their empty entry, so reordering shifts every box
// index.
const QStringList &TipiVirov()
{
    static const QStringList tipi{
        QStringLiteral("VIRODIV"), QStringLiteral("VIROPR"),  QStringLiteral("VIRPON"), QStringLiteral("VIRSUB"),
        QStringLiteral("VIR5900"), QStringLiteral("VIROBR"),  QStringLiteral("VIRVDC"), QStringLiteral("VIRPN2"),
        QStringLiteral("VIR6600"), QStringLiteral("VIRSKUPKM"),
    };
    return tipi;
}

namespace {
// The income kind whose code list a type takes; none for the types that take the code 0.
const KindSheet *ListTipa(const QString &tip)
{
    if (tip == QLatin1String("VIRODIV"))
        return &ListVodiv();
    if (tip == QLatin1String("VIROPR"))
        return &ListVopr();
    if (tip == QLatin1String("VIRPON"))
        return &ListVPon();
    if (tip == QLatin1String("VIR6600"))
        return &ListV6600();
    return nullptr;
}
} // namespace

// An empty result tells BBShraniClick to skip the code check for the type.
QString TabelaVrst(const QString &tip)
{
    const KindSheet *list = ListTipa(tip);
    return list ? list->codeTable : QString();
}

TOpisDatoteke OpisVirUmik()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIRUMIK.DAT");
    // This field has no source column, and its value is fixed.
    TPolje umik = Polje("Umik", 6, 'L', 0, false, "");
    umik.Vrednost = QStringLiteral("UMIK");
    TPolje oznaka = Polje("Oznaka vrste dohodka", 4, 'L', 0, false, "OZNAKA_VRSTE");
    oznaka.PolniDesno = QLatin1Char('0');
    // clang-format off
    o.Polja = {
        Polje("Leto",                          2, 'L', 0, false, "LETO"),
        Polje("Davčna številka izplačevalca",  8, 'L', 0, false, "DAVST"),
        Polje("ZapSt",                         7, 'D', 0, true,  ""),
        umik,
        Polje("Tip vira",                     20, 'L', 0, false, "TIP_VIRA"),
        oznaka,
    };
    // clang-format on
    o.StolpecSkupine = QStringLiteral("ID_POSEBE");
    o.PoljeVrste = 0;
    o.PoljeZapisa = 2;
    o.ZakljucnaNapaka = false;
    return o;
}

TDMUmik::TDMUmik(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMUmik"));
    Ident = new TDBISAMIdent(this);
    Pisec = new TDM022Pisec(OpisVirUmik(), this);

    tblUmik.TableName = QStringLiteral("VirUmik");
    // Stamps each new row with the working year, the LL that Obstaja and the delivery query match.
    tblUmik.OnNewRecord = [](DataSet &t) { t.fieldByName(QStringLiteral("LL")).setValue(DelovnoLeto()); };
    // A key of null or 0 is replaced, so the form's zero forces a fresh key on every save.
    tblUmik.BeforePost = [this](DataSet &t) {
        Field &key = t.fieldByName(QStringLiteral("ID_VirUmik"));
        if (key.isNull() || key.asFloat() == 0)
            Ident->AssignIdent(&t, QStringLiteral("ID_VirUmik"));
    };

    // Unlike the delivery query, the list has no LL filter, so it shows requests of every year.
    queryPregledUmik.SQL = QStringList{
        QStringLiteral("SELECT IZP.DavSt AS DavIz, IZP.P_oseba AS NazIz, VIR.Tip_Vira, VIR.Oznaka_Vrste, VIR.ID_VIRUMIK, VIR.LL, VIR.ID_POsebe"),
        QStringLiteral("FROM VirUmik VIR JOIN POsebe IZP ON IZP.ID_POsebe = VIR.ID_POsebe"),
        QStringLiteral("ORDER BY NazIz, VIR.Tip_Vira, VIR.Oznaka_Vrste"),
    };
    queryPregledUmik.KeyField = QStringLiteral("ID_VIRUMIK");

    QIzpl.SQL = QStringList{QStringLiteral("select posebe.Id_Posebe, posebe.P_oseba, posebe.DavSt"), QStringLiteral("from Posebe"),
                            QStringLiteral("where posebe.pf = 'P'"), QStringLiteral("order by posebe.P_oseba")};
    QIzpl.KeyField = QStringLiteral("Id_Posebe");

    QVrste.KeyField = QStringLiteral("SIFRA");

    TVsi.addFieldDef({QStringLiteral("IdIzp"), FieldType::Float, 0, false});

    // The working year's requests only: a request of another year was delivered in its own.
    queryDostavaUmik.SQL = QStringList{
        QStringLiteral("SELECT SUBSTR(VIR.LL, 3, 2) AS LETO, VIR.ID_POSEBE, VIR.TIP_VIRA, VIR.OZNAKA_VRSTE, IZP.DAVST"),
        QStringLiteral("FROM VIRUMIK VIR, POSEBE IZP"),
        QStringLiteral("WHERE VIR.ID_POSEBE = IZP.ID_POSEBE AND VIR.ID_POSEBE = :IZP AND VIR.TIP_VIRA = :TIP AND VIR.LL = :LL"),
        QStringLiteral("ORDER BY VIR.OZNAKA_VRSTE"),
    };
    // Finds a row of the working year with the same payer, type and code. Obstaja opens and closes
    // it for each check.
    Unikat.SQL = QStringList{QStringLiteral("SELECT ID_VIRUMIK"), QStringLiteral("FROM VIRUMIK"),
                             QStringLiteral("WHERE ID_POSEBE = :IZP AND TIP_VIRA = :TIP AND OZNAKA_VRSTE = :VRSTA AND LL = :LL")};
}

// Clears the global only when it points at this object.
TDMUmik::~TDMUmik()
{
    if (DMUmik == this)
        DMUmik = nullptr;
}

// Hides every field first, then shows and captions the four listed ones. A missing name is
// skipped. ID_VIRUMIK, LL and ID_POsebe stay hidden, but the form still reads them.
void TDMUmik::OdpriPregled()
{
    queryPregledUmik.close();
    queryPregledUmik.open();
    struct Stolpec {
        const char *name;
        const char *label;
        int width;
    };
    static const Stolpec stolpci[] = {
        {"DavIz", "Davčna št. zavezanca", 24},
        {"NazIz", "Zavezanec za dajanje podatkov", 36},
        {"Tip_Vira", "Tip vira", 10},
        {"Oznaka_Vrste", "Oznaka vrste dohodka", 24},
    };
    for (const auto &f : queryPregledUmik.fields())
        f->Visible = false;
    for (const Stolpec &s : stolpci) {
        if (Field *f = queryPregledUmik.findField(QLatin1String(s.name))) {
            f->Visible = true;
            f->DisplayLabel = QString::fromUtf8(s.label);
            f->DisplayWidth = s.width;
        }
    }
}

// Closes QVrste first, so a type without codes leaves the code list closed. For a type with codes,
// the SQL reads that kind's code column as SIFRA from its code table.
bool TDMUmik::NastaviVrste(const QString &tip)
{
    const KindSheet *list = ListTipa(tip);
    QVrste.close();
    if (!list)
        return false;
    // The kind's own code list, its code read as SIFRA.
    QVrste.SQL = QStringList{QStringLiteral("SELECT %1 AS SIFRA, Naziv AS NAZIV").arg(list->codeColumn),
                             QStringLiteral("FROM ") + list->codeTable, QStringLiteral("ORDER BY SIFRA")};
    QVrste.open();
    return true;
}

// The set is closed again before returning, so it never stays open between checks.
bool TDMUmik::Obstaja(double payer, const QString &tip, double code)
{
    Unikat.close();
    Unikat.Params = {{QStringLiteral("IZP"), payer}, {QStringLiteral("TIP"), tip}, {QStringLiteral("VRSTA"), code},
                     {QStringLiteral("LL"), DelovnoLeto()}};
    Unikat.open();
    const bool found = !Unikat.isEmpty();
    Unikat.close();
    return found;
}

// Deletes through a direct statement on tblUmik's connection and not through tblUmik, so the
// caller must reopen the list to see the change.
void TDMUmik::Brisi(double id)
{
    execSql(openConnection(tblUmik.connectionName()), QStringLiteral("delete from virumik where id_virumik = ?"), QVariantList{id});
}

// The query stays open when rows are found, for the writer to read. The caller closes it
// afterwards.
bool TDMUmik::PripraviDostavo(double payer, const QString &tip)
{
    queryDostavaUmik.close();
    queryDostavaUmik.Params = {{QStringLiteral("IZP"), payer}, {QStringLiteral("TIP"), tip}, {QStringLiteral("LL"), DelovnoLeto()}};
    queryDostavaUmik.open();
    return !queryDostavaUmik.isEmpty();
}

} // namespace kqz
