#include "U022Preveri.h"

#include "F022Napake.h"
#include "U022Vir.h"
#include "database.h"

#include <QHash>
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

// The rows of one payer in the working year by taxpayer, kind code and residency, each with the
// largest of its amounts, read in one query when the payer's first line is tested. The query
// takes the payer's tax number twice and the year twice, and answers the taxpayer's tax number,
// the code, the residency and the amount.
class ZapisiIzplacevalca {
public:
    explicit ZapisiIzplacevalca(QString sql) : m_sql(std::move(sql)) {}

    // The amount in cents of the row of the key; none when the payer has no such row.
    std::optional<qint64> najdi(const QString &davIz, const QString &davZa, const QString &vrsta, const QString &rezident)
    {
        if (!m_prebrano || davIz != m_davIz || davIz.isNull() != m_davIz.isNull())
            preberi(davIz);
        const auto it = m_zapisi.constFind(kljuc(davZa, vrsta, rezident));
        if (it == m_zapisi.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    // Each part's length goes first, so that no two keys run together.
    static QString kljuc(const QString &davZa, const QString &vrsta, const QString &rezident)
    {
        return QString::number(davZa.size()) + QLatin1Char(':') + davZa + QString::number(vrsta.size()) + QLatin1Char(':') + vrsta
               + rezident;
    }
    // Only text equals the bound text of a line (a number or a blob in a text column never does).
    static bool jeBesedilo(const QVariant &v) { return !v.isNull() && v.typeId() == QMetaType::QString; }

    void preberi(const QString &davIz)
    {
        m_zapisi.clear();
        m_davIz = davIz;
        m_prebrano = true;
        const QString leto = DelovnoLeto();
        QSqlQuery q = execSql(openConnection(QStringLiteral("MORVIK")), m_sql, {davIz, davIz, leto, leto});
        while (q.next()) {
            const QVariant davZa = q.value(0), vrsta = q.value(1), rezident = q.value(2), znesek = q.value(3);
            if (!jeBesedilo(davZa) || !jeBesedilo(vrsta) || !jeBesedilo(rezident))
                continue;
            // Compared in cents, so that two equal amounts are equal.
            const qint64 centi = znesek.isNull() ? 0 : TDM022Pisec::Pomnozi(znesek.toDouble(), 100);
            const QString k = kljuc(davZa.toString(), vrsta.toString(), rezident.toString());
            const auto it = m_zapisi.find(k);
            if (it == m_zapisi.end())
                m_zapisi.insert(k, centi);
            else
                *it = std::max(*it, centi);
        }
    }

    QString m_sql;
    bool m_prebrano = false;
    QString m_davIz;
    QHash<QString, qint64> m_zapisi;
};

// The payer is found first through the tax numbers' index (compared once more in the index's
// collation for that; what is equal in the column's order is equal in the index's), then its
// income rows of the year through the keys, and last the code list's row of each (as `C`, when
// there is one); left to itself the engine would walk every income row of the year.
QString izplacevalecNajprej(const QString &stolpci, const QString &tabela, const QString &sifrant, const QString &kljucSifranta)
{
    QString sql = QStringLiteral("SELECT %1 FROM POsebe IZP CROSS JOIN %2 T CROSS JOIN POsebe ZAV").arg(stolpci, quoteIdentifier(tabela));
    if (!sifrant.isEmpty())
        sql += QStringLiteral(" CROSS JOIN %1 C").arg(quoteIdentifier(sifrant));
    sql += QStringLiteral(" WHERE IZP.DavSt = ? AND IZP.DavSt = ? COLLATE SL_CI AND IZP.PF = 'P'"
                          " AND T.ID_POsebe = IZP.ID_POsebe AND T.LL = ? AND T.LL = ? COLLATE SL_CI"
                          " AND ZAV.ID_POsebe = T.ID_Zavezanec AND ZAV.PF = 'Z'");
    if (!sifrant.isEmpty())
        sql += QStringLiteral(" AND C.%1 = T.%1").arg(quoteIdentifier(kljucSifranta));
    return sql;
}

} // namespace

TPreveriVrstico PreverjanjeObstoja(const TObstoj &o)
{
    // Only the names of the layouts go into the text; every value is bound.
    const bool sifrant = !o.Sifrant.isEmpty();
    const bool rezident = !o.StolpecRezidenta.isEmpty();
    const QString stolpci = QStringLiteral("ZAV.DavSt, %1, %2, NULL")
                                .arg(sifrant ? QStringLiteral("C.") + quoteIdentifier(o.StolpecSifre) : QStringLiteral("''"),
                                     rezident ? QStringLiteral("COALESCE(T.%1, '')").arg(quoteIdentifier(o.StolpecRezidenta)) : QStringLiteral("''"));
    auto zapisi = std::make_shared<ZapisiIzplacevalca>(izplacevalecNajprej(stolpci, o.Tabela, sifrant ? o.Sifrant : QString(), o.KljucSifranta));
    return [o, zapisi, sifrant, rezident](const QString &davIz, const QString &davZa, double, const QString &vrsta, const QString &rez) {
        if (zapisi->najdi(davIz, davZa, sifrant ? vrsta : QString(), rezident ? rez : QString()))
            return true;
        FRM022Napake->DodajNapako(QStringLiteral("Med podatki ") + o.Besedilo + BesedaRezidenta(rez) + QStringLiteral("a z davčno številko ")
                                  + davZa + o.Konec);
        return false;
    };
}

bool PreveriObstoj(const TObstoj &o, const QString &davIz, const QString &davZa, const QString &vrsta, const QString &rezident)
{
    return PreverjanjeObstoja(o)(davIz, davZa, 0.0, vrsta, rezident);
}

TPreveriVrstico PreverjanjePovp()
{
    auto zapisi = std::make_shared<ZapisiIzplacevalca>(izplacevalecNajprej(QStringLiteral("ZAV.DavSt, C.Sifra, COALESCE(T.Rezident, ''), T.Znesek"),
                                                                           QStringLiteral("VirDoh"), QStringLiteral("VrstaDoh"),
                                                                           QStringLiteral("ID_VrstaDoh")));
    return [zapisi](const QString &davIz, const QString &davZa, double znesek, const QString &vrsta, const QString &rezident) {
        const std::optional<qint64> vir = zapisi->najdi(davIz, davZa, vrsta, rezident);
        const QString beseda = BesedaRezidenta(rezident);
        if (!vir) {
            FRM022Napake->DodajOpozorilo(QStringLiteral("Med podatki VIR.DAT - podatki vseh vrst dohodkov, razen vrste 5200  za ") + beseda
                                         + QStringLiteral("a z davčno številko ") + davZa + QStringLiteral(" ni vnešena vrsta dohodka ") + vrsta
                                         + QLatin1Char('!'));
            return false;
        }
        if (*vir >= TDM022Pisec::Pomnozi(znesek, 100))
            return true;
        FRM022Napake->DodajNapako(QStringLiteral("Pri ") + beseda + QStringLiteral("u z davčno številko ") + davZa
                                  + QStringLiteral(" je znesek v podatkih VIR.DAT pri vrsti dohodka ") + vrsta
                                  + QStringLiteral(" manjši kot pri isti vrsti, ki se povpreči!"));
        return false;
    };
}

bool PreveriPovp(const QString &davIz, const QString &davZa, double znesek, const QString &vrsta, const QString &rezident)
{
    return PreverjanjePovp()(davIz, davZa, znesek, vrsta, rezident);
}

} // namespace kqz
