#pragma once
// The import of VIRVDC.DAT: every line names a dependent family member of a taxpayer and a span
// of months. A line is inserted unless the same member of the same taxpayer is already entered
// for the payer and year in months that overlap the line's; nothing is merged.

#include "UUvoz.h"

#include <QList>
#include <QPair>

namespace kqz {

class TDM022UVirVDC : public TDM022Uvoz {
    Q_OBJECT
public:
    explicit TDM022UVirVDC(QObject *owner = nullptr);

    // Reads the kinds of members and the payer's rows of the year.
    void Preberi(const QString &leto, double payer);
    // The key of a kind of member; 0 when the list lacks it.
    double VrstaClana(const QString &sifra) const;
    // Whether the member of the taxpayer is entered in months that overlap from..to.
    bool Prekriva(double zavezanec, qint64 clan, const QString &od, const QString &doMeseca) const;
    void Vstavi(double zavezanec, qint64 clan, const QString &ime, const QString &priimek, const QString &od,
                const QString &doMeseca, double vrsta);

private:
    static QString kljuc(double zavezanec, qint64 clan);
    QString m_leto;
    double m_payer = 0;
    double m_zadnjiId = 0;
    QHash<QString, double> m_vrste;
    QHash<QString, QList<QPair<QString, QString>>> m_obdobja;   // months as stored, two digits
    std::unique_ptr<Stavek> m_insert;
};

class TUvozVirVdc : public TUvoz {
    Q_OBJECT
public:
    explicit TUvozVirVdc(QObject *owner = nullptr, TPoseba *poseba = nullptr);

protected:
    QString ImeOblike() const override { return QStringLiteral("VIRVDC.DAT"); }
    void Pripravi() override;
    bool Obdelaj(const QString &line) override;
    bool PiseOpozorila() const override { return false; }

private:
    void VpisiZapis(const VdcLine &v);
    TDM022UVirVDC *m_dmVdc;
    VdcLineContext m_kontekst;
};

} // namespace kqz
