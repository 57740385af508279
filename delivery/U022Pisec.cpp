#include "U022Pisec.h"

#include "F022Napake.h"
#include "KQZStr.h"
#include "codepage.h"
#include "dialogs.h"
#include "errors.h"
#include "numbers.h"

#include <QDate>
#include <QSaveFile>
#include <cmath>

namespace kqz {

namespace {

const QString kZapSt = QStringLiteral("ZAPST");

bool jeZapSt(const TPolje &p) { return p.Opis.compare(kZapSt, Qt::CaseInsensitive) == 0; }

// A whole number of a field's text; unreadable counts as 0.
qint64 celo(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok)
        return n;
    double v = 0;
    if (parseFloat(text, &v) && std::isfinite(v))
        return qint64(std::llround(roundDecimal(v, 0, Rounding::HalfEven)));
    return 0;
}

// The number a column holds; a text is read as the user types numbers.
double stevilo(const QVariant &v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default: {
        double d = 0;
        return parseFloat(v.toString().trimmed(), &d) && std::isfinite(d) ? d : 0;
    }
    }
}

QString besedilo(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return formatFloat(QString(), d);
    }
    case QMetaType::QDate:
        return formatDate(v.toDate());
    default:
        return v.toString();
    }
}

QString datum(const QVariant &v, const QString &empty)
{
    QDate d;
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        d = v.toDate();
    else if (!v.isNull())
        d = parseDate(v.toString().trimmed());
    if (!d.isValid())
        return empty;
    return QStringLiteral("%1%2%3").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

TDM022Pisec::TDM022Pisec(TOpisDatoteke opis, QObject *parent) : QObject(parent), m_opis(std::move(opis))
{
    QVrstaDoh.SQL = m_opis.SQLVrst;
}

qint64 TDM022Pisec::Pomnozi(double value, int factor)
{
    if (!std::isfinite(value))
        return 0;
    const double scaled = value * factor;
    const double frac = std::fabs(scaled - std::trunc(scaled));
    // Only a value near a half needs the decimal form to know which way it goes.
    if (std::fabs(frac - 0.5) > 1e-6 && std::fabs(scaled) < 1e15)
        return qint64(std::llround(scaled));
    int decimals = 0;
    for (int f = factor; f >= 10; f /= 10)
        ++decimals;
    return qint64(std::llround(roundDecimal(value, decimals, Rounding::HalfEven) * factor));
}

namespace {
// Appends the padded field to the line: PadLeft to the width less the reserve (a longer value
// keeps its last characters), then PadRight to the width; a left-aligned field keeps its first.
void appendPolje(QString &line, const TPolje &p)
{
    const QString &v = p.Vrednost;
    if (p.Dolzina <= 0)
        return;
    if (p.Poravnava == QLatin1Char('D')) {
        const QChar fill = p.Stevilcno ? QLatin1Char('0') : p.PolniLevo;
        const int inner = std::max(0, p.Dolzina - p.Rezerva);
        if (v.size() >= inner)
            line.append(QStringView(v).right(inner));
        else
            line.append(QString(inner - v.size(), fill)).append(v);
        if (p.Dolzina > inner)
            line.append(QString(p.Dolzina - inner, QLatin1Char(' ')));
        return;
    }
    if (v.size() >= p.Dolzina)
        line.append(QStringView(v).left(p.Dolzina));
    else
        line.append(v).append(QString(p.Dolzina - v.size(), p.PolniDesno));
}
} // namespace

QString TDM022Pisec::OblikujPolje(const TPolje &p)
{
    QString out;
    appendPolje(out, p);
    return out;
}

void TDM022Pisec::PostaviPolja(TVrsta &vrsta) const { vrsta = m_opis.Polja; }

void TDM022Pisec::PostaviVsote()
{
    const qsizetype k = m_vrste.size();
    m_vsote.Vrstice.resize(k);
    m_vsote.Uporabljeno.fill(false, k);
    m_vsote.Sume.fill(QList<qint64>(m_opis.Polja.size(), 0), k);
    const int key = m_opis.PoljeVrste - 1;
    for (qsizetype j = 0; j < k; ++j) {
        PostaviPolja(m_vsote.Vrstice[j]);
        if (key >= 0 && key < m_vsote.Vrstice[j].size())
            m_vsote.Vrstice[j][key].Vrednost = m_vrste.at(j);
    }
}

void TDM022Pisec::preveriDolzino(const TPolje &p, const QString &zapis, bool vsota)
{
    if (p.Vrednost.size() <= p.Dolzina - p.Rezerva)
        return;
    // The field keeps its width (the last digits); the user learns that the file is wrong.
    FRM022Napake->DodajNapako((vsota ? QStringLiteral("Vsota ne gre v polje! Izplačevalec: ")
                                     : QStringLiteral("Vrednost ne gre v polje! Zapis: "))
                              + zapis + QStringLiteral(", ") + p.Opis + QLatin1Char('=') + p.Vrednost);
}

void TDM022Pisec::PristejVsote(const TVrsta &vrsta)
{
    const int key = m_opis.PoljeVrste - 1;
    if (key < 0 || key >= vrsta.size())
        return;
    const QString &kind = vrsta.at(key).Vrednost;
    const int named = m_opis.PoljeZapisa - 1;
    for (qsizetype r = 0; r < m_vsote.Vrstice.size(); ++r) {
        TVrsta &row = m_vsote.Vrstice[r];
        if (row.at(key).Vrednost != kind)
            continue;
        for (int i = 0; i < 2 && i < row.size(); ++i)
            row[i].Vrednost = vrsta.at(i).Vrednost;
        for (qsizetype i = 0; i < vrsta.size(); ++i) {
            const TPolje &p = vrsta.at(i);
            if (!p.Stevilcno)
                continue;
            const qint64 value = celo(p.Vrednost);
            m_vsote.Sume[r][i] += value;
            if (value < 0)
                FRM022Napake->DodajOpozorilo(QStringLiteral("Negativne vrednosti v podatkih! Zapis: ")
                                             + (named >= 0 && named < vrsta.size() ? vrsta.at(named).Vrednost : QString())
                                             + QStringLiteral(", ") + p.Opis + QLatin1Char('=') + p.Vrednost);
        }
        m_vsote.Uporabljeno[r] = true;
    }
}

QString TDM022Pisec::vrstica(const TVrsta &vrsta) const
{
    QString line;
    line.reserve(m_sirina);
    for (const TPolje &p : vrsta)
        appendPolje(line, p);
    return line;
}

int TDM022Pisec::PripraviDatoteko(DataSet &query, const QString &file)
{
    TFRM022Napake &napake = *FRM022Napake;
    napake.Pocisti();
    m_manjkajoci.clear();
    qint32 zapSt = 1;
    int lines = 0;

    // The kinds of the totals rows, in their order: every kind gets its own row.
    m_vrste = m_opis.Vrste;
    if (!m_opis.SQLVrst.isEmpty()) {
        if (!QVrstaDoh.active())
            QVrstaDoh.open();
        m_vrste.clear();
        Field &sifra = QVrstaDoh.fieldByName(QStringLiteral("Sifra"));
        for (QVrstaDoh.first(); !QVrstaDoh.eof(); QVrstaDoh.next())
            m_vrste << besedilo(sifra.value());
    }
    PostaviPolja(m_vzorec);
    PostaviVsote();
    m_sirina = 0;
    QList<bool> stevec(m_vzorec.size());   // the fields of the running number
    for (qsizetype i = 0; i < m_vzorec.size(); ++i) {
        m_sirina += std::max(0, m_vzorec.at(i).Dolzina);
        stevec[i] = jeZapSt(m_vzorec.at(i));
    }

    if (!query.active())
        query.open();
    // Each field's column, found once; a missing one is named once.
    QList<Field *> columns(m_vzorec.size(), nullptr);
    for (qsizetype i = 0; i < m_vzorec.size(); ++i)
        if (!m_vzorec.at(i).Stolpec.isEmpty())
            columns[i] = query.findField(m_vzorec.at(i).Stolpec);
    Field *group = query.findField(m_opis.StolpecSkupine);

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(file, out.errorString()));
    auto write = [&](const QString &text) {
        QByteArray bytes = toCp1250(text);
        bytes += "\r\n";
        if (out.write(bytes) != bytes.size())
            throw Error(QStringLiteral("Napaka pri pisanju datoteke %1: %2").arg(file, out.errorString()));
        ++lines;
        ++zapSt;
    };
    const int named = m_opis.PoljeZapisa - 1;
    auto zapis = [&](const TVrsta &v) { return named >= 0 && named < v.size() ? v.at(named).Vrednost : QString(); };
    const int payerField = 1;

    auto close = [&] {
        if (napake.ImaOpozorila && m_opis.ZakljucnaNapaka)
            napake.DodajNapako(QStringLiteral("Popravite negativne vrednosti in ponovite pripravo!"));
        napake.PrikaziNapake();
    };

    try {
        query.first();
        while (!query.eof()) {
            const QVariant payer = group ? group->value() : QVariant();
            while (!query.eof() && (group ? group->value() == payer : true)) {
                for (qsizetype i = 0; i < m_vzorec.size(); ++i) {
                    TPolje &p = m_vzorec[i];
                    if (stevec.at(i)) {
                        p.Vrednost = QString::number(zapSt);
                    } else if (!p.Stolpec.isEmpty()) {
                        Field *f = columns.at(i);
                        if (!f) {
                            if (!m_manjkajoci.contains(p.Stolpec)) {
                                m_manjkajoci.insert(p.Stolpec);
                                showMessage(MessageKind::Error, QStringLiteral("Ni polja ") + p.Stolpec);
                            }
                        } else if (p.Datum) {
                            p.Vrednost = datum(f->value(), p.PrazenDatum);
                        } else if (p.Mnozitelj > 0) {
                            p.Vrednost = QString::number(Pomnozi(stevilo(f->value()), p.Mnozitelj));
                        } else {
                            p.Vrednost = besedilo(f->value());
                        }
                    }
                    if (p.Stevilcno && !stevec.at(i) && p.Vrednost.size() > p.Dolzina - p.Rezerva)
                        preveriDolzino(p, zapis(m_vzorec), false);
                }
                PristejVsote(m_vzorec);
                write(vrstica(m_vzorec));
                query.next();
            }
            for (qsizetype r = 0; r < m_vsote.Vrstice.size(); ++r) {
                if (!m_vsote.Uporabljeno.at(r))
                    continue;
                TVrsta &row = m_vsote.Vrstice[r];
                for (qsizetype i = 0; i < row.size(); ++i) {
                    TPolje &p = row[i];
                    if (stevec.at(i))
                        p.Vrednost = QString::number(zapSt);
                    else if (p.Stevilcno)
                        p.Vrednost = QString::number(m_vsote.Sume.at(r).at(i));
                    if (p.Stevilcno && !stevec.at(i))
                        preveriDolzino(p, payerField < row.size() ? row.at(payerField).Vrednost : QString(), true);
                }
                write(vrstica(row));
            }
            PostaviVsote();
        }
        if (zapSt - 1 > 0 && !m_vzorec.isEmpty()) {
            // The running number itself must fit its field.
            for (const TPolje &p : std::as_const(m_vzorec))
                if (jeZapSt(p) && QString::number(zapSt - 1).size() > p.Dolzina - p.Rezerva)
                    napake.DodajNapako(QStringLiteral("Vrednost ne gre v polje! ") + p.Opis + QLatin1Char('=')
                                       + QString::number(zapSt - 1));
        }
    } catch (...) {
        out.cancelWriting();
        close();
        throw;
    }
    const bool committed = out.commit();
    close();
    if (!committed)
        throw Error(QStringLiteral("Napaka pri pisanju datoteke %1: %2").arg(file, out.errorString()));
    return lines;
}

} // namespace kqz
