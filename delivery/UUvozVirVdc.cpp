/*
 * Imports dependent family members for one payer and year. Preberi must run first: it caches the
 * member kinds, the highest row ID and every stored month span keyed by taxpayer and member, and
 * it prepares the insert. Pripravi calls Preberi and builds the line context. Obdelaj checks each
 * line with PreveriVrsticoVdc, and VpisiZapis resolves the kind and taxpayer, refuses overlapping
 * spans and inserts. Each insert adds its span to the cache, so later lines of the same file are
 * checked against earlier ones.
 */
#include "UUvozVirVdc.h"

#include "KQZStr.h"
#include "UPoseba.h"
#include "database.h"

#include <QSqlError>

namespace kqz {

namespace {

// A stored month in two digits, as the line's are compared; what is no month stays as it is.
QString dveMesti(const QString &month)
{
    const QString t = month.trimmed();
    // Pads one or two digits only, so " 3" and "3" both become "03" and compare as text in month
    // order.
    if (IsAllDigits(t) && t.size() <= 2)
        return QStringLiteral("%1").arg(t.toInt(), 2, 10, QLatin1Char('0'));
    return t;
}

} // namespace

TDM022UVirVDC::TDM022UVirVDC(QObject *owner) : TDM022Uvoz(owner) { setObjectName(QStringLiteral("DM022UVirVDC")); }

// The taxpayer's key is cut to a whole number, so taxpayer 12345.0 with member 678 gives
// "12345|678".
QString TDM022UVirVDC::kljuc(double zavezanec, qint64 clan) { return QStringLiteral("%1|%2").arg(qint64(zavezanec)).arg(clan); }

void TDM022UVirVDC::Preberi(const QString &leto, double payer)
{
    m_leto = leto;
    m_payer = payer;
    m_vrste.clear();
    m_obdobja.clear();
    QSqlQuery v = execSql(db(), QStringLiteral("SELECT Sifra, ID_VrstaVdc FROM VrstaVdc ORDER BY ID_VrstaVdc"));
    // Rows come in ascending ID order, so the lowest ID of a repeated code is kept.
    while (v.next())
        if (!m_vrste.contains(v.value(0).toString()))
            m_vrste.insert(v.value(0).toString(), v.value(1).toDouble());
    // New IDs count up from this maximum in memory. An empty table gives null, which reads as 0,
    // so the first ID is 1.
    m_zadnjiId = selectValue(db(), QStringLiteral("SELECT MAX(ID_VirVdc) FROM VirVdc")).toDouble();
    QSqlQuery z = execSql(db(), QStringLiteral("SELECT ID_Zavezanec, ID_Clana, Od_MM, Do_MM FROM VirVdc WHERE LL = ? AND ID_POsebe = ?"),
                          {leto, payer});
    while (z.next())
        m_obdobja[kljuc(z.value(0).toDouble(), qint64(z.value(1).toDouble()))].append(
            {dveMesti(z.value(2).toString()), dveMesti(z.value(3).toString())});
    // A failing query also ends the loop, so its error is checked only after the loop.
    if (z.lastError().isValid())
        throw toDatabaseError(z.lastError());
    m_insert = std::make_unique<Stavek>(db(), QStringLiteral("INSERT INTO VirVdc (ID_VirVdc, LL, ID_POsebe, ID_Zavezanec, ID_Clana, Ime_Clana, "
                                                             "Priimek_Clana, Od_MM, Do_MM, ID_VrstaVdc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    PreberiZavezance();
}

double TDM022UVirVDC::VrstaClana(const QString &sifra) const { return m_vrste.value(sifra, 0); }

// Months are two-digit strings, so plain text comparison works. A stored 03–06 overlaps a line's
// 05–08 because 06 falls inside it, but not a line's 07–09.
bool TDM022UVirVDC::Prekriva(double zavezanec, qint64 clan, const QString &od, const QString &doMeseca) const
{
    // The stored span overlaps when it begins within the line's, ends within it, or covers it.
    for (const auto &[sOd, sDo] : m_obdobja.value(kljuc(zavezanec, clan)))
        if ((sOd >= od && sOd <= doMeseca) || (sDo >= od && sDo <= doMeseca) || (sOd <= od && sDo >= doMeseca))
            return true;
    return false;
}

void TDM022UVirVDC::Vstavi(double zavezanec, qint64 clan, const QString &ime, const QString &priimek, const QString &od,
                           const QString &doMeseca, double vrsta)
{
    const double id = m_zadnjiId + 1;
    m_insert->exec({id, m_leto, m_payer, zavezanec, double(clan), TekstAliNull(ime), TekstAliNull(priimek), od, doMeseca, vrsta});
    // The ID and span are recorded only after exec returns, so a throwing insert leaves the cache
    // unchanged.
    m_zadnjiId = id;
    m_obdobja[kljuc(zavezanec, clan)].append({od, doMeseca});
}

// ---- engine

TUvozVirVdc::TUvozVirVdc(QObject *owner, TPoseba *poseba) : TUvoz(new TDM022UVirVDC(), poseba, owner)
{
    // The cast holds because the base was given a TDM022UVirVDC above.
    m_dmVdc = static_cast<TDM022UVirVDC *>(m_dm);
    m_dmVdc->setParent(this);
}

void TUvozVirVdc::Pripravi()
{
    // Loads the cache and the prepared insert that VpisiZapis needs.
    m_dmVdc->Preberi(Leto, IdIzplacevalca);
    m_kontekst.year = Leto;
    m_kontekst.payerTaxNumber = DavStIzp;
    // The person lookup's checks: a refused number also leaves its message in the error list.
    m_kontekst.taxpayerNumberOk = [this](const QString &n) { return m_poseba->PreveriDavStZav(n); };
    m_kontekst.memberNumberOk = [this](const QString &n) { return m_poseba->PreveriDavStIzp(n); };
    // A kind key of 0 is the lookup's value for a code that is not in the list.
    m_kontekst.kindExists = [this](const QString &code) { return m_dmVdc->VrstaClana(code) != 0; };
}

bool TUvozVirVdc::Obdelaj(const QString &line)
{
    VdcLine v;
    if (PreveriVrsticoVdc(line, m_kontekst, Napake, v, NeustrezenIzplacevalec) != LineOutcome::Accepted)
        return false;
    return Zapisi([&] { VpisiZapis(v); });
}

void TUvozVirVdc::VpisiZapis(const VdcLine &v)
{
    const double vrsta = m_dmVdc->VrstaClana(v.kind);
    // Repeats the context check, so a kind missing from the list throws instead of being stored as
    // 0.
    if (vrsta == 0)
        throw Error(QStringLiteral("Nepravilna vrsta vzdrževanega družinskega člana: ") + v.kind);
    const double zavezanec = m_dm->ZavezanecAliNov(v.taxNumber, v.name, v.surname);
    const qint64 clan = v.memberTaxNumber.toLongLong();
    // A member number that converts to 0 skips the overlap check and is always inserted.
    if (clan > 0 && m_dmVdc->Prekriva(zavezanec, clan, v.fromMonth, v.toMonth))
        throw Error(QStringLiteral("Zavezanec ") + v.taxNumber + QStringLiteral(" ima v obdobju od ") + v.fromMonth + QStringLiteral(" do ")
                    + v.toMonth + QStringLiteral(" že vpisanega vzdrževanega člana ") + v.memberTaxNumber);
    m_dmVdc->Vstavi(zavezanec, clan, v.memberName, v.memberSurname, v.fromMonth, v.toMonth, vrsta);
}

} // namespace kqz
