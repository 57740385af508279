#include "D022Pdoh.h"

namespace kqz {

TDM022PDoh *DM022PDoh = nullptr;

namespace {
TPolje polje(const char *opis, int dolzina, char poravnava, int rezerva, bool stevilcno, const char *stolpec, int mnozitelj = 0)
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
} // namespace

TOpisDatoteke OpisVirDat()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIR.DAT");
    // clang-format off
    o.Polja = {
        polje("Leto",                           2, 'D', 0, false, "LL"),
        polje("Davčna številka Izplačevalca",   8, 'L', 0, false, "DavIz"),
        polje("ZapSt",                          7, 'D', 0, true,  ""),
        polje("Davčna številka zavezanca",      8, 'L', 0, false, "DavZa"),
        polje("Ime zavezanca",                 20, 'L', 0, false, "NazZa"),
        polje("Priimek zavezanca",             20, 'L', 0, false, "PriZa"),
        polje("Vrsta prejemka",                 4, 'L', 0, false, "Sifra"),
        polje("Bruto",                         12, 'D', 1, true,  "Znesek", 100),
        polje("Normirani odhodki",             12, 'D', 1, true,  "Stroski", 100),
        polje("Prispevki za socijalno varnost",12, 'D', 1, true,  "Prispevki", 100),
        polje("Akontacija v RS",               12, 'D', 1, true,  "AkontacijaRS", 100),
        polje("Rezidentstvo",                   1, 'D', 0, false, "Rez"),
        polje("UpokVzd",                        1, 'D', 0, false, "UpVz"),
        polje("Akontacija v tujini",           12, 'D', 1, true,  "AkontacijaEU", 100),
        polje("Prazno polje",                  14, 'D', 0, false, ""),
    };
    // clang-format on
    o.StolpecSkupine = QStringLiteral("DavIz");
    o.PoljeVrste = 7;
    o.PoljeZapisa = 4;
    o.SQLVrst = QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM VrstaDoh"), QStringLiteral("ORDER BY Sifra")};
    return o;
}

TDM022PDoh::TDM022PDoh(QObject *parent) : TDM022Pisec(OpisVirDat(), parent)
{
    setObjectName(QStringLiteral("DM022PDoh"));
    // One line per payer, taxpayer, income code, residence and pensioner mark, grouped by the
    // keys: two taxpayers that share a tax number and a name stay apart. The marks and the year
    // group by their exact text.
    QVdh.SQL = QStringList{
        QStringLiteral("SELECT VIR.LL AS LL, VIR.UpoVzd AS UpVz, VIR.Rezident AS Rez, SUM(VIR.Znesek) AS Znesek, "
                       "SUM(VIR.Stroski) AS Stroski, SUM(VIR.AkontacijaRS) AS AkontacijaRS, SUM(VIR.AkontacijaEU) AS AkontacijaEU, "
                       "SUM(VIR.Prispevki) AS Prispevki, ZAV.DavSt AS DavZa, ZAV.P_Oseba AS NazZa, ZAV.Priimek AS PriZa, "
                       "VRSTADOH.Sifra AS Sifra, IZP.DavSt AS DavIz"),
        QStringLiteral("FROM VirDoh VIR JOIN POsebe IZP ON IZP.ID_POsebe = VIR.ID_POsebe "
                       "JOIN POsebe ZAV ON ZAV.ID_POsebe = VIR.ID_Zavezanec "
                       "JOIN VrstaDoh VRSTADOH ON VRSTADOH.ID_VrstaDoh = VIR.ID_VrstaDoh"),
        QStringLiteral("GROUP BY VIR.LL COLLATE BINARY, VIR.ID_POsebe, VIR.ID_Zavezanec, VIR.ID_VrstaDoh, VIR.Rezident COLLATE BINARY, "
                       "VIR.UpoVzd COLLATE BINARY"),
        // Tax numbers and codes are digits: their plain order is the order of the collation.
        QStringLiteral("ORDER BY DavIz COLLATE BINARY, DavZa COLLATE BINARY, VIR.ID_Zavezanec, Sifra COLLATE BINARY"),
    };
}

} // namespace kqz
