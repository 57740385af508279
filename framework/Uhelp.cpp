/*
 * The help pages of the program's windows and commands, set up once in the constructor of the
 * global HelpRec when the program starts. Fixed topics are set in the initializer list; the body
 * then fills two maps keyed by delivery file name: Dostava gives the page of each delivery command
 * and Vnos the page of each entry window. The body builds some of its pages from the DostavaULMO
 * and PogostaVprasanja fields, which the initializer list has already set.
 */
#include "Uhelp.h"

namespace kqz {

THelpRec HelpRec;

THelpRec::THelpRec()
    : Izplacevalci(QStringLiteral("Podatki\\Evidence zavezancev\\izplačevalcev\\Pregled\\Izplačevalci\\Delodajalci.htm")),
      IzplacevalciVnos(QStringLiteral("Podatki\\Evidence zavezancev\\izplačevalcev\\Vnos\\Izplačevalci\\Delodajalci.htm")),
      Zavezanci(QStringLiteral("Podatki\\Evidence zavezancev\\izplačevalcev\\Vnos\\Zavezanci\\Zavarovanci.htm")),
      Skupnosti(QStringLiteral("Podatki\\Evidence zavezancev\\skupnosti\\Vnos\\skupnosti\\Skupnosti.htm")),
      PregledPodatkov(QStringLiteral("Podatki\\Podatki dohodnine\\Pregled podatkov.htm")),
      IzpisPodatkov(QStringLiteral("Podatki dohodnine\\Izpis podatkov.htm")),
      DostavaULMO(QStringLiteral("Podatki dohodnine\\Dostava podatkov na ULMO.htm")),
      PogostaVprasanja(QStringLiteral("Pogosta vprasanja\\Pogosta vprasanja.htm")),
      UvozPodatkov(QStringLiteral("Podatki dohodnine\\Uvoz podatkov\\uvoz podatkov.htm")),
      UmikPodatkov(QStringLiteral("Podatki\\Podatki dohodnine\\Umik podatkov.htm")),
      DeloSProgramom(QStringLiteral("Splosno o programu\\Delo s programom.htm")),
      Pomoc(QStringLiteral("Pomoc\\Pomoc.htm"))
{
    // The three main delivery files share the general delivery page.
    for (const char *file : {"VIR.DAT", "VIRPOVP.DAT", "VIRAPS.DAT"})
        Dostava.insert(QLatin1String(file), DostavaULMO);
    for (const char *file : {"VIR5200.DAT", "VIR5900.DAT", "VIRIFI.DAT", "VIROBR.DAT", "VIRODIV.DAT", "VIRPON.DAT",
                             "VIROPR.DAT", "VIRPN2.DAT", "VIRVDC.DAT", "VIRINVA.DAT", "VIR6600.DAT", "VIROPRKM.DAT",
                             "VIRSUB.DAT", "VIRSKUPKM.DAT"}) {
        const QString name = QLatin1String(file);
        // The page is named after the file without ".DAT": "VIR5200.DAT" gives "...\Dostava
        // podatkov za VIR5200.htm".
        Dostava.insert(name, QStringLiteral("Podatki dohodnine\\Dostava podatkov na ULMO\\Dostava podatkov za ")
                                 + name.chopped(4) + QStringLiteral(".htm"));
    }

    for (const char *kind : {"VIR", "VIRAPS", "VIRPOVP"})
        Vnos.insert(QLatin1String(kind) + QStringLiteral(".DAT"),
                    QStringLiteral("Podatki dohodnine\\Vnos podatkov\\vnos podatkov za ") + QLatin1String(kind) + QStringLiteral(".htm"));
    // Only the key is upper-cased; the page keeps the spelling listed, so "Vir5200" gives the key
    // "VIR5200.DAT" and the page "...\Vnos podatkov Vir5200.htm".
    for (const char *kind : {"Vir5200", "VIRIFI", "VIR5900", "VIROBR", "VIRODIV", "VIRPN2", "VIRVDC", "VIRINVA", "VIRPON",
                             "VIR6600", "VIRSKUPKM"})
        Vnos.insert(QString::fromLatin1(kind).toUpper() + QStringLiteral(".DAT"),
                    QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov ") + QLatin1String(kind) + QStringLiteral(".htm"));
    // These entry windows have no page of their own and open the frequent questions page.
    for (const char *file : {"VIROPR.DAT", "VIROPRKM.DAT", "VIRSUB.DAT"})
        Vnos.insert(QLatin1String(file), PogostaVprasanja);
}

} // namespace kqz
