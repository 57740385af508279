#include "D022Pdoh.h"

#include "U022Vzorci.h"

namespace kqz {

TDM022PDoh *DM022PDoh = nullptr;

TOpisDatoteke OpisVirDat()
{
    TOpisDatoteke o;
    o.Datoteka = QStringLiteral("VIR.DAT");
    // clang-format off
    o.Polja = GlavaVrstice() + TVrsta{
        Polje("Vrsta prejemka",                 4, 'L', 0, false, "Sifra"),
        Polje("Bruto",                         12, 'D', 1, true,  "Znesek", 100),
        Polje("Normirani odhodki",             12, 'D', 1, true,  "Stroski", 100),
        Polje("Prispevki za socijalno varnost",12, 'D', 1, true,  "Prispevki", 100),
        Polje("Akontacija v RS",               12, 'D', 1, true,  "AkontacijaRS", 100),
        Polje("Rezidentstvo",                   1, 'D', 0, false, "Rez"),
        Polje("UpokVzd",                        1, 'D', 0, false, "UpVz"),
        Polje("Akontacija v tujini",           12, 'D', 1, true,  "AkontacijaEU", 100),
        Polje("Prazno polje",                  14, 'D', 0, false, ""),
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
        // Tax numbers and codes are digits: their plain order is the order of the collation. The
        // taxpayer's key only breaks ties between taxpayers who share a number ("00000000").
        QStringLiteral("ORDER BY DavIz COLLATE BINARY, DavZa COLLATE BINARY, Sifra COLLATE BINARY, VIR.ID_Zavezanec"),
    };
}

TDM022PDoh::~TDM022PDoh()
{
    if (DM022PDoh == this)
        DM022PDoh = nullptr;
}

} // namespace kqz
