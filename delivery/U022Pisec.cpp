#include "U022Pisec.h"

#include "F022Napake.h"
#include "U022Vir.h"
#include "KQZStr.h"
#include "codepage.h"
#include "dialogs.h"
#include "errors.h"
#include "database.h"
#include "durablefile.h"
#include "numbers.h"
#include "registry.h"

#include <QDate>
#include <QIODevice>
#include <charconv>
#include <cmath>
#include <cstring>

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

namespace {

// Where the characters of a field go: fill on the left, a part of the value, fill on the right.
// PadLeft to the width less the reserve (a longer value keeps its last characters), then
// PadRight to the width; a left-aligned field keeps its first.
struct Razpored {
    qsizetype levo = 0;      // fill characters before the value
    qsizetype od = 0;        // the part of the value written
    qsizetype koliko = 0;
    qsizetype desno = 0;     // fill characters after it
    bool desnoPresledki = false;   // blanks after a right-aligned value, else the right fill
};

Razpored razporedi(const TPolje &p, qsizetype n)
{
    Razpored r;
    if (p.Dolzina <= 0)
        return r;
    if (p.Poravnava == QLatin1Char('D')) {
        const qsizetype inner = std::max(0, p.Dolzina - p.Rezerva);
        if (n >= inner) {
            r.od = n - inner;
            r.koliko = inner;
        } else {
            r.levo = inner - n;
            r.koliko = n;
        }
        r.desno = p.Dolzina - inner > 0 ? p.Dolzina - inner : 0;
        r.desnoPresledki = true;
        return r;
    }
    r.koliko = std::min<qsizetype>(n, p.Dolzina);
    r.desno = p.Dolzina - r.koliko;
    return r;
}

QChar polnilo(const TPolje &p) { return p.Poravnava == QLatin1Char('D') && p.Stevilcno ? QLatin1Char('0') : p.PolniLevo; }

char bajt(QChar c) { return toCp1250(QString(c)).at(0); }

// Appends a whole number in decimal, as QString::number writes it.
void dodajStevilo(QByteArray &out, qint64 n)
{
    char buf[24];
    char *end = buf + sizeof buf;
    char *p = end;
    quint64 u = n < 0 ? 0 - quint64(n) : quint64(n);
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        *--p = '-';
    out.append(p, end - p);
}

// A whole number written as decimal digits with an optional minus: read without conversions.
bool celoIzBajtov(QByteArrayView b, qint64 *n)
{
    qsizetype i = 0;
    const bool minus = !b.isEmpty() && b[0] == '-';
    if (minus)
        ++i;
    if (b.size() == i || b.size() - i > 18)
        return false;
    qint64 v = 0;
    for (; i < b.size(); ++i) {
        if (b[i] < '0' || b[i] > '9')
            return false;
        v = v * 10 + (b[i] - '0');
    }
    *n = minus ? -v : v;
    return true;
}

// Copies into the buffer the line reuses, so that it keeps its own memory.
void kopiraj(QByteArray &v, const QByteArray &iz)
{
    v.resize(iz.size());
    if (!iz.isEmpty())
        std::memcpy(v.data(), iz.constData(), size_t(iz.size()));
}

void kopiraj(TCelica &v, const TCelica &iz)
{
    kopiraj(v.Bajti, iz.Bajti);
    v.BrezIzgube = iz.BrezIzgube;
    if (!iz.BrezIzgube || !v.Besedilo.isNull())
        v.Besedilo = iz.BrezIzgube ? QString() : iz.Besedilo;
    v.Stevilo = iz.Stevilo;
}

void postavi(TCelica &c, const QString &text)
{
    c.Bajti.resize(0);
    c.BrezIzgube = appendCp1250(c.Bajti, text);
    c.Besedilo = c.BrezIzgube ? QString() : text;
}

TCelica celica(const QString &text)
{
    TCelica c;
    postavi(c, text);
    return c;
}

QString besediloCelice(const TCelica &c) { return c.BrezIzgube ? fromCp1250(c.Bajti) : c.Besedilo; }

// How a column becomes a field's value.
struct Branje {
    const Field *polje = nullptr;
    bool datum = false;
    TCelica prazenDatum;
    QString prazenDatumBesedilo;
    int mnozitelj = 0;               // the scale of this row
    TCelica prazno;                  // what an empty value is written as, when set
    QString praznoBesedilo;
    bool stevilcno = false;
};

// The text of the column's value on the current row as the layer gives it: the way every value
// is read where the engine's form below is not one it knows.
QString besediloStolpca(const RowPass &vrstice, const Branje &b)
{
    const QVariant v = vrstice.value(*b.polje);
    if (b.datum)
        return datum(v, b.prazenDatumBesedilo);
    if (b.mnozitelj > 0)
        return QString::number(TDM022Pisec::Pomnozi(stevilo(v), b.mnozitelj));
    if (v.isNull() && !b.praznoBesedilo.isEmpty())
        return b.praznoBesedilo;
    return besedilo(v);
}

// Fills the cell from the column. Straight from the engine where the value's form is one that
// the layer hands on unchanged; anything else goes the layer's way.
void napolniCelico(const RowPass &vrstice, const Branje &b, TCelica &c)
{
    c.Bajti.resize(0);
    c.BrezIzgube = true;
    if (!c.Besedilo.isNull())
        c.Besedilo = QString();
    c.Stevilo = 0;
    bool stevilo = b.stevilcno;   // the number is still to be read from the text

    if (const RowCursor *cur = vrstice.cursor()) {
        const int col = b.polje->index();
        const RowCursor::Type t = cur->type(col);
        const bool poVrednosti = b.polje->typedByValue();
        const FieldType ft = b.polje->DataType;
        bool opravljeno = false;
        if (b.datum) {
            if (t == RowCursor::Type::Null) {
                kopiraj(c, b.prazenDatum);
                opravljeno = true;
            } else if (t == RowCursor::Type::Text && (poVrednosti || ft == FieldType::Date)) {
                // ISO text: a date column's first ten characters are read, an expression's whole
                // text
                const QStringView s = cur->utf16(col);
                const auto d = [&s](int at) { return s[at] >= u'0' && s[at] <= u'9'; };
                const auto v = [&s](int at) { return s[at].unicode() - u'0'; };
                if (s.size() >= 10 && (!poVrednosti || s.size() == 10) && d(0) && d(1) && d(2) && d(3) && s[4] == u'-' && d(5) && d(6) && s[7] == u'-' && d(8) && d(9)) {
                    const int y = v(0) * 1000 + v(1) * 100 + v(2) * 10 + v(3);
                    const int m = v(5) * 10 + v(6);
                    const int dd = v(8) * 10 + v(9);
                    if (y >= 1000 && QDate::isValid(y, m, dd)) {
                        for (int at : {0, 1, 2, 3, 5, 6, 8, 9})
                            c.Bajti.append(char(s[at].unicode()));
                        opravljeno = true;
                    }
                }
            }
        } else if (b.mnozitelj > 0) {
            double v = 0;
            bool znano = true;
            if (t == RowCursor::Type::Null)
                v = 0;
            else if (t == RowCursor::Type::Integer && (poVrednosti || ft == FieldType::Float || ft == FieldType::Integer))
                v = double(cur->integer(col));
            else if (t == RowCursor::Type::Real && (poVrednosti || ft == FieldType::Float))
                v = cur->real(col);
            else
                znano = false;
            if (znano) {
                c.Stevilo = TDM022Pisec::Pomnozi(v, b.mnozitelj);
                dodajStevilo(c.Bajti, c.Stevilo);
                stevilo = false;
                opravljeno = true;
            }
        } else if (t == RowCursor::Type::Null) {
            kopiraj(c, b.prazno);
            opravljeno = true;
        } else if (t == RowCursor::Type::Text && (poVrednosti || ft == FieldType::String || ft == FieldType::Memo)) {
            const QStringView s = cur->utf16(col);
            if (s.isEmpty()) {
                kopiraj(c, b.prazno);   // the layer has no empty text
            } else {
                c.BrezIzgube = appendCp1250(c.Bajti, s);
                if (!c.BrezIzgube)
                    c.Besedilo = s.toString();
            }
            opravljeno = true;
        } else if (t == RowCursor::Type::Integer) {
            const qint64 v = cur->integer(col);
            if (ft == FieldType::String || ft == FieldType::Memo || ft == FieldType::Integer
                || (poVrednosti && v > -1000000000000000 && v < 1000000000000000)) {
                dodajStevilo(c.Bajti, v);
                opravljeno = true;
            }
        }
        if (opravljeno) {
            if (stevilo && !celoIzBajtov(c.Bajti, &c.Stevilo))
                c.Stevilo = celo(besediloCelice(c));
            return;
        }
    }
    const QString text = besediloStolpca(vrstice, b);
    postavi(c, text);
    if (stevilo)
        c.Stevilo = celo(text);
}

enum class Vir { Konstanta, ZapSt, Stolpec, Manjka };

// How one field of a layout is made during a run.
struct Nacrt {
    Vir vir = Vir::Konstanta;
    Branje branje;                  // the column's
    const Field *pogoj = nullptr;   // the column that tells whether the field is scaled
    TCelica konstanta;              // the layout's value
    char levo = ' ';                // the fills in the code page
    char desno = ' ';
};

} // namespace

// The state of one run of PripraviDatoteko.
struct TDM022Pisec::Tek {
    RowPass *vrstice = nullptr;
    QList<Nacrt> nacrt;             // the line layout's fields
    QList<TCelica> celice;          // the line being made
    QList<Nacrt> nacrtVsote;        // the totals layout's fields
    QList<bool> sestet;             // totals fields that lines add into
    QList<TCelica> izVrstice;       // the totals layout's own columns, of the line being made
    QList<bool> izVrsticeSo;
    QList<TCelica> vsota;           // a totals line
    QByteArray izhod;               // lines not yet handed to the file
    qint32 zapSt = 1;
    TPreveriVrstico preveri;        // the test of this run's lines
    ErrorList *napake = nullptr;    // where this run's findings go
};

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
    int power = 1;
    for (int f = factor; f >= 10; f /= 10) {
        ++decimals;
        power *= 10;
    }
    if (power == factor && std::fabs(scaled) < 1e15) {
        // The shortest decimal form of the value, rounded at the factor's digit with halves to
        // even: what roundDecimal gives, without its text round trips.
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
        if (res.ec == std::errc()) {
            const char *p = buf;
            quint64 kept = 0;
            for (; p < res.ptr && *p != '.'; ++p)
                kept = kept * 10 + quint64(*p - '0');
            const char *frac = p < res.ptr ? p + 1 : res.ptr;
            const qsizetype fracDigits = res.ptr - frac;
            if (fracDigits > decimals) {
                for (int i = 0; i < decimals; ++i)
                    kept = kept * 10 + quint64(frac[i] - '0');
                const char *rest = frac + decimals;
                bool up = false;
                if (*rest > '5') {
                    up = true;
                } else if (*rest == '5') {
                    bool exactHalf = true;
                    for (const char *q = rest + 1; q < res.ptr; ++q)
                        exactHalf = exactHalf && *q == '0';
                    up = !exactHalf || kept % 2 == 1;
                }
                if (up)
                    ++kept;
                const qint64 r = qint64(kept);
                return std::signbit(value) && value != 0.0 ? -r : r;
            }
        }
    }
    return qint64(std::llround(roundDecimal(value, decimals, Rounding::HalfEven) * factor));
}

QString TDM022Pisec::OblikujPolje(const TPolje &p)
{
    const Razpored r = razporedi(p, p.Vrednost.size());
    QString out;
    out.reserve(std::max(0, p.Dolzina));
    out.append(QString(r.levo, polnilo(p)));
    for (QChar ch : QStringView(p.Vrednost).mid(r.od, r.koliko))
        out.append(isControlChar(ch) ? QLatin1Char(' ') : ch);
    out.append(QString(r.desno, r.desnoPresledki ? QLatin1Char(' ') : p.PolniDesno));
    return out;
}

bool TDM022Pisec::BeriPisiV() const
{
    const QString &name = m_opis.Preverjanje.PisiV;
    if (name.isEmpty())
        return false;
    return Registry::instance().readBool(QStringLiteral("\\Software\\KQZ\\Morvik2013\\Nastavitve"), name).value_or(false);
}

bool TDM022Pisec::PreveriZapis(ErrorList &napake, const QString &davIz, const QString &davZa, double znesek, const QString &vrsta,
                               const QString &rezident)
{
    if (m_tek && m_tek->preveri && m_tek->napake == &napake)
        return m_tek->preveri(davIz, davZa, znesek, vrsta, rezident);
    if (!m_opis.Preverjanje.Preveri)
        return true;
    return m_opis.Preverjanje.Preveri(napake)(davIz, davZa, znesek, vrsta, rezident);
}

void TDM022Pisec::PostaviPolja(TVrsta &vrsta) const { vrsta = m_opis.Polja; }

void TDM022Pisec::pripraviVsote()
{
    const qsizetype k = m_vrste.size();
    const qsizetype nv = m_vzorecVsote.size();
    m_vsote.Vrste.resize(k);
    m_vsote.VrsteBrezIzgube.resize(k);
    m_vsote.Vrednosti.fill(QList<TCelica>(nv), k);
    for (qsizetype j = 0; j < k; ++j) {
        bool brez = true;
        m_vsote.Vrste[j] = toCp1250(m_vrste.at(j), &brez);
        m_vsote.VrsteBrezIzgube[j] = brez;
    }
    PostaviVsote();
}

void TDM022Pisec::PostaviVsote()
{
    const qsizetype k = m_vrste.size();
    const qsizetype nv = m_vzorecVsote.size();
    m_vsote.Uporabljeno.fill(false, k);
    m_vsote.Sume.fill(QList<qint64>(nv, 0), k);
    m_vsote.Nastavljeno.fill(QList<bool>(nv, false), k);
}

void TDM022Pisec::PristejVsote()
{
    const QList<TCelica> &celice = m_tek->celice;
    const qsizetype n = celice.size();
    const qsizetype nv = m_vzorecVsote.size();
    const int key = m_opis.PoljeVrste - 1;
    if (!m_opis.EnaVsota && (key < 0 || key >= n))
        return;
    const int named = m_opis.PoljeZapisa - 1;
    for (qsizetype r = 0; r < m_vsote.Vrste.size(); ++r) {
        if (!m_opis.EnaVsota) {
            // The kinds compare as texts: equal bytes are equal texts unless the code page lost
            // characters on either side.
            const TCelica &vrsta = celice.at(key);
            if (key >= nv || vrsta.Bajti != m_vsote.Vrste.at(r))
                continue;
            if ((!vrsta.BrezIzgube || !m_vsote.VrsteBrezIzgube.at(r)) && besediloCelice(vrsta) != m_vrste.at(r))
                continue;
        }
        QList<TCelica> &vrednosti = m_vsote.Vrednosti[r];
        QList<bool> &nastavljeno = m_vsote.Nastavljeno[r];
        for (int c : m_opis.KopijaVsote)
            if (c >= 1 && c <= nv && c <= n) {
                kopiraj(vrednosti[c - 1], celice.at(c - 1));
                nastavljeno[c - 1] = true;
            }
        for (qsizetype i = 0; i < m_tek->izVrsticeSo.size(); ++i)
            if (m_tek->izVrsticeSo.at(i)) {
                kopiraj(vrednosti[i], m_tek->izVrstice.at(i));
                nastavljeno[i] = true;
            }
        QList<qint64> &sume = m_vsote.Sume[r];
        for (qsizetype i = 0; i < n; ++i) {
            const TPolje &p = m_vzorec.at(i);
            if (!p.Stevilcno)
                continue;
            const qint64 value = celice.at(i).Stevilo;
            const qsizetype target = p.Sestevek < 0 ? i : p.Sestevek - 1;
            if (target >= 0 && target < nv)
                sume[target] = qint64(quint64(sume[target]) + quint64(value));
            if (value < 0)
                m_tek->napake->DodajOpozorilo(QStringLiteral("Negativne vrednosti v podatkih! Zapis: ")
                                              + (named >= 0 && named < n ? besediloCelice(celice.at(named)) : QString())
                                              + QStringLiteral(", ") + p.Opis + QLatin1Char('=') + besediloCelice(celice.at(i)));
        }
        m_vsote.Uporabljeno[r] = true;
    }
}

// Fills the fields of the line being made (those flagged) from the current row, or only the
// running number when there is no row; reports values that do not fit.
void TDM022Pisec::napolni(const QList<bool> &polja, bool izVrstice)
{
    Tek &t = *m_tek;
    const qsizetype n = m_vzorec.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!polja.at(i))
            continue;
        TCelica &c = t.celice[i];
        Nacrt &nc = t.nacrt[i];
        const TPolje &p = m_vzorec.at(i);
        switch (nc.vir) {
        case Vir::ZapSt:
            c.Bajti.resize(0);
            dodajStevilo(c.Bajti, t.zapSt);
            c.BrezIzgube = true;
            c.Stevilo = t.zapSt;
            break;
        case Vir::Manjka:
            if (izVrstice && !m_manjkajoci.contains(p.Stolpec)) {
                m_manjkajoci.insert(p.Stolpec);
                showMessage(MessageKind::Error, QStringLiteral("Ni polja ") + p.Stolpec + m_opis.NiPoljaKonec);
            }
            break;
        case Vir::Konstanta:
            break;
        case Vir::Stolpec:
            if (!izVrstice)
                break;
            if (p.Mnozitelj > 0 && !p.MnoziteljStolpec.isEmpty())
                nc.branje.mnozitelj = nc.pogoj && p.MnoziteljVrednosti.contains(besedilo(t.vrstice->value(*nc.pogoj))) ? p.Mnozitelj : 1;
            napolniCelico(*t.vrstice, nc.branje, c);
            break;
        }
    }
    const int named = m_opis.PoljeZapisa - 1;
    for (qsizetype i = 0; i < n; ++i) {
        const TPolje &p = m_vzorec.at(i);
        if (polja.at(i) && p.Stevilcno && t.nacrt.at(i).vir != Vir::ZapSt && t.celice.at(i).Bajti.size() > p.Dolzina - p.Rezerva)
            // The field keeps its width (the last digits); the user learns that the file is wrong.
            t.napake->DodajNapako(QStringLiteral("Vrednost ne gre v polje! Zapis: ")
                                  + (named >= 0 && named < n ? besediloCelice(t.celice.at(named)) : QString()) + QStringLiteral(", ")
                                  + p.Opis + QLatin1Char('=') + besediloCelice(t.celice.at(i)));
    }
}

void TDM022Pisec::dodajVrstico(bool vsota, const QList<TCelica> &celice, const QList<int> &polja, const QByteArray &konec)
{
    const TVrsta &vzorec = vsota ? m_vzorecVsote : m_vzorec;
    const QList<Nacrt> &nacrt = vsota ? m_tek->nacrtVsote : m_tek->nacrt;
    QByteArray &out = m_tek->izhod;
    auto polje = [&](qsizetype i) {
        const TPolje &p = vzorec.at(i);
        const QByteArray &v = celice.at(i).Bajti;
        const Razpored r = razporedi(p, v.size());
        if (r.levo)
            out.append(r.levo, p.Stevilcno && p.Poravnava == QLatin1Char('D') ? '0' : nacrt.at(i).levo);
        const qsizetype at = out.size();
        out.append(v.constData() + r.od, r.koliko);
        // A control character that another program left in a text would break the line.
        for (char *b = out.data() + at, *e = b + r.koliko; b != e; ++b)
            if (quint8(*b) < 0x20 || *b == 0x7F)
                *b = ' ';
        if (r.desno)
            out.append(r.desno, r.desnoPresledki ? ' ' : nacrt.at(i).desno);
    };
    if (polja.isEmpty()) {
        for (qsizetype i = 0; i < vzorec.size(); ++i)
            polje(i);
    } else {
        for (int i : polja)
            if (i >= 1 && i <= vzorec.size())
                polje(i - 1);
    }
    out.append(konec);
    out.append("\r\n", 2);
}

int TDM022Pisec::PripraviDatoteko(DataSet &query, const QString &file) { return PripraviDatoteko(query, file, 0); }

int TDM022Pisec::PripraviDatoteko(DataSet &query, const QString &file, int izplacevalec)
{
    TFRM022Napake &napake = *FRM022Napake;
    napake.Pocisti();
    // The new file is made beside the name, private (0600) before it holds a byte, and written
    // through the descriptor that made it; it takes the name only while the name still holds
    // that very file. A link at the name is replaced, never written through: whoever can write
    // the folder could otherwise have the delivery file overwrite another file of the user. On
    // any failure the file that was there stays as it was.
    FileBeside beside(file, LinkAtName::Replace);
    QString why;
    if (!beside.create(&why))
        throw Error(QStringLiteral("Datoteke %1 ni mogoče ustvariti: %2").arg(file, why));
    // Unbuffered, on the same descriptor: the writer hands over large pieces, and a full disk is
    // then seen at the write that meets it, with its cause. Where the file has no descriptor to
    // share, its own (buffered) device is written; the flush before the commit tells the same.
    QFile unbuffered;
    QFileDevice *out = &beside.device();
    if (beside.device().handle() >= 0
        && unbuffered.open(beside.device().handle(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        out = &unbuffered;
    int lines = -1;
    try {
        lines = Zapisi(query, *out, napake, izplacevalec);
    } catch (...) {
        napake.PrikaziNapake();
        throw;
    }
    unbuffered.close();
    if (lines < 0) {
        napake.PrikaziNapake();
        throw Error(QStringLiteral("Napaka pri pisanju datoteke %1: %2").arg(file, m_errorString));
    }
    const bool committed = beside.commit({}, &why);
    napake.PrikaziNapake();
    if (!committed)
        throw Error(QStringLiteral("Napaka pri pisanju datoteke %1: %2")
                        .arg(file, why.isEmpty() ? QStringLiteral("Napaka pri pisanju.") : why));
    return lines;
}

namespace {
// The device refused a write: the run ends.
struct NapakaNaprave {};
} // namespace

int TDM022Pisec::Zapisi(DataSet &query, QIODevice &out, ErrorList &napake, int izplacevalec)
{
    napake.Pocisti();
    m_errorString.clear();
    m_manjkajoci.clear();
    m_vDatoteki = 0;
    int lines = 0;
    int prazna = 0;   // the line of an empty selection, which is not counted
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
    pripraviVsote();

    RowPass vrstice(query);
    Tek tek;
    tek.vrstice = &vrstice;
    const qsizetype n = m_vzorec.size();
    const qsizetype nv = m_vzorecVsote.size();
    auto nacrt = [&](const TPolje &p, bool stolpci) {
        Nacrt nc;
        nc.levo = bajt(p.PolniLevo);
        nc.desno = bajt(p.PolniDesno);
        nc.konstanta = celica(p.Vrednost);
        nc.konstanta.Stevilo = p.Stevilcno ? celo(p.Vrednost) : 0;
        if (jeZapSt(p)) {
            nc.vir = Vir::ZapSt;
        } else if (stolpci && !p.Stolpec.isEmpty()) {
            // Each field's column, found once; a missing one is named once.
            Branje &b = nc.branje;
            b.polje = query.findField(p.Stolpec);
            nc.vir = b.polje ? Vir::Stolpec : Vir::Manjka;
            b.datum = p.Datum;
            b.prazenDatum = celica(p.PrazenDatum);
            b.prazenDatumBesedilo = p.PrazenDatum;
            b.mnozitelj = p.Mnozitelj;
            b.prazno = celica(p.Datum || p.Mnozitelj > 0 ? QString() : m_opis.PraznaVrednost);
            b.praznoBesedilo = p.Datum || p.Mnozitelj > 0 ? QString() : m_opis.PraznaVrednost;
            b.stevilcno = p.Stevilcno;
            if (!p.MnoziteljStolpec.isEmpty())
                nc.pogoj = query.findField(p.MnoziteljStolpec);
        }
        return nc;
    };
    bool zapSt = false;
    for (qsizetype i = 0; i < n; ++i) {
        tek.nacrt << nacrt(m_vzorec.at(i), true);
        zapSt = zapSt || tek.nacrt.last().vir == Vir::ZapSt;
    }
    tek.celice.resize(n);
    for (qsizetype i = 0; i < n; ++i)
        kopiraj(tek.celice[i], tek.nacrt.at(i).konstanta);
    // The totals fields: the running number, those that the lines' numbers add into, and the
    // columns of a totals layout of its own, taken from the row last added.
    tek.sestet.fill(false, nv);
    for (qsizetype i = 0; i < n; ++i) {
        const TPolje &p = m_vzorec.at(i);
        const qsizetype target = p.Sestevek < 0 ? i : p.Sestevek - 1;
        if (p.Stevilcno && target >= 0 && target < nv)
            tek.sestet[target] = true;
    }
    tek.izVrstice.resize(nv);
    tek.izVrsticeSo.fill(false, nv);
    for (qsizetype i = 0; i < nv; ++i) {
        tek.nacrtVsote << nacrt(m_vzorecVsote.at(i), false);
        const TPolje &p = m_vzorecVsote.at(i);
        if (!m_opis.PoljaVsote.isEmpty() && !p.Stolpec.isEmpty() && tek.nacrtVsote.last().vir != Vir::ZapSt) {
            tek.izVrsticeSo[i] = true;
            tek.nacrtVsote[i].branje.polje = query.findField(p.Stolpec);
        }
    }
    tek.vsota.resize(nv);
    auto izbor = [&](const QList<int> &polja) {
        QList<bool> izbrana(n, polja.isEmpty());
        for (int i : polja)
            if (i >= 1 && i <= n)
                izbrana[i - 1] = true;
        return izbrana;
    };
    const QList<bool> poljaVrstice = izbor(m_opis.PoljaVrstice);
    const QList<bool> poljaGlave = izbor(m_opis.PoljaGlave);
    // The fields a totals line writes: only their sums must fit.
    QList<bool> poljaVsote(nv, m_opis.PoljaVsotneVrstice.isEmpty());
    for (int i : m_opis.PoljaVsotneVrstice)
        if (i >= 1 && i <= nv)
            poljaVsote[i - 1] = true;
    const QByteArray konecVrstice = toCp1250(m_opis.KonecVrstice);
    const QByteArray konecVsote = toCp1250(m_opis.KonecVsotneVrstice);
    const QByteArray konecGlave = toCp1250(m_opis.KonecGlave);
    Field *group = query.findField(m_opis.StolpecSkupine);
    Field *subgroup = m_opis.StolpecPodskupine.isEmpty() ? nullptr : query.findField(m_opis.StolpecPodskupine);
    auto field = [&](const QString &name) { return name.isEmpty() ? nullptr : query.findField(name); };
    Field *checkTaxpayer = field(preverjanje.StolpecZavezanca);
    Field *checkAmount = field(preverjanje.StolpecZneska);
    Field *checkKind = field(preverjanje.StolpecVrste);
    Field *checkResidency = field(preverjanje.StolpecRezidenta);
    Field *ownPayerRole = field(preverjanje.StolpecVlogeIzplacevalca);
    Field *ownTaxpayerRole = field(preverjanje.StolpecVlogeZavezanca);
    Field *ownYear = field(preverjanje.StolpecLeta);
    const bool ownRow = preverjanje.Preveri && ownPayerRole && ownTaxpayerRole && ownYear && checkTaxpayer
                        && (preverjanje.StolpecVrste.isEmpty() || checkKind) && (preverjanje.StolpecRezidenta.isEmpty() || checkResidency);
    const QString workingYear = ownRow ? DelovnoLeto() : QString();
    tek.napake = &napake;
    if (preverjanje.Preveri)
        tek.preveri = preverjanje.Preveri(napake);
    m_tek = &tek;
    struct Pospravi {
        TDM022Pisec *pisec;
        ~Pospravi() { pisec->m_tek = nullptr; }
    } pospravi{this};

    const qsizetype kos = qsizetype(1) << 20;
    tek.izhod.reserve(kos + 4096);
    auto flush = [&] {
        if (tek.izhod.isEmpty())
            return;
        if (!writeAll(out, tek.izhod, &m_errorString))
            throw NapakaNaprave{};
        tek.izhod.resize(0);
    };
    // A line of the file: counted and numbered.
    auto write = [&](bool vsota, const QList<TCelica> &celice, const QList<int> &polja, const QByteArray &konec) {
        dodajVrstico(vsota, celice, polja, konec);
        ++lines;
        ++tek.zapSt;
        if (tek.izhod.size() >= kos)
            flush();
    };
    // The closing rule: negative values ask for the data to be corrected and the file prepared
    // again.
    auto close = [&] {
        if (napake.ImaOpozorila && m_opis.ZakljucnaNapaka)
            napake.DodajNapako(QStringLiteral("Popravite negativne vrednosti in ponovite pripravo!"));
    };

    // The payer of a group, and the engine's form of it for a quick comparison.
    QVariant payer;
    bool payerSurov = false;
    RowCursor::Type payerTip = RowCursor::Type::Null;
    QString payerBesedilo;
    qint64 payerCelo = 0;
    double payerRealno = 0;
    auto zacniSkupino = [&] {
        payer = group ? vrstice.value(*group) : QVariant();
        const RowCursor *cur = vrstice.cursor();
        payerSurov = group && cur;
        if (!payerSurov)
            return;
        payerTip = cur->type(group->index());
        if (payerTip == RowCursor::Type::Text)
            payerBesedilo = cur->utf16(group->index()).toString();
        else if (payerTip == RowCursor::Type::Integer)
            payerCelo = cur->integer(group->index());
        else if (payerTip == RowCursor::Type::Real)
            payerRealno = cur->real(group->index());
        else if (payerTip != RowCursor::Type::Null)
            payerSurov = false;
    };
    // A value the engine holds as the group's first did is the same value for the layer too.
    auto vSkupini = [&] {
        if (!group)
            return true;
        if (const RowCursor *cur = vrstice.cursor(); cur && payerSurov) {
            const int col = group->index();
            const RowCursor::Type t = cur->type(col);
            if (t == payerTip
                && (t == RowCursor::Type::Null || (t == RowCursor::Type::Integer && cur->integer(col) == payerCelo)
                    || (t == RowCursor::Type::Real && cur->real(col) == payerRealno)
                    || (t == RowCursor::Type::Text && cur->utf16(col) == payerBesedilo)))
                return true;
        }
        return vrstice.value(*group) == payer;
    };
    // The upper-cased text of the subgroup's column; the engine's text of the row before is
    // known to give the same.
    QString podskupinaSurovo, podskupinaVelika;
    bool podskupinaZnana = false;
    auto podskupina = [&] {
        if (!subgroup)
            return QString();
        const RowCursor *cur = vrstice.cursor();
        const bool besedilo = cur && cur->type(subgroup->index()) == RowCursor::Type::Text;
        if (besedilo && podskupinaZnana && cur->utf16(subgroup->index()) == podskupinaSurovo)
            return podskupinaVelika;
        podskupinaVelika = kqz::besedilo(vrstice.value(*subgroup)).toUpper();
        podskupinaZnana = besedilo;
        if (besedilo)
            podskupinaSurovo = cur->utf16(subgroup->index()).toString();
        return podskupinaVelika;
    };
    // Whether the row is itself the one its line's test looks for: of the working year, its
    // payer a payer and its taxpayer a taxpayer, and the values the test compares text (as the
    // columns hold them; other values are left to the test).
    auto besediloJe = [&](const Field *f, QStringView expected) {
        if (const RowCursor *cur = vrstice.cursor())
            return cur->type(f->index()) == RowCursor::Type::Text && cur->utf16(f->index()) == expected;
        const QVariant v = vrstice.value(*f);
        return v.typeId() == QMetaType::QString && v.toString() == expected;
    };
    auto jeBesedilo = [&](const Field *f, bool orNull) {
        if (!f)
            return true;
        if (const RowCursor *cur = vrstice.cursor()) {
            const RowCursor::Type t = cur->type(f->index());
            return t == RowCursor::Type::Text || (orNull && t == RowCursor::Type::Null);
        }
        const QVariant v = vrstice.value(*f);
        return v.isNull() ? orNull : v.typeId() == QMetaType::QString;
    };
    auto svojaVrstica = [&] {
        return besediloJe(ownYear, workingYear) && besediloJe(ownPayerRole, u"P") && besediloJe(ownTaxpayerRole, u"Z")
               && jeBesedilo(group, false) && jeBesedilo(checkTaxpayer, false) && jeBesedilo(checkKind, false)
               && jeBesedilo(checkResidency, true);
    };
    // The text of a field of a totals line.
    const int key = m_opis.EnaVsota ? -1 : m_opis.PoljeVrste - 1;
    auto besediloVsote = [&](qsizetype r, qsizetype i) {
        if (i >= nv)
            return QString();
        if (tek.nacrtVsote.at(i).vir == Vir::ZapSt)
            return QString::number(tek.zapSt);
        if (m_vzorecVsote.at(i).Stevilcno && tek.sestet.at(i))
            return QString::number(m_vsote.Sume.at(r).at(i));
        if (m_vsote.Nastavljeno.at(r).at(i))
            return besediloCelice(m_vsote.Vrednosti.at(r).at(i));
        return i == key ? m_vrste.at(r) : m_vzorecVsote.at(i).Vrednost;
    };
    const int payerField = 1;

    try {
        bool ima = vrstice.next();
        if (!m_opis.PoljaGlave.isEmpty()) {
            napolni(poljaGlave, ima);
            write(false, tek.celice, m_opis.PoljaGlave, konecGlave);
        } else if (!ima && m_opis.PraznaVrstica) {
            // Not a line of the data: it is not counted.
            tek.izhod.append(toCp1250(m_opis.PraznaVrstica(izplacevalec))).append("\r\n", 2);
            prazna = 1;
        }
        while (ima) {
            zacniSkupino();
            const QString plan = podskupina();
            while (ima && vSkupini() && (subgroup ? podskupina() == plan : true)) {
                napolni(poljaVrstice, true);
                bool pisi = true;
                if (preverjanje.Preveri && !(ownRow && svojaVrstica())) {
                    auto text = [&](const Field *f) { return f ? besedilo(vrstice.value(*f)) : QString(); };
                    const bool ok = PreveriZapis(napake, besedilo(payer), text(checkTaxpayer), checkAmount ? stevilo(vrstice.value(*checkAmount)) : 0.0,
                                                 text(checkKind), text(checkResidency));
                    pisi = ok || pisiV;
                }
                if (pisi) {
                    for (qsizetype i = 0; i < nv; ++i) {
                        if (!tek.izVrsticeSo.at(i))
                            continue;
                        const Field *f = tek.nacrtVsote.at(i).branje.polje;
                        postavi(tek.izVrstice[i], f ? besedilo(vrstice.value(*f)) : QString());
                    }
                    PristejVsote();
                    write(false, tek.celice, m_opis.PoljaVrstice, konecVrstice);
                }
                ima = vrstice.next();
            }
            for (qsizetype r = 0; r < m_vsote.Vrste.size(); ++r) {
                if (!m_vsote.Uporabljeno.at(r))
                    continue;
                for (qsizetype i = 0; i < nv; ++i) {
                    const TPolje &p = m_vzorecVsote.at(i);
                    TCelica &c = tek.vsota[i];
                    if (tek.nacrtVsote.at(i).vir == Vir::ZapSt) {
                        c.Bajti.resize(0);
                        dodajStevilo(c.Bajti, tek.zapSt);
                    } else if (p.Stevilcno && tek.sestet.at(i)) {
                        c.Bajti.resize(0);
                        dodajStevilo(c.Bajti, m_vsote.Sume.at(r).at(i));
                        if (poljaVsote.at(i) && c.Bajti.size() > p.Dolzina - p.Rezerva)
                            napake.DodajNapako(QStringLiteral("Vsota ne gre v polje! Izplačevalec: ") + besediloVsote(r, payerField)
                                               + QStringLiteral(", ") + p.Opis + QLatin1Char('=') + QString::number(m_vsote.Sume.at(r).at(i)));
                    } else if (m_vsote.Nastavljeno.at(r).at(i)) {
                        kopiraj(c, m_vsote.Vrednosti.at(r).at(i));
                    } else if (i == key) {
                        kopiraj(c.Bajti, m_vsote.Vrste.at(r));
                    } else {
                        kopiraj(c, tek.nacrtVsote.at(i).konstanta);
                    }
                }
                write(true, tek.vsota, m_opis.PoljaVsotneVrstice, konecVsote);
            }
            PostaviVsote();
        }
        if (tek.zapSt - 1 > 0 && zapSt) {
            // The running number itself must fit its field.
            for (const TPolje &p : std::as_const(m_vzorec))
                if (jeZapSt(p) && QString::number(tek.zapSt - 1).size() > p.Dolzina - p.Rezerva)
                    napake.DodajNapako(QStringLiteral("Vrednost ne gre v polje! ") + p.Opis + QLatin1Char('=')
                                       + QString::number(tek.zapSt - 1));
        }
        flush();
    } catch (const NapakaNaprave &) {
        close();
        return -1;
    } catch (...) {
        close();
        throw;
    }
    close();
    m_vDatoteki = lines + prazna;
    return lines;
}

} // namespace kqz
