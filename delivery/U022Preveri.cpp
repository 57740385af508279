#include "U022Preveri.h"

#include "U022Vir.h"
#include "database.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <optional>

namespace kqz {

QString BesedaRezidenta(const QString &rezident)
{
    return rezident == QLatin1String("R") ? QStringLiteral("rezident") : QStringLiteral("nerezident");
}

namespace {

// What a line is compared with: the taxpayer's tax number, the kind code and the residency.
struct Kljuc {
    QString davZa, vrsta, rezident;
    bool operator==(const Kljuc &) const = default;
};
size_t qHash(const Kljuc &k, size_t seed = 0) { return qHashMulti(seed, k.davZa, k.vrsta, k.rezident); }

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

// The rows of one income table of the working year, by payer: for each of the payer's rows the
// taxpayer's tax number, the kind code and the residency, with the largest of the amounts that
// share them. A payer's rows are read in one query when its first line is tested; the taxpayers
// (persons registered as taxpayers) and the codes are read once, when the first payer is, and
// joined to the rows here.
class ZapisiIzplacevalca {
public:
    // The rows of the table the test names; the amount from its column, none when empty.
    ZapisiIzplacevalca(TObstoj obstoj, QString stolpecZneska) : m_opis(std::move(obstoj)), m_stolpecZneska(std::move(stolpecZneska)) {}

    // The amount in cents of the row of the key; none when the payer has no such row.
    std::optional<qint64> najdi(const QString &davIz, const QString &davZa, const QString &vrsta, const QString &rezident)
    {
        if (!m_prebrano || davIz != m_davIz || davIz.isNull() != m_davIz.isNull())
            preberi(davIz);
        const auto it = m_zapisi.constFind(Kljuc{davZa, vrsta, rezident});
        if (it == m_zapisi.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    void preberi(const QString &davIz)
    {
        QSqlDatabase db = openConnection(QStringLiteral("MORVIK"));
        if (!m_prebrano)
            pripravi(db);
        m_zapisi.clear();
        m_davIz = davIz;
        const QString leto = DelovnoLeto();
        const QVariantList vrednosti{davIz, davIz, leto, leto};
        for (const QVariant &v : vrednosti)
            m_poizvedba.addBindValue(v);
        if (!m_poizvedba.exec())
            throw toDatabaseError(m_poizvedba.lastError(), vrednosti, m_poizvedba.lastQuery());
        m_prebrano = true;
        const bool sifrant = !m_opis.Sifrant.isEmpty();
        zaVsako(m_poizvedba, [&](const RowCursor &c) {
            const std::optional<double> zavezanec = stevilka(c, 0);
            const auto za = zavezanec ? m_zavezanci.constFind(*zavezanec) : m_zavezanci.constEnd();
            if (za == m_zavezanci.constEnd())
                return;
            QString vrsta;
            if (sifrant) {
                const std::optional<double> kljuc = stevilka(c, 1);
                const auto sifra = kljuc ? m_sifre.constFind(*kljuc) : m_sifre.constEnd();
                if (sifra == m_sifre.constEnd())
                    return;
                vrsta = *sifra;
            }
            // The residency: a few texts over and over, kept once.
            const RowCursor::Type tipRezidenta = c.type(2);
            if (tipRezidenta != RowCursor::Type::Null && tipRezidenta != RowCursor::Type::Text)
                return;
            const QStringView rez = tipRezidenta == RowCursor::Type::Null ? QStringView() : c.utf16(2);
            auto rezident = std::find(m_rezidenti.cbegin(), m_rezidenti.cend(), rez);
            if (rezident == m_rezidenti.cend())
                rezident = m_rezidenti.insert(m_rezidenti.cend(), rez.toString());
            // Compared in cents, so that two equal amounts are equal.
            double znesek = 0;
            switch (c.type(3)) {
            case RowCursor::Type::Null:
                break;
            case RowCursor::Type::Real:
                znesek = c.real(3);
                break;
            case RowCursor::Type::Integer:
                znesek = double(c.integer(3));
                break;
            default:
                znesek = c.value(3).toDouble();
            }
            const qint64 centi = TDM022Pisec::Pomnozi(znesek, 100);
            const Kljuc k{*za, vrsta, *rezident};
            const auto it = m_zapisi.find(k);
            if (it == m_zapisi.end())
                m_zapisi.insert(k, centi);
            else
                *it = std::max(*it, centi);
        });
    }

    // The query of a payer's rows, prepared once; the taxpayers and the codes.
    void pripravi(QSqlDatabase db)
    {
        QSqlQuery osebe = execSql(db, QStringLiteral("SELECT ID_POsebe, DavSt FROM POsebe WHERE PF = 'Z'"));
        zaVsako(osebe, [&](const RowCursor &c) {
            const std::optional<double> id = stevilka(c, 0);
            std::optional<QString> davSt = besedilo(c, 1);
            if (id && davSt)
                m_zavezanci.insert(*id, *davSt);
        });
        const bool sifrant = !m_opis.Sifrant.isEmpty();
        if (sifrant) {
            QSqlQuery sifre = execSql(db, QStringLiteral("SELECT %1, %2 FROM %3")
                                              .arg(quoteIdentifier(m_opis.KljucSifranta), quoteIdentifier(m_opis.StolpecSifre),
                                                   quoteIdentifier(m_opis.Sifrant)));
            zaVsako(sifre, [&](const RowCursor &c) {
                const std::optional<double> id = stevilka(c, 0);
                std::optional<QString> sifra = besedilo(c, 1);
                if (id && sifra)
                    m_sifre.insert(*id, *sifra);
            });
        }
        // Only the names of the layouts go into the text; every value is bound. The payer is
        // found first through the tax numbers' index (compared once more in the index's
        // collation for that; what is equal in the column's order is equal in the index's),
        // then its rows of the year through their index; left to itself the engine would walk
        // every income row of the year.
        auto stolpec = [](const QString &name, const char *otherwise) {
            return name.isEmpty() ? QLatin1String(otherwise) : QStringLiteral("T.") + quoteIdentifier(name);
        };
        const QString sql =
            QStringLiteral("SELECT T.ID_Zavezanec, %1, %2, %3 FROM POsebe IZP CROSS JOIN %4 T"
                           " WHERE IZP.DavSt = ? AND IZP.DavSt = ? COLLATE SL_CI AND IZP.PF = 'P'"
                           " AND T.ID_POsebe = IZP.ID_POsebe AND T.LL = ? AND T.LL = ? COLLATE SL_CI")
                .arg(stolpec(sifrant ? m_opis.KljucSifranta : QString(), "NULL"), stolpec(m_opis.StolpecRezidenta, "''"), stolpec(m_stolpecZneska, "NULL"),
                     quoteIdentifier(m_opis.Tabela));
        m_poizvedba = QSqlQuery(db);
        m_poizvedba.setForwardOnly(true);
        if (!m_poizvedba.prepare(sql))
            throw toDatabaseError(m_poizvedba.lastError(), {}, sql);
    }

    TObstoj m_opis;
    QString m_stolpecZneska;
    QSqlQuery m_poizvedba;
    QHash<double, QString> m_zavezanci;
    QHash<double, QString> m_sifre;
    QList<QString> m_rezidenti;
    bool m_prebrano = false;
    QString m_davIz;
    QHash<Kljuc, qint64> m_zapisi;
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
    auto zapisi = std::make_shared<ZapisiIzplacevalca>(virDoh, QStringLiteral("Znesek"));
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
