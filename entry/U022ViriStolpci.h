#pragma once
// The columns that the income kinds' lists and grids share: the payer's and taxpayer's names and
// tax numbers, the code, the keys and the amounts.

#include "U022Vir.h"

namespace kqz::stolpci {

inline const QString kZnesek = QStringLiteral("#,###,###,##0.00");

// The payer's name (`izp.P_oseba`) and the taxpayer's surname and name, titled with the label
// that declares their sort order ("Zavezanec za dajanje podatkov; NazIz,NazZa,Sifra;0").
KindColumn NazIz(const QString &title, int width = 18);
KindColumn NazZa(const QString &title, int width = 20);
// The code from the code list `vd`, shown as `Sifra`.
KindColumn Sifra(const QString &title, const QString &column = QStringLiteral("vd.Sifra"), int width = 4);
// The tax numbers of the payer and the taxpayer, hidden.
KindColumn DavIz();
KindColumn DavZa(const QString &title = QStringLiteral("DŠ zavezanca"), int width = 0, bool visible = false);
// A column of the income table, hidden.
KindColumn Skrit(const QString &field, const QString &title = QString());
// An amount of the income table, shown.
KindColumn Znesek(const QString &field, const QString &title, const QString &format = kZnesek);
// A grid column: the expression as selected, its field, its title and width.
KindColumn Mreza(const QString &expression, const QString &field, const QString &title = QString(), int width = 0, bool visible = true,
                 const QString &format = QString());

// The one income box "Dohodek" of a kind without rule columns: 9 integer digits and 2 decimals,
// refused when 0, required only where the kind says so.
KindAmount Dohodek(bool required);

// The three orders of the family: by payer, by taxpayer, by code.
QList<KindColumn> TriVrstniRedi(int izpWidth = 18, int zavWidth = 20, const QString &codeColumn = QStringLiteral("vd.Sifra"));

} // namespace kqz::stolpci
