#include "U022Preveri.h"

#include "U022Vir.h"
#include "database.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace kqz {

QString BesedaRezidenta(const QString &rezident)
{
    return rezident == QLatin1String("R") ? QStringLiteral("rezident") : QStringLiteral("nerezident");
}

namespace {

// What a line is compared with: the numbers of the texts of the payer's and the taxpayer's tax
// numbers, the kind code and the residency.
struct Kljuc {
    int davIz, davZa, vrsta, rezident;
    bool operator==(const Kljuc &) const = default;
};
size_t qHash(const Kljuc &k, size_t seed = 0) { return qHashMulti(seed, k.davIz, k.davZa, k.vrsta, k.rezident); }

// A key column's value as the engine compares it with another key column: a number. (A key held
// as text or a blob in a damaged file equals no person and no code here.)
std::optional<double> stevilka(const RowCursor &c, int column)
{
    switch (c.type(column)) {
    case RowCursor::Type::Integer:
        return double(c.integer(column));
    case RowCursor::Type::Real:
        return c.real(column);
    default:
        return std::nullopt;
    }
}

// Text as the engine holds it; a number or a blob in a text column never equals the bound text
// of a line, and is left out.
std::optional<QString> besedilo(const RowCursor &c, int column)
{
    if (c.type(column) != RowCursor::Type::Text)
        return std::nullopt;
    return c.utf16(column).toString();
}

// Steps through a query's rows with the engine's own values; the first row is the one the
// query stands on after exec().
template <typename F>
void zaVsako(QSqlQuery &q, F vrstica)
{
    if (!q.next())
        return;
    RowCursor c(RowCursor::statementOf(q));
    do
        vrstica(c);
    while (c.next());
}

// The rows of one income table of the working year, read once a run: for each row its payer's
// and taxpayer's tax numbers (persons registered in those roles), its kind code and its
// residency, with the amount of the first of the rows that share them (the one with the lowest
// key). The texts are kept once each and the rows by their numbers, so that a year of a million
// rows stays small.
class ZapisiIzplacevalca {
public:
    // The rows of the table the test names; the amount from its column and the first row by the
    // key column, none when they are empty.
    ZapisiIzplacevalca(TObstoj obstoj, QString stolpecZneska, QString stolpecKljuca = QString())
        : m_opis(std::move(obstoj)), m_stolpecZneska(std::move(stolpecZneska)), m_stolpecKljuca(std::move(stolpecKljuca))
    {
    }

    // The amount in cents of the first row of the key; none when there is no such row.
    std::optional<qint64> najdi(const QString &davIz, const QString &davZa, const QString &vrsta, const QString &rezident)
    {
        if (!m_prebrano)
            preberi();
        const auto iz = m_besedila.constFind(davIz), za = m_besedila.constFind(davZa), vr = m_besedila.constFind(vrsta),
                   rez = m_besedila.constFind(rezident);
        if (iz == m_besedila.cend() || za == m_besedila.cend() || vr == m_besedila.cend() || rez == m_besedila.cend())
            return std::nullopt;
        const auto it = m_zapisi.constFind(Kljuc{*iz, *za, *vr, *rez});
        if (it == m_zapisi.constEnd())
            return std::nullopt;
        return it->centi;
    }

private:
    // The number of a text; a text is numbered when it is first met.
    int stevilkaBesedila(const QString &s)
    {
        const auto it = m_besedila.constFind(s);
        if (it != m_besedila.cend())
            return *it;
        const int n = int(m_besedila.size());
        m_besedila.insert(s, n);
        return n;
    }

    // Persons of one role: key -> the number of the tax number's text.
    QHash<double, int> osebe(QSqlDatabase db, const char *vloga)
    {
        QHash<double, int> out;
        QSqlQuery q = execSql(db, QStringLiteral("SELECT ID_POsebe, DavSt FROM POsebe WHERE PF = ?"), {QString::fromLatin1(vloga)});
        zaVsako(q, [&](const RowCursor &c) {
            const std::optional<double> id = stevilka(c, 0);
            const std::optional<QString> davSt = besedilo(c, 1);
            if (id && davSt)
                out.insert(*id, stevilkaBesedila(*davSt));
        });
        return out;
    }

    void preberi()
    {
        QSqlDatabase db = openConnection(QStringLiteral("MORVIK"));
        m_prebrano = true;
        const QHash<double, int> izplacevalci = osebe(db, "P");
        const QHash<double, int> zavezanci = osebe(db, "Z");
        const bool sifrant = !m_opis.Sifrant.isEmpty();
        QHash<double, int> sifre;
        if (sifrant) {
            QSqlQuery q = execSql(db, QStringLiteral("SELECT %1, %2 FROM %3")
                                          .arg(quoteIdentifier(m_opis.KljucSifranta), quoteIdentifier(m_opis.StolpecSifre),
                                               quoteIdentifier(m_opis.Sifrant)));
            zaVsako(q, [&](const RowCursor &c) {
                const std::optional<double> id = stevilka(c, 0);
                const std::optional<QString> sifra = besedilo(c, 1);
                if (id && sifra)
                    sifre.insert(*id, stevilkaBesedila(*sifra));
            });
        }
        const int brezSifre = stevilkaBesedila(QString());
        // Only the names of the layouts go into the text; the year is bound. One pass over the
        // table: the rows of every payer of the year at once.
        auto stolpec = [](const QString &name, const char *otherwise) {
            return name.isEmpty() ? QLatin1String(otherwise) : QStringLiteral("T.") + quoteIdentifier(name);
        };
        const QString sql = QStringLiteral("SELECT T.ID_POsebe, T.ID_Zavezanec, %1, %2, %3, %4 FROM %5 T WHERE T.LL = ?")
                                .arg(stolpec(sifrant ? m_opis.KljucSifranta : QString(), "NULL"), stolpec(m_opis.StolpecRezidenta, "''"),
                                     stolpec(m_stolpecZneska, "NULL"), stolpec(m_stolpecKljuca, "NULL"), quoteIdentifier(m_opis.Tabela));
        QSqlQuery q = execSql(db, sql, {DelovnoLeto()});
        zaVsako(q, [&](const RowCursor &c) {
            const std::optional<double> payer = stevilka(c, 0);
            const auto iz = payer ? izplacevalci.constFind(*payer) : izplacevalci.constEnd();
            if (iz == izplacevalci.constEnd())
                return;
            const std::optional<double> taxpayer = stevilka(c, 1);
            const auto za = taxpayer ? zavezanci.constFind(*taxpayer) : zavezanci.constEnd();
            if (za == zavezanci.constEnd())
                return;
            int vrsta = brezSifre;
            if (sifrant) {
                const std::optional<double> kljuc = stevilka(c, 2);
                const auto sifra = kljuc ? sifre.constFind(*kljuc) : sifre.constEnd();
                if (sifra == sifre.constEnd())
                    return;
                vrsta = *sifra;
            }
            const RowCursor::Type tipRezidenta = c.type(3);
            if (tipRezidenta != RowCursor::Type::Null && tipRezidenta != RowCursor::Type::Text)
                return;
            const int rezident = tipRezidenta == RowCursor::Type::Null ? brezSifre : stevilkaBesedila(c.utf16(3).toString());
            // Compared in cents, so that two equal amounts are equal.
            double znesek = 0;
            switch (c.type(4)) {
            case RowCursor::Type::Null:
                break;
            case RowCursor::Type::Real:
                znesek = c.real(4);
                break;
            case RowCursor::Type::Integer:
                znesek = double(c.integer(4));
                break;
            default:
                znesek = c.value(4).toDouble();
            }
            // A row without a readable key comes after every row that has one.
            const double kljucVrstice = stevilka(c, 5).value_or(std::numeric_limits<double>::infinity());
            const Kljuc k{*iz, *za, vrsta, rezident};
            const auto it = m_zapisi.find(k);
            if (it == m_zapisi.end())
                m_zapisi.insert(k, Vrednost{TDM022Pisec::Pomnozi(znesek, 100), kljucVrstice});
            else if (kljucVrstice < it->kljuc)
                *it = Vrednost{TDM022Pisec::Pomnozi(znesek, 100), kljucVrstice};
        });
    }

    struct Vrednost {
        qint64 centi = 0;
        double kljuc = 0;
    };

    TObstoj m_opis;
    QString m_stolpecZneska;
    QString m_stolpecKljuca;
    bool m_prebrano = false;
    QHash<QString, int> m_besedila;
    QHash<Kljuc, Vrednost> m_zapisi;
};

} // namespace

TPreveriVrstico PreverjanjeObstoja(const TObstoj &o, ErrorList &napake)
{
    ErrorList *seznam = &napake;
    const bool sifrant = !o.Sifrant.isEmpty();
    const bool rezident = !o.StolpecRezidenta.isEmpty();
    auto zapisi = std::make_shared<ZapisiIzplacevalca>(o, QString());
    return [o, zapisi, sifrant, rezident, seznam](const QString &davIz, const QString &davZa, double, const QString &vrsta, const QString &rez) {
        if (zapisi->najdi(davIz, davZa, sifrant ? vrsta : QString(), rezident ? rez : QString()))
            return true;
        seznam->DodajNapako(QStringLiteral("Med podatki ") + o.Besedilo + BesedaRezidenta(rez) + QStringLiteral("a z davčno številko ")
                            + davZa + o.Konec);
        return false;
    };
}

TPreveriVrstico PreverjanjePovp(ErrorList &napake)
{
    ErrorList *seznam = &napake;
    TObstoj virDoh;
    virDoh.Tabela = QStringLiteral("VirDoh");
    virDoh.Sifrant = QStringLiteral("VrstaDoh");
    virDoh.KljucSifranta = QStringLiteral("ID_VrstaDoh");
    virDoh.StolpecRezidenta = QStringLiteral("Rezident");
    // The VIR.DAT row compared with is the first of them: the one with the lowest key.
    auto zapisi = std::make_shared<ZapisiIzplacevalca>(virDoh, QStringLiteral("Znesek"), QStringLiteral("ID_VIRDOH"));
    return [zapisi, seznam](const QString &davIz, const QString &davZa, double znesek, const QString &vrsta, const QString &rezident) {
        const std::optional<qint64> vir = zapisi->najdi(davIz, davZa, vrsta, rezident);
        const QString beseda = BesedaRezidenta(rezident);
        if (!vir) {
            seznam->DodajOpozorilo(QStringLiteral("Med podatki VIR.DAT - podatki vseh vrst dohodkov, razen vrste 5200  za ") + beseda
                                   + QStringLiteral("a z davčno številko ") + davZa + QStringLiteral(" ni vnešena vrsta dohodka ") + vrsta
                                   + QLatin1Char('!'));
            return false;
        }
        if (*vir >= TDM022Pisec::Pomnozi(znesek, 100))
            return true;
        seznam->DodajNapako(QStringLiteral("Pri ") + beseda + QStringLiteral("u z davčno številko ") + davZa
                            + QStringLiteral(" je znesek v podatkih VIR.DAT pri vrsti dohodka ") + vrsta
                            + QStringLiteral(" manjši kot pri isti vrsti, ki se povpreči!"));
        return false;
    };
}

} // namespace kqz
