#pragma once
// The import of VIR.DAT: the lines of one payer's file merged into the working year's income
// rows. A line whose taxpayer, income code and residency already have a row of that payer adds
// its five amounts to it; any other line becomes a new row. A taxpayer the register lacks is
// added.

#include "UUvoz.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <map>
#include <vector>
#include <optional>

namespace kqz {

// Values by key: the values in the order they were met, found through a table of their places
// (open addressing, a part of each key's hash kept with its place), so that looking for a key a
// file adds touches one place of the memory.
template <typename Key, typename Value, quint64 (*Hash)(const Key &)>
class MestaZapisov {
public:
    void clear()
    {
        m_vnosi.clear();
        m_mesta.clear();
        m_stevilo = 0;
    }
    void reserve(qsizetype count)
    {
        m_vnosi.reserve(size_t(count));
        qsizetype places = 16;
        while (places < 2 * count)
            places *= 2;
        if (places > qsizetype(m_mesta.size()))
            grow(places);
    }
    qsizetype size() const { return m_stevilo; }
    Value *find(const Key &k)
    {
        if (m_mesta.empty())
            return nullptr;
        const quint64 mask = m_mesta.size() - 1;
        const quint64 h = Hash(k);
        for (quint64 i = h & mask;; i = (i + 1) & mask) {
            const quint64 m = m_mesta[i];
            if (!m)
                return nullptr;
            if ((m & kZgornja) == (h & kZgornja)) {
                Vnos &v = m_vnosi[(m & kSpodnja) - 1];
                if (v.kljuc == k)
                    return &v.vrednost;
            }
        }
    }
    // A key not yet in.
    void insert(const Key &k, const Value &value)
    {
        if (2 * (m_stevilo + 1) > qsizetype(m_mesta.size()))
            grow(std::max<qsizetype>(16, 2 * qsizetype(m_mesta.size())));
        m_vnosi.push_back(Vnos{k, value, false});
        place(Hash(k), m_vnosi.size());
        ++m_stevilo;
    }
    void remove(const Key &k)
    {
        if (m_mesta.empty())
            return;
        const quint64 mask = m_mesta.size() - 1;
        quint64 i = Hash(k) & mask;
        for (;; i = (i + 1) & mask) {
            const quint64 m = m_mesta[i];
            if (!m)
                return;
            Vnos &v = m_vnosi[(m & kSpodnja) - 1];
            if (v.kljuc == k) {
                v.odstranjen = true;
                break;
            }
        }
        // The places after it that would no longer be reached move up into the gap.
        for (quint64 j = (i + 1) & mask; m_mesta[j]; j = (j + 1) & mask) {
            const quint64 home = Hash(m_vnosi[(m_mesta[j] & kSpodnja) - 1].kljuc) & mask;
            if (i <= j ? (home > i && home <= j) : (home > i || home <= j))
                continue;
            m_mesta[i] = m_mesta[j];
            i = j;
        }
        m_mesta[i] = 0;
        --m_stevilo;
    }

private:
    static constexpr quint64 kZgornja = 0xFFFFFFFF00000000ULL, kSpodnja = 0xFFFFFFFFULL;
    struct Vnos {
        Key kljuc;
        Value vrednost;
        bool odstranjen;
    };
    void place(quint64 h, size_t number)
    {
        const quint64 mask = m_mesta.size() - 1;
        quint64 i = h & mask;
        while (m_mesta[i])
            i = (i + 1) & mask;
        m_mesta[i] = (h & kZgornja) | quint64(number);
    }
    void grow(qsizetype places)
    {
        m_mesta.assign(size_t(places), 0);
        for (size_t v = 0; v < m_vnosi.size(); ++v)
            if (!m_vnosi[v].odstranjen)
                place(Hash(m_vnosi[v].kljuc), v + 1);
    }
    std::vector<Vnos> m_vnosi;
    std::vector<quint64> m_mesta;   // 0 empty, else the hash's upper half and the value's place + 1
    qsizetype m_stevilo = 0;
};

// The code list, the payer's rows of the year and the writes of the import.
class TDM022UVirDoh : public TDM022Uvoz {
    Q_OBJECT
public:
    explicit TDM022UVirDoh(QObject *owner = nullptr);

    struct Vrsta {
        double id = 0;
        IncomeRules pravila;
    };
    struct Zapis {
        double id = 0;
        std::array<double, VirAmountCount> zneski{};   // by VirAmount
    };

    // Reads the code list and the payer's rows of the year; `expected` lines may add rows.
    void Preberi(const QString &leto, double payer, qint64 expected = 0);
    // The kind of the code; null when the code list lacks it.
    const Vrsta *VrstaDohodka(const QString &sifra) const;
    // The row of the year and payer with this taxpayer, kind and residency ("" for none).
    Zapis *Obstaja(double zavezanec, double vrsta, const QString &rezident);
    // Sets the row's amounts, the date and keeps its pensioner mark.
    void Posodobi(Zapis &zapis, const std::array<double, VirAmountCount> &zneski);
    // A new row with the next key. It is held back and written with the rows after it by
    // ZapisiCakajoce; until then it is found as a row held back (Cakajoc).
    void Vstavi(double zavezanec, double vrsta, const QString &rezident, const std::array<double, VirAmountCount> &zneski);
    bool Cakajoc(const Zapis &zapis) const { return zapis.id > m_zapisanId; }
    // Whether as many rows are held back as are written together.
    bool Polno() const;
    // Writes the rows held back, in order, and answers for each the text of its failure (empty
    // when it was written). A row the table refuses is left out, as when it is written at once:
    // the rows after it take the keys one lower. Raises Error when the batch's transaction is
    // lost.
    QStringList ZapisiCakajoce();

private:
    // A row of the payer's year: its taxpayer, kind and residency (by rezidentKod).
    struct Kljuc {
        qint64 zavezanec = 0, vrsta = 0;
        qint64 rezident = 0;
        bool operator==(const Kljuc &) const = default;
        friend size_t qHash(const Kljuc &k, size_t seed = 0) { return qHashMulti(seed, k.zavezanec, k.vrsta, k.rezident); }
    };
    static quint64 hashKljuca(const Kljuc &k);
    Kljuc kljuc(double zavezanec, double vrsta, QStringView rezident);
    // The residency as a number: 0 none, 1 "R", and a number of its own for any other text.
    qint64 rezidentKod(QStringView rezident);
    QString m_leto;
    QString m_datum;   // 31 December of the year
    double m_payer = 0;
    double m_zadnjiId = 0;
    QHash<QString, Vrsta> m_vrste;
    MestaZapisov<Kljuc, Zapis, &TDM022UVirDoh::hashKljuca> m_zapisi;
    QHash<QString, qint64> m_drugiRezidenti;
    std::unique_ptr<Stavek> m_update, m_insert;

    // A new row held back.
    struct Cakajoca {
        Kljuc kljuc;
        double id, zavezanec, vrsta;
        std::array<double, VirAmountCount> zneski;
        QString rezident;
    };
    void vezi(Stavek &s, int first, const Cakajoca &c);
    Stavek &vecVrstic(int count);
    QList<Cakajoca> m_cakajoce;
    double m_zapisanId = 0;   // the key of the last row written
    std::map<int, std::unique_ptr<Stavek>> m_vecVrstic;   // the inserts of several rows, by their count
    QString m_insertSql;
};

class TUvozVirDat : public TUvoz {
    Q_OBJECT
public:
    explicit TUvozVirDat(QObject *owner = nullptr, TPoseba *poseba = nullptr);

    // The codes whose rows get the sum warning.
    static const QString SifreOpozorila;

protected:
    QString ImeOblike() const override { return QStringLiteral("VIR.DAT"); }
    void Pripravi() override;
    bool Obdelaj(const QString &line) override;
    QStringList ZapisiOdlozene() override;

private:
    void ZdruziZapis(const VirLine &v);
    TDM022UVirDoh *m_dmVir;
    QSet<QString> m_opozorilo;
    VirLineContext m_kontekst;
};

} // namespace kqz
