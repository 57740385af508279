#include "UUvozVirDat.h"

#include "U022Pisec.h"
#include "UPoseba.h"
#include "database.h"

#include <QSqlError>

namespace kqz {

namespace {

// The columns of the amounts, by VirAmount.
const std::array<const char *, VirAmountCount> kStolpci{"Znesek", "Stroski", "AkontacijaRS", "Prispevki", "AkontacijaEU"};
// The rule column of each amount, by VirAmount.
const std::array<const char *, VirAmountCount> kPravila{"Z8", "Z9", "Z10a", "Z11", "Z10b"};

qint64 centi(double value) { return TDM022Pisec::Pomnozi(value, 100); }

// Costs, advance tax in Slovenia, tax abroad and contributions together reach the income.
bool presega(const std::array<double, VirAmountCount> &z)
{
    return centi(z[Stroski]) + centi(z[AkontacijaRS]) + centi(z[AkontacijaEU]) + centi(z[Prispevki]) >= centi(z[Znesek]);
}

} // namespace

const QString TUvozVirDat::SifreOpozorila = QStringLiteral(
    "1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1220, 1230, 2210, 2220, 2230, 2240, 4100, 4200, 6100, 6300, 1211, 1212, 6200");

TDM022UVirDoh::TDM022UVirDoh(QObject *owner) : TDM022Uvoz(owner) { setObjectName(QStringLiteral("DM022UVirDoh")); }

qint64 TDM022UVirDoh::rezidentKod(QStringView rezident)
{
    if (rezident.isEmpty())
        return 0;
    if (rezident == QLatin1String("R"))
        return 1;
    const QString text = rezident.toString();
    if (const auto it = m_drugiRezidenti.constFind(text); it != m_drugiRezidenti.cend())
        return it.value();
    const qint64 kod = 2 + m_drugiRezidenti.size();
    m_drugiRezidenti.insert(text, kod);
    return kod;
}

TDM022UVirDoh::Kljuc TDM022UVirDoh::kljuc(double zavezanec, double vrsta, QStringView rezident)
{
    return Kljuc{qint64(zavezanec), qint64(vrsta), rezidentKod(rezident)};
}

void TDM022UVirDoh::Preberi(const QString &leto, double payer, qint64 expected)
{
    m_leto = leto;
    m_datum = leto + QStringLiteral("-12-31");
    m_payer = payer;
    m_vrste.clear();
    m_zapisi.clear();
    m_drugiRezidenti.clear();
    QSqlQuery v = execSql(db(), QStringLiteral("SELECT Sifra, ID_VrstaDoh, Z8, Z9, Z10a, Z11, Z10b FROM VrstaDoh ORDER BY ID_VrstaDoh"));
    while (v.next()) {
        Vrsta vr;
        vr.id = v.value(1).toDouble();
        for (int a = 0; a < VirAmountCount; ++a)
            vr.pravila.letters[a] = v.value(2 + a).toString();
        if (!m_vrste.contains(v.value(0).toString()))
            m_vrste.insert(v.value(0).toString(), vr);
    }
    m_zadnjiId = selectValue(db(), QStringLiteral("SELECT MAX(ID_VIRDOH) FROM VirDoh")).toDouble();
    QSqlQuery z = execSql(db(),
                          QStringLiteral("SELECT ID_VIRDOH, ID_Zavezanec, ID_VrstaDoh, COALESCE(Rezident, ''), Znesek, Stroski, AkontacijaRS, "
                                         "Prispevki, AkontacijaEU FROM VirDoh WHERE LL = ? AND ID_POsebe = ? ORDER BY ID_VIRDOH"),
                          {leto, payer});
    while (z.next()) {
        const Kljuc k = kljuc(z.value(1).toDouble(), z.value(2).toDouble(), z.value(3).toString());
        if (m_zapisi.contains(k))
            continue;
        Zapis zp;
        zp.id = z.value(0).toDouble();
        for (int a = 0; a < VirAmountCount; ++a)
            zp.zneski[a] = z.value(4 + a).toDouble();   // an empty amount counts as 0
        m_zapisi.insert(k, zp);
    }
    if (z.lastError().isValid())
        throw toDatabaseError(z.lastError());
    m_zapisi.reserve(m_zapisi.size() + qsizetype(std::max<qint64>(expected, 0)));
    QStringList set;
    for (const char *c : kStolpci)
        set << QString::fromLatin1(c) + QStringLiteral(" = ?");
    // The constraints are tested before anything is written, so a refused row leaves nothing
    // behind even without the statement's own undo, which costs a copy of every page the row
    // touches in each of the table's indexes. A failure that does need undoing (a full disk)
    // takes the batch's transaction with it.
    m_update = std::make_unique<Stavek>(db(), QStringLiteral("UPDATE OR FAIL VirDoh SET ") + set.join(QStringLiteral(", "))
                                                  + QStringLiteral(", Datum = ? WHERE ID_VIRDOH = ?"));
    QStringList cols;
    for (const char *c : kStolpci)
        cols << QString::fromLatin1(c);
    m_insert = std::make_unique<Stavek>(db(), QStringLiteral("INSERT OR FAIL INTO VirDoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, ")
                                                  + cols.join(QStringLiteral(", "))
                                                  + QStringLiteral(", Datum, UpoVzd, Rezident) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)"));
    PreberiZavezance(expected);
}

const TDM022UVirDoh::Vrsta *TDM022UVirDoh::VrstaDohodka(const QString &sifra) const
{
    const auto it = m_vrste.constFind(sifra);
    return it == m_vrste.cend() ? nullptr : &it.value();
}

TDM022UVirDoh::Zapis *TDM022UVirDoh::Obstaja(double zavezanec, double vrsta, const QString &rezident)
{
    const auto it = m_zapisi.find(kljuc(zavezanec, vrsta, rezident));
    return it == m_zapisi.end() ? nullptr : &it.value();
}

void TDM022UVirDoh::Posodobi(Zapis &zapis, const std::array<double, VirAmountCount> &zneski)
{
    for (int a = 0; a < VirAmountCount; ++a)
        m_update->bind(a, zneski[a]);
    m_update->bind(VirAmountCount, m_datum);
    m_update->bind(VirAmountCount + 1, zapis.id);
    m_update->run([&] {
        QVariantList values;
        for (double z : zneski)
            values << z;
        values << m_datum << zapis.id;
        return values;
    });
    zapis.zneski = zneski;
}

void TDM022UVirDoh::Vstavi(double zavezanec, double vrsta, const QString &rezident, const std::array<double, VirAmountCount> &zneski)
{
    const double id = m_zadnjiId + 1;
    m_insert->bind(0, id);
    m_insert->bind(1, m_leto);
    m_insert->bind(2, m_payer);
    m_insert->bind(3, zavezanec);
    m_insert->bind(4, vrsta);
    for (int a = 0; a < VirAmountCount; ++a)
        m_insert->bind(5 + a, zneski[a]);
    m_insert->bind(10, m_datum);
    if (rezident.isEmpty())
        m_insert->bindNull(11);
    else
        m_insert->bind(11, rezident);
    m_insert->run([&] {
        QVariantList values{id, m_leto, m_payer, zavezanec, vrsta};
        for (double z : zneski)
            values << z;
        values << m_datum << TekstAliNull(rezident);
        return values;
    });
    m_zadnjiId = id;
    Zapis zp;
    zp.id = id;
    zp.zneski = zneski;
    m_zapisi.insert(kljuc(zavezanec, vrsta, rezident), zp);
}

// ---- engine

TUvozVirDat::TUvozVirDat(QObject *owner, TPoseba *poseba)
    : TUvoz(new TDM022UVirDoh(), poseba, owner)
{
    m_dmVir = static_cast<TDM022UVirDoh *>(m_dm);
    m_dmVir->setParent(this);
    const QStringList sifre = SifreOpozorila.split(QStringLiteral(", "));
    m_opozorilo = QSet<QString>(sifre.cbegin(), sifre.cend());
}

void TUvozVirDat::Pripravi()
{
    m_dmVir->Preberi(Leto, IdIzplacevalca, Vrstic);
    m_kontekst.year = Leto;
    m_kontekst.payerTaxNumber = DavStIzp;
    m_kontekst.rules = [this](const QString &code) -> std::optional<IncomeRules> {
        const TDM022UVirDoh::Vrsta *v = m_dmVir->VrstaDohodka(code);
        return v ? std::optional<IncomeRules>(v->pravila) : std::nullopt;
    };
    // The person lookup's check: a refused number also leaves its message in the error list.
    m_kontekst.taxpayerNumberOk = [this](const QString &n) { return m_poseba->PreveriDavStZav(n); };
}

bool TUvozVirDat::Obdelaj(const QString &line)
{
    VirLine v;
    if (PreveriVrsticoVir(line, m_kontekst, Napake, v, NeustrezenIzplacevalec) != LineOutcome::Accepted)
        return false;
    return Zapisi([&] { ZdruziZapis(v); });
}

void TUvozVirDat::ZdruziZapis(const VirLine &v)
{
    const TDM022UVirDoh::Vrsta *vrsta = m_dmVir->VrstaDohodka(v.code);
    if (!vrsta)
        throw Error(QStringLiteral("Nepravilna vrsta dohodka - ") + v.code);
    const double zavezanec = m_dm->ZavezanecAliNov(v.taxNumber, v.name, v.surname);
    std::array<double, VirAmountCount> zneski{};
    for (int a = 0; a < VirAmountCount; ++a)
        zneski[a] = double(v.cents[a]) / 100;
    const bool opozori = m_opozorilo.contains(v.code);
    if (TDM022UVirDoh::Zapis *z = m_dmVir->Obstaja(zavezanec, vrsta->id, v.residency)) {
        std::array<double, VirAmountCount> vsote{};
        for (int a = 0; a < VirAmountCount; ++a)
            vsote[a] = z->zneski[a] + zneski[a];
        m_dmVir->Posodobi(*z, vsote);
        if (opozori && presega(vsote))
            Opozorila << QStringLiteral("Vsota normiranih stroškov, prispevkov, akontacije in tujega davka (obstoječega\r    in "
                                        "uvoženega zapisa skupaj) presega dohodek (obstoječega in uvoženega zapisa skupaj)");
        return;
    }
    m_dmVir->Vstavi(zavezanec, vrsta->id, v.residency, zneski);
    if (opozori && presega(zneski))
        Opozorila << QStringLiteral("Vsota normiranih stroškov, prispevkov, akontacije in tujega davka presega dohodek");
}

} // namespace kqz
