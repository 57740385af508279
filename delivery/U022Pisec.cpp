#include "U022Pisec.h"

#include "F022Napake.h"
#include "KQZStr.h"
#include "codepage.h"
#include "dialogs.h"
#include "errors.h"
#include "numbers.h"
#include "registry.h"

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

TPolje Polje(const char *opis, int dolzina, char poravnava, int rezerva, bool stevilcno, const char *stolpec, int mnozitelj)
{
    TPolje p;
    p.Opis = QString::fromUtf8(opis);
    p.Dolzina = dolzina;
    p.Poravnava = QLatin1Char(poravnava);
    p.Rezerva = rezerva;
    p.Stevilcno = stevilcno;
    p.Stolpec = QString::fromUtf8(stolpec);
    p.Mnozitelj = mnozitelj;
    return p;
}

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
    m_vsote.Sume.fill(QList<qint64>(m_vzorecVsote.size(), 0), k);
    const int key = m_opis.EnaVsota ? -1 : m_opis.PoljeVrste - 1;
    for (qsizetype j = 0; j < k; ++j) {
        m_vsote.Vrstice[j] = m_vzorecVsote;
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
    if (!m_opis.EnaVsota && (key < 0 || key >= vrsta.size()))
        return;
    const int named = m_opis.PoljeZapisa - 1;
    for (qsizetype r = 0; r < m_vsote.Vrstice.size(); ++r) {
        TVrsta &row = m_vsote.Vrstice[r];
        if (!m_opis.EnaVsota && (key >= row.size() || row.at(key).Vrednost != vrsta.at(key).Vrednost))
            continue;
        for (int c : m_opis.KopijaVsote)
            if (c >= 1 && c <= row.size() && c <= vrsta.size())
                row[c - 1].Vrednost = vrsta.at(c - 1).Vrednost;
        for (qsizetype i = 0; i < m_izVrsticeVsote.size() && i < row.size(); ++i)
            if (m_izVrsticeVsote.at(i))
                row[i].Vrednost = m_vrednostiVsote.at(i);
        for (qsizetype i = 0; i < vrsta.size(); ++i) {
            const TPolje &p = vrsta.at(i);
            if (!p.Stevilcno)
                continue;
            const qint64 value = celo(p.Vrednost);
            const qsizetype target = p.Sestevek < 0 ? i : p.Sestevek - 1;
            if (target >= 0 && target < m_vsote.Sume.at(r).size())
                m_vsote.Sume[r][target] += value;
            if (value < 0)
                FRM022Napake->DodajOpozorilo(QStringLiteral("Negativne vrednosti v podatkih! Zapis: ")
                                             + (named >= 0 && named < vrsta.size() ? vrsta.at(named).Vrednost : QString())
                                             + QStringLiteral(", ") + p.Opis + QLatin1Char('=') + p.Vrednost);
        }
        m_vsote.Uporabljeno[r] = true;
    }
}

QString TDM022Pisec::vrstica(const TVrsta &vrsta, const QList<int> &polja, const QString &konec) const
{
    QString line;
    line.reserve(m_sirina);
    if (polja.isEmpty()) {
        for (const TPolje &p : vrsta)
            appendPolje(line, p);
    } else {
        for (int i : polja)
            if (i >= 1 && i <= vrsta.size())
                appendPolje(line, vrsta.at(i - 1));
    }
    line.append(konec);
    return line;
}

bool TDM022Pisec::BeriPisiV() const
{
    const QString &name = m_opis.Preverjanje.PisiV;
    if (name.isEmpty())
        return false;
    return Registry::instance().readBool(QStringLiteral("\\Software\\KQZ\\Morvik2013\\Nastavitve"), name).value_or(false);
}

bool TDM022Pisec::PreveriZapis(const QString &davIz, const QString &davZa, double znesek, const QString &vrsta, const QString &rezident)
{
    if (!m_opis.Preverjanje.Preveri)
        return true;
    return m_opis.Preverjanje.Preveri(davIz, davZa, znesek, vrsta, rezident);
}

int TDM022Pisec::PripraviDatoteko(DataSet &query, const QString &file) { return PripraviDatoteko(query, file, 0); }

int TDM022Pisec::PripraviDatoteko(DataSet &query, const QString &file, int izplacevalec)
{
    TFRM022Napake &napake = *FRM022Napake;
    napake.Pocisti();
    m_manjkajoci.clear();
    qint32 zapSt = 1;
    int lines = 0;
    const auto &preverjanje = m_opis.Preverjanje;
    // The override is read once a file; the test itself always runs, so its findings are seen.
    const bool pisiV = preverjanje.Preveri && BeriPisiV();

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
    if (m_opis.EnaVsota)
        m_vrste = QStringList{QString()};
    PostaviPolja(m_vzorec);
    m_vzorecVsote = m_opis.PoljaVsote.isEmpty() ? m_opis.Polja : m_opis.PoljaVsote;
    PostaviVsote();
    m_sirina = m_opis.KonecGlave.size() + m_opis.KonecVrstice.size() + m_opis.KonecVsotneVrstice.size();
    QList<bool> stevec(m_vzorec.size());   // the fields of the running number
    for (qsizetype i = 0; i < m_vzorec.size(); ++i) {
        m_sirina += std::max(0, m_vzorec.at(i).Dolzina);
        stevec[i] = jeZapSt(m_vzorec.at(i));
    }
    // The totals fields: the running number, and those that the lines' numbers add into.
    QList<bool> stevecVsote(m_vzorecVsote.size()), sestet(m_vzorecVsote.size());
    for (qsizetype i = 0; i < m_vzorecVsote.size(); ++i)
        stevecVsote[i] = jeZapSt(m_vzorecVsote.at(i));
    for (qsizetype i = 0; i < m_vzorec.size(); ++i) {
        const TPolje &p = m_vzorec.at(i);
        const qsizetype target = p.Sestevek < 0 ? i : p.Sestevek - 1;
        if (p.Stevilcno && target >= 0 && target < sestet.size())
            sestet[target] = true;
    }

    if (!query.active())
        query.open();
    // Each field's column, found once; a missing one is named once.
    QList<Field *> columns(m_vzorec.size(), nullptr), conditions(m_vzorec.size(), nullptr);
    for (qsizetype i = 0; i < m_vzorec.size(); ++i) {
        if (!m_vzorec.at(i).Stolpec.isEmpty())
            columns[i] = query.findField(m_vzorec.at(i).Stolpec);
        if (!m_vzorec.at(i).MnoziteljStolpec.isEmpty())
            conditions[i] = query.findField(m_vzorec.at(i).MnoziteljStolpec);
    }
    Field *group = query.findField(m_opis.StolpecSkupine);
    Field *subgroup = m_opis.StolpecPodskupine.isEmpty() ? nullptr : query.findField(m_opis.StolpecPodskupine);
    // The totals layout's own columns, taken from the row last added.
    QList<Field *> totalsColumns(m_vzorecVsote.size(), nullptr);
    m_izVrsticeVsote.fill(false, m_vzorecVsote.size());
    m_vrednostiVsote.fill(QString(), m_vzorecVsote.size());
    if (!m_opis.PoljaVsote.isEmpty())
        for (qsizetype i = 0; i < m_vzorecVsote.size(); ++i)
            if (!m_vzorecVsote.at(i).Stolpec.isEmpty() && !stevecVsote.at(i)) {
                totalsColumns[i] = query.findField(m_vzorecVsote.at(i).Stolpec);
                m_izVrsticeVsote[i] = true;
            }
    auto field = [&](const QString &name) { return name.isEmpty() ? nullptr : query.findField(name); };
    Field *checkTaxpayer = field(preverjanje.StolpecZavezanca);
    Field *checkAmount = field(preverjanje.StolpecZneska);
    Field *checkKind = field(preverjanje.StolpecVrste);
    Field *checkResidency = field(preverjanje.StolpecRezidenta);

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(file, out.errorString()));
    auto put = [&](const QString &text) {
        QByteArray bytes = toCp1250(text);
        bytes += "\r\n";
        if (out.write(bytes) != bytes.size())
            throw Error(QStringLiteral("Napaka pri pisanju datoteke %1: %2").arg(file, out.errorString()));
    };
    auto write = [&](const QString &text) {
        put(text);
        ++lines;
        ++zapSt;
    };
    const int named = m_opis.PoljeZapisa - 1;
    auto zapis = [&](const TVrsta &v) { return named >= 0 && named < v.size() ? v.at(named).Vrednost : QString(); };
    const int payerField = 1;

    // Fills the fields of the line (all when `polja` is empty) from the current row.
    auto fill = [&](const QList<int> &polja, bool fromRow) {
        for (qsizetype i = 0; i < m_vzorec.size(); ++i) {
            if (!polja.isEmpty() && !polja.contains(int(i) + 1))
                continue;
            TPolje &p = m_vzorec[i];
            if (stevec.at(i)) {
                p.Vrednost = QString::number(zapSt);
            } else if (!p.Stolpec.isEmpty() && fromRow) {
                Field *f = columns.at(i);
                if (!f) {
                    if (!m_manjkajoci.contains(p.Stolpec)) {
                        m_manjkajoci.insert(p.Stolpec);
                        showMessage(MessageKind::Error, QStringLiteral("Ni polja ") + p.Stolpec + m_opis.NiPoljaKonec);
                    }
                } else if (p.Datum) {
                    p.Vrednost = datum(f->value(), p.PrazenDatum);
                } else if (p.Mnozitelj > 0) {
                    int factor = p.Mnozitelj;
                    if (!p.MnoziteljStolpec.isEmpty()) {
                        const Field *c = conditions.at(i);
                        if (!c || !p.MnoziteljVrednosti.contains(besedilo(c->value())))
                            factor = 1;
                    }
                    p.Vrednost = QString::number(Pomnozi(stevilo(f->value()), factor));
                } else {
                    const QVariant v = f->value();
                    p.Vrednost = v.isNull() && !m_opis.PraznaVrednost.isEmpty() ? m_opis.PraznaVrednost : besedilo(v);
                }
            }
            if (p.Stevilcno && !stevec.at(i) && p.Vrednost.size() > p.Dolzina - p.Rezerva)
                preveriDolzino(p, zapis(m_vzorec), false);
        }
    };

    auto close = [&] {
        if (napake.ImaOpozorila && m_opis.ZakljucnaNapaka)
            napake.DodajNapako(QStringLiteral("Popravite negativne vrednosti in ponovite pripravo!"));
        napake.PrikaziNapake();
    };

    try {
        query.first();
        if (!m_opis.PoljaGlave.isEmpty()) {
            fill(m_opis.PoljaGlave, !query.eof());
            write(vrstica(m_vzorec, m_opis.PoljaGlave, m_opis.KonecGlave));
        } else if (query.eof() && m_opis.PraznaVrstica) {
            // Not a line of the data: it is not counted.
            put(m_opis.PraznaVrstica(izplacevalec));
        }
        while (!query.eof()) {
            const QVariant payer = group ? group->value() : QVariant();
            const QString plan = subgroup ? besedilo(subgroup->value()).toUpper() : QString();
            while (!query.eof() && (group ? group->value() == payer : true)
                   && (subgroup ? besedilo(subgroup->value()).toUpper() == plan : true)) {
                fill(m_opis.PoljaVrstice, true);
                bool pisi = true;
                if (preverjanje.Preveri) {
                    const bool ok = PreveriZapis(besedilo(payer), checkTaxpayer ? besedilo(checkTaxpayer->value()) : QString(),
                                                 checkAmount ? stevilo(checkAmount->value()) : 0.0,
                                                 checkKind ? besedilo(checkKind->value()) : QString(),
                                                 checkResidency ? besedilo(checkResidency->value()) : QString());
                    pisi = ok || pisiV;
                }
                if (pisi) {
                    for (qsizetype i = 0; i < totalsColumns.size(); ++i)
                        if (m_izVrsticeVsote.at(i))
                            m_vrednostiVsote[i] = totalsColumns.at(i) ? besedilo(totalsColumns.at(i)->value()) : QString();
                    PristejVsote(m_vzorec);
                    write(vrstica(m_vzorec, m_opis.PoljaVrstice, m_opis.KonecVrstice));
                }
                query.next();
            }
            for (qsizetype r = 0; r < m_vsote.Vrstice.size(); ++r) {
                if (!m_vsote.Uporabljeno.at(r))
                    continue;
                TVrsta &row = m_vsote.Vrstice[r];
                for (qsizetype i = 0; i < row.size(); ++i) {
                    TPolje &p = row[i];
                    if (stevecVsote.at(i))
                        p.Vrednost = QString::number(zapSt);
                    else if (p.Stevilcno && sestet.at(i))
                        p.Vrednost = QString::number(m_vsote.Sume.at(r).at(i));
                    if (p.Stevilcno && sestet.at(i) && !stevecVsote.at(i))
                        preveriDolzino(p, payerField < row.size() ? row.at(payerField).Vrednost : QString(), true);
                }
                write(vrstica(row, m_opis.PoljaVsotneVrstice, m_opis.KonecVsotneVrstice));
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
