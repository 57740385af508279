/*
 * Builds the columns and the income box shared by the income kinds. Each public function fixes the
 * field name and SQL expression of one column and passes the caller's title, width and visibility
 * to makeColumn. Dohodek fills a KindAmount the same way, and TriVrstniRedi puts three columns
 * together as the family's sort orders.
 */
#include "U022ViriStolpci.h"

namespace kqz::stolpci {

namespace {
// Fills every member of KindColumn from its arguments; an omitted expression or format stays an
// empty string, so Skrit and Znesek columns carry no expression.
KindColumn makeColumn(const QString &field, const QString &title, int width, bool visible, const QString &expression = QString(),
                  const QString &format = QString())
{
    KindColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.visible = visible;
    c.expression = expression;
    c.format = format;
    return c;
}
} // namespace

KindColumn NazIz(const QString &title, int width) { return makeColumn(QStringLiteral("NazIz"), title, width, true, QStringLiteral("izp.P_oseba")); }

KindColumn NazZa(const QString &title, int width)
{
    // COALESCE turns a missing surname or name into an empty text before joining, so one NULL half
    // does not empty the whole name: surname NULL and name 'B' give ' B'.
    return makeColumn(QStringLiteral("NazZa"), title, width, true, QStringLiteral("(COALESCE(zav.Priimek, '') || ' ' || COALESCE(zav.P_oseba, '')) COLLATE SL"));
}

KindColumn Sifra(const QString &title, const QString &column, int width) { return makeColumn(QStringLiteral("Sifra"), title, width, true, column); }

// Unlike DavZa, its title, zero width and hidden state are fixed here.
KindColumn DavIz() { return makeColumn(QStringLiteral("DavIz"), QStringLiteral("DŠ izplačevalca"), 0, false, QStringLiteral("izp.DavSt")); }

KindColumn DavZa(const QString &title, int width, bool visible) { return makeColumn(QStringLiteral("DavZa"), title, width, visible, QStringLiteral("zav.DavSt")); }

KindColumn Skrit(const QString &field, const QString &title) { return makeColumn(field, title, 0, false); }

KindColumn Znesek(const QString &field, const QString &title, const QString &format) { return makeColumn(field, title, 0, true, QString(), format); }

KindColumn Mreza(const QString &expression, const QString &field, const QString &title, int width, bool visible, const QString &format)
{
    return makeColumn(field, title, width, visible, expression, format);
}

KindAmount Dohodek(bool required)
{
    KindAmount a;
    a.field = QStringLiteral("Znesek");
    a.label = a.caption = QStringLiteral("Dohodek");
    a.control = QStringLiteral("DBEdit2");
    a.tag = 1;
    a.required = required;
    return a;
}

// Each title carries, after its label, the fields it sorts by and a number that follows the list's
// order: 0, 1 and 2.
QList<KindColumn> TriVrstniRedi(int izpWidth, int zavWidth, const QString &codeColumn)
{
    return {NazIz(QStringLiteral("Zavezanec za dajanje podatkov; NazIz,NazZa,Sifra;0"), izpWidth),
            NazZa(QStringLiteral("Davčni zavezanec; NazZa,NazIz,Sifra;1"), zavWidth),
            Sifra(QStringLiteral("Vrsta dohodka;Sifra,NazIz,NazZa;2"), codeColumn)};
}

} // namespace kqz::stolpci
