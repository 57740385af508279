/*
 * Checks a VIRPOVP.DAT record for negative amounts, a period that ends before it starts, and From
 * and To years that the income code does not allow; these findings are errors. It then looks in
 * the MORVIK database for a VIR.DAT amount with the same code, payer, taxpayer and residence in
 * the working year, and warns if there is none or if that amount is smaller than this income.
 */
#include "UKVpov.h"

#include "D022Vir.h"
#include "F022DVir.h"
#include "F022Napake.h"
#include "database.h"

#include <optional>

namespace kqz::UKVpov {

namespace {
// A period field as a whole number; none for an empty or other text.
std::optional<int> whole(const Field &f)
{
    // Trims before converting, so ' 7 ' gives 7; an empty or non-numeric text fails toInt and
    // gives no value.
    bool ok = false;
    const int v = f.asString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

void KontrolaZapisa(TFRM022DVir &form)
{
    const double znesek = form.Znesek(QStringLiteral("Znesek"));
    if (znesek < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Dohodek ne sme biti manjši od 0 "));
    if (form.Znesek(QStringLiteral("Prispevki")) < 0)
        FRM022Napake->DodajNapako(QStringLiteral("Prispevki za socialno varnost ne smejo biti manjši od 0 "));

    const auto mesOd = whole(form.Polje(QStringLiteral("MesOd")));
    const auto letoOd = whole(form.Polje(QStringLiteral("LetoOd")));
    const auto mesDo = whole(form.Polje(QStringLiteral("MesDo")));
    const auto letoDo = whole(form.Polje(QStringLiteral("LetoDo")));
    // Year times 100 plus month orders the periods: from 12/2012 to 1/2012 gives 201201 < 201212,
    // which is an error. A missing or non-numeric part skips this check.
    if (mesOd && letoOd && mesDo && letoDo && *letoDo * 100 + *mesDo < *letoOd * 100 + *mesOd)
        FRM022Napake->DodajNapako(QStringLiteral("Od mesec in od leto ne smeta biti večja od Do mesec in Do leto"));

    // The years are compared as texts with the year the rules were made for.
    const QString od = form.Polje(QStringLiteral("LetoOd")).asString();
    const QString doo = form.Polje(QStringLiteral("LetoDo")).asString();
    const QString leto = QStringLiteral("2013");
    const QString sifraText = form.DM().SifraKode();
    const int sifra = sifraText.toInt();
    // Texts compare character by character: '2012' is below '2013', but '999' is not, because '9'
    // sorts after '2'.
    if (od >= leto && sifra != 4100)
        FRM022Napake->DodajNapako(QStringLiteral("Leto od mora biti manjše od 2013 pri vrsti dohodka različni od 4100 "));
    if (doo >= leto && sifra != 4100 && sifra != 6300)
        FRM022Napake->DodajNapako(QStringLiteral("Leto do mora biti manjše od 2013 pri vrsti dohodka različni od 4100 ali 6300 "));
    // For code 4100 the two checks above are skipped, so this one alone refuses both years equal
    // to the text.
    if (od == leto && doo == leto && sifra == 4100)
        FRM022Napake->DodajNapako(QStringLiteral("Leto od in leto do ne smeta biti 2013 pri vrsti dohodka 4100 "));
    if (doo > leto && sifra == 6300)
        FRM022Napake->DodajNapako(QStringLiteral("Leto do mora biti manjše ali enako 2013 pri vrsti dohodka 6300 "));

    // The same code of VIR.DAT for the pair and residence in the working year.
    const QString rezident = form.Rezident();
    // Any residence other than exactly R is named as non-resident in the texts.
    const QString kdo = rezident == QLatin1String("R") ? QStringLiteral("rezidenta") : QStringLiteral("nerezidenta");
    const QString zacetek = QStringLiteral("Med podatki VIR.DAT - o izplačanih dohodkih za tega ") + kdo;
    try {
        const KindSheet &s = form.Sheet();
        // The bound values follow the placeholders in order: working year, payer, taxpayer,
        // residence and the code as text.
        QSqlQuery q = execSql(openConnection(QStringLiteral("MORVIK")),
                              QStringLiteral("SELECT ID_VIRDOH, Znesek as Znesek\n"
                                             "FROM VIRDOH, VRSTADOH\n"
                                             "WHERE VIRDOH.LL=?\n"
                                             "      AND VIRDOH.ID_POsebe = ?\n"
                                             "      AND VIRDOH.ID_Zavezanec = ?\n"
                                             "      AND VIRDoh.rezident=?\n"
                                             "      AND VIRDOH.ID_VRSTADOH= VRSTADOH.ID_VRSTADOH\n"
                                             "      AND VRSTADOH.SIFRA= ?"),
                              {DelovnoLeto(), form.Polje(s.payerField).value(), form.Polje(s.taxpayerField).value(), rezident, sifraText});
        // Only the first row returned is compared. Its second column is the VIR.DAT Znesek, and a
        // smaller amount warns: 80 there against 100 here.
        if (!q.next())
            FRM022Napake->DodajOpozorilo(zacetek + QStringLiteral(" ni podatka za vrsto dohodka s to oznako!"));
        else if (q.value(1).toDouble() < znesek)
            FRM022Napake->DodajOpozorilo(zacetek + QStringLiteral(" je znesek pri tej vrsti dohodka ") +
                                         QStringLiteral(" manjši kot pri isti vrsti, ki se povpreči!"));
    } catch (const std::exception &) {
        // A comparison that cannot be made adds nothing.
    }
}

} // namespace kqz::UKVpov
