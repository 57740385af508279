#pragma once
// The import of VIR.DAT: the lines of one payer's file merged into the working year's income
// rows. A line whose taxpayer, income code and residency already have a row of that payer adds
// its five amounts to it; any other line becomes a new row. A taxpayer the register lacks is
// added.

#include "UUvoz.h"

#include <QSet>
#include <array>
#include <map>
#include <optional>

namespace kqz {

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
    Kljuc kljuc(double zavezanec, double vrsta, QStringView rezident);
    // The residency as a number: 0 none, 1 "R", and a number of its own for any other text.
    qint64 rezidentKod(QStringView rezident);
    QString m_leto;
    QString m_datum;   // 31 December of the year
    double m_payer = 0;
    double m_zadnjiId = 0;
    QHash<QString, Vrsta> m_vrste;
    QHash<Kljuc, Zapis> m_zapisi;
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
    Oblika OblikaDatoteke() const override { return {QStringLiteral("VIR.DAT"), 131, 150}; }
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
