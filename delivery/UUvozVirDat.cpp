#include "UUvozVirDat.h"

#include "U022Pisec.h"
#include "UPoseba.h"
#include "database.h"

#include <QScopeGuard>
#include <QSqlError>
#include <algorithm>
#include <sqlite3.h>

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
    m_cakajoce.clear();
    m_vecVrstic.clear();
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
    m_zapisanId = m_zadnjiId;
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
    m_insertSql = QStringLiteral("INSERT OR FAIL INTO VirDoh (ID_VIRDOH, LL, ID_POsebe, ID_Zavezanec, ID_VrstaDoh, ") + cols.join(QStringLiteral(", "))
                  + QStringLiteral(", Datum, UpoVzd, Rezident) VALUES ");
    m_insert = std::make_unique<Stavek>(db(), m_insertSql + QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)"));
    // What every row shares is bound once; the members stay while the statements do.
    m_update->bind(VirAmountCount, m_datum);
    m_insert->bind(1, m_leto);
    m_insert->bind(2, m_payer);
    m_insert->bind(10, m_datum);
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

namespace {

// The rows written together: a full statement, and what is left over in smaller ones.
constexpr int kVrsticSkupaj = 64;
constexpr int kVrednostiVrstice = 12;

} // namespace

bool TDM022UVirDoh::Polno() const { return m_cakajoce.size() >= kVrsticSkupaj; }

void TDM022UVirDoh::Vstavi(double zavezanec, double vrsta, const QString &rezident, const std::array<double, VirAmountCount> &zneski)
{
    const double id = m_zadnjiId + 1;
    const Kljuc k = kljuc(zavezanec, vrsta, rezident);
    m_cakajoce.append(Cakajoca{k, id, zavezanec, vrsta, zneski, rezident});
    m_zadnjiId = id;
    Zapis zp;
    zp.id = id;
    zp.zneski = zneski;
    m_zapisi.insert(k, zp);
}

void TDM022UVirDoh::vezi(Stavek &s, int first, const Cakajoca &c)
{
    // The year, the payer and the date are bound once, with the statement.
    s.bind(first, c.id);
    s.bind(first + 3, c.zavezanec);
    s.bind(first + 4, c.vrsta);
    for (int a = 0; a < VirAmountCount; ++a)
        s.bind(first + 5 + a, c.zneski[a]);
    if (c.rezident.isEmpty())
        s.bindNull(first + 11);
    else
        s.bind(first + 11, c.rezident);
}

Stavek &TDM022UVirDoh::vecVrstic(int count)
{
    std::unique_ptr<Stavek> &s = m_vecVrstic[count];
    if (!s) {
        QStringList rows;
        for (int r = 0; r < count; ++r)
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)");
        s = std::make_unique<Stavek>(db(), m_insertSql + rows.join(QStringLiteral(", ")));
        // What every row shares is bound once; the members stay while the statements do.
        for (int r = 0; r < count; ++r) {
            s->bind(r * kVrednostiVrstice + 1, m_leto);
            s->bind(r * kVrednostiVrstice + 2, m_payer);
            s->bind(r * kVrednostiVrstice + 10, m_datum);
        }
    }
    return *s;
}

QStringList TDM022UVirDoh::ZapisiCakajoce()
{
    const qsizetype n = m_cakajoce.size();
    QStringList failures(n);
    // However it ends, nothing is held back any more: a lost transaction ends the run.
    auto done = qScopeGuard([this] { m_cakajoce.clear(); });
    sqlite3 *handle = sqliteHandle(db());
    // One row in a statement of its own, as every row was once written: a row the table refuses
    // is left out and the rows after it take the keys one lower. A failure that took the batch's
    // transaction with it ends the run.
    const auto alone = [&](qsizetype at) {
        const Cakajoca &c = m_cakajoce.at(at);
        vezi(*m_insert, 0, c);
        try {
            m_insert->run([&] {
                QVariantList values{c.id, m_leto, m_payer, c.zavezanec, c.vrsta};
                for (double z : c.zneski)
                    values << z;
                values << m_datum << TekstAliNull(c.rezident);
                return values;
            });
            m_zapisanId = c.id;
        } catch (const Error &e) {
            if (sqlite3_get_autocommit(handle))
                throw;
            failures[at] = BesediloNapake(e);
            m_zapisi.remove(c.kljuc);
            for (qsizetype q = n - 1; q > at; --q) {
                m_cakajoce[q].id = m_cakajoce.at(q - 1).id;
                if (const auto it = m_zapisi.find(m_cakajoce.at(q).kljuc); it != m_zapisi.end())
                    it->id = m_cakajoce.at(q).id;
            }
        }
    };
    qsizetype i = 0;
    while (i < n) {
        const qsizetype left = n - i;
        const int count = left >= kVrsticSkupaj ? kVrsticSkupaj : left >= 16 ? 16 : left >= 4 ? 4 : 1;
        if (count == 1) {
            alone(i++);
            continue;
        }
        Stavek &s = vecVrstic(count);
        for (int r = 0; r < count; ++r)
            vezi(s, r * kVrednostiVrstice, m_cakajoce.at(i + r));
        try {
            s.run([] { return QVariantList(); });
            m_zapisanId = m_cakajoce.at(i + count - 1).id;
            i += count;
        } catch (const Error &) {
            if (sqlite3_get_autocommit(handle))
                throw;
            // A row was refused: the rows before it are in the table (their keys tell how many),
            // and it goes alone, for its own message.
            const qint64 written = std::clamp<qint64>(
                selectValue(db(), QStringLiteral("SELECT COUNT(*) FROM VirDoh WHERE ID_VIRDOH BETWEEN ? AND ?"),
                            {m_cakajoce.at(i).id, m_cakajoce.at(i + count - 1).id})
                    .toLongLong(),
                0, count - 1);
            if (written > 0)
                m_zapisanId = m_cakajoce.at(i + written - 1).id;
            i += written;
            alone(i++);
        }
    }
    m_zadnjiId = m_zapisanId;
    return failures;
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

QStringList TUvozVirDat::ZapisiOdlozene() { return m_dmVir->ZapisiCakajoce(); }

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
    TDM022UVirDoh::Zapis *z = m_dmVir->Obstaja(zavezanec, vrsta->id, v.residency);
    if (z && m_dmVir->Cakajoc(*z)) {
        // The row is still held back: it is written first (or refused, when there is none).
        Izprazni();
        z = m_dmVir->Obstaja(zavezanec, vrsta->id, v.residency);
    }
    if (z) {
        std::array<double, VirAmountCount> vsote{};
        for (int a = 0; a < VirAmountCount; ++a)
            vsote[a] = z->zneski[a] + zneski[a];
        m_dmVir->Posodobi(*z, vsote);
        if (opozori && presega(vsote))
            Opozorila << QStringLiteral("Vsota normiranih stroškov, prispevkov, akontacije in tujega davka (obstoječega\r    in "
                                        "uvoženega zapisa skupaj) presega dohodek (obstoječega in uvoženega zapisa skupaj)");
        return;
    }
    if (m_dmVir->Polno())
        Izprazni();
    m_dmVir->Vstavi(zavezanec, vrsta->id, v.residency, zneski);
    Odlozi();
    if (opozori && presega(zneski))
        Opozorila << QStringLiteral("Vsota normiranih stroškov, prispevkov, akontacije in tujega davka presega dohodek");
}

} // namespace kqz
