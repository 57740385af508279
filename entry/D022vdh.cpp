/*
 * Builds, on first call, the KindSheet for VIR.DAT and returns it by reference. The sheet covers
 * the VirDoh table with kinds from VRSTADOH, and five amounts, each tied to a VRSTADOH column from
 * Z8 to Z11. The grid and list columns are written as braced entries, not through the stolpci
 * helpers, which this file neither includes nor uses. It is the only sheet here to set the
 * code-2500 check, a TaxpayerNumberRule, the summary box and a foreign-tax field.
 */
#include "D022vdh.h"

#include "UKVdoh.h"

namespace kqz {

const KindSheet &ListVdh()
{
    // Initialized once, thread-safe; later calls return the same object.
    static const KindSheet sheet = [] {
        // Two decimals, used by every amount column of both the grid and the list.
        const QString amount = QStringLiteral("#,###,###,##0.00");
        KindSheet s;
        s.file = QStringLiteral("VIR.DAT");
        s.entryName = QStringLiteral("FRM022DVdh");
        s.listName = QStringLiteral("FRM022SVdh");
        s.criterionName = QStringLiteral("FRM022Kvdh");
        s.dataName = QStringLiteral("DM022vdh");
        s.criterionDataName = QStringLiteral("DM022Kvdh");
        s.table = QStringLiteral("VirDoh");
        s.keyField = QStringLiteral("ID_VIRDOH");
        s.codeTable = QStringLiteral("VRSTADOH");
        s.codeField = QStringLiteral("ID_VrstaDoh");
        s.codeKeyColumn = QStringLiteral("ID_VRSTADOH");
        // Unlike VIRODIV.DAT's text, this one says "vira" where that one says "vrsta dohodka".
        s.missingCodeText = QStringLiteral("FRM022DVdh: Izbranega vira ni med podatki");
        // In the tab order of the boxes, which is also the order of the integer-digit checks.
        s.amounts = {
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), QStringLiteral("DBEdit2"), QStringLiteral("Dohodek"), QStringLiteral("Z8"), true},
            {QStringLiteral("Stroski"), QStringLiteral("Normirani stroški"), QStringLiteral("DBEdit3"), QStringLiteral("Norm. stroški"), QStringLiteral("Z9")},
            {QStringLiteral("Prispevki"), QString(), QStringLiteral("DBEdit6"), QStringLiteral("Prispevki"), QStringLiteral("Z11")},
            {QStringLiteral("AkontacijaRS"), QStringLiteral("Znesek akontacije dohodnine"), QStringLiteral("DBEdit4"), QStringLiteral("Znesek akont. doh."),
             QStringLiteral("Z10a")},
            {QStringLiteral("AkontacijaEU"), QStringLiteral("Odbitek davka tujina"), QStringLiteral("DBEdit5"), QStringLiteral("Odbitek davka tujina"),
             QStringLiteral("Z10b")},
        };
        // The same column as the fifth amount, named again as the foreign-tax field.
        s.foreignTaxField = QStringLiteral("AkontacijaEU");
        s.code2500Check = true;
        // The other sheets here set residentCheck and taxpayersWithoutZeros instead. This one sets
        // a TaxpayerNumberRule.
        s.taxpayerRule = TaxpayerNumberRule::NonResidentAllowed;
        s.KontrolaZapisa = UKVdoh::KontrolaZapisa;
        // Both the kind and REZIDENT are named, so a kind entered once as resident and once as
        // non-resident differs in one of the two.
        s.duplicateColumns = {QStringLiteral("ID_VrstaDoh"), QStringLiteral("REZIDENT")};
        // Each braced entry here gives the name first and the SQL expression fifth, then the
        // format. For example, Sifra is read from vd.Sifra and captioned Vrsta, at width 38.
        // AkontacijaEU has width 0 but true.
        s.gridColumns = {
            {QStringLiteral("Sifra"), QStringLiteral("Vrsta"), 38, true, QStringLiteral("vd.Sifra")},
            {QStringLiteral("Datum"), QString(), 0, false, QStringLiteral("vir.Datum")},
            {QStringLiteral("Id_VirDoh"), QString(), 0, false, QStringLiteral("vir.Id_VirDoh")},
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 100, true, QStringLiteral("vir.Znesek"), amount},
            {QStringLiteral("Stroski"), QStringLiteral("Norm. stroški"), 100, true, QStringLiteral("vir.Stroski"), amount},
            {QStringLiteral("Prispevki"), QString(), 100, true, QStringLiteral("vir.Prispevki"), amount},
            {QStringLiteral("AkontacijaRS"), QStringLiteral("Znesek akont. doh."), 100, true, QStringLiteral("vir.AkontacijaRS"), amount},
            {QStringLiteral("AkontacijaEU"), QStringLiteral("Odbitek davka tujina"), 0, true, QStringLiteral("vir.AkontacijaEU"), amount},
            {QStringLiteral("Rezident"), QString(), 50, true, QStringLiteral("vir.Rezident")},
        };
        // The NazZa expression wraps each name part in COALESCE, so a NULL first name turns Novak
        // and NULL into 'Novak ' rather than NULL. COLLATE SL sorts the result by the SL
        // collation. Entries with no expression name a column of the query as is.
        s.listColumns = {
            {QStringLiteral("NazIz"), QStringLiteral("Zavezanec za dajanje podatkov; NazIz,NazZa,Sifra;0"), 18, true, QStringLiteral("izp.P_oseba")},
            {QStringLiteral("NazZa"), QStringLiteral("Davčni zavezanec; NazZa,NazIz,Sifra;1"), 20, true,
             QStringLiteral("(COALESCE(zav.Priimek, '') || ' ' || COALESCE(zav.P_oseba, '')) COLLATE SL")},
            {QStringLiteral("Sifra"), QStringLiteral("Vrsta dohodka;Sifra,NazIz,NazZa;2"), 4, true, QStringLiteral("vd.Sifra")},
            {QStringLiteral("Naziv"), QStringLiteral("Vrsta osebnega prejemka"), 0, false, QStringLiteral("vd.Naziv")},
            {QStringLiteral("ID_VIRDOH"), QStringLiteral("Ident vira dohodnine"), 0, false},
            {QStringLiteral("ID_POsebe"), QStringLiteral("ID_Izplačevalec"), 0, false},
            {QStringLiteral("ID_Zavezanec"), QString(), 0, false},
            {QStringLiteral("ID_VrstaDoh"), QString(), 0, false},
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 0, true, QString(), amount},
            {QStringLiteral("Stroski"), QStringLiteral("Normirani stroški"), 0, true, QString(), amount},
            {QStringLiteral("Prispevki"), QString(), 0, true, QString(), amount},
            {QStringLiteral("AkontacijaRS"), QStringLiteral("Znesek akont. doh."), 0, true, QString(), amount},
            {QStringLiteral("AkontacijaEU"), QStringLiteral("Odbitek davka tujina"), 0, true, QString(), amount},
            {QStringLiteral("LL"), QStringLiteral("Leto"), 0, false},
            {QStringLiteral("DavIz"), QStringLiteral("DŠ izplačevalca"), 0, false, QStringLiteral("izp.DavSt")},
            {QStringLiteral("DavZa"), QStringLiteral("DŠ zavezanca"), 0, false, QStringLiteral("zav.DavSt")},
            {QStringLiteral("Rezident"), QString(), 0, true},
        };
        s.deleteTable = QStringLiteral("virdoh");
        s.printTitle = QStringLiteral("Seznam izplačanih dohodkov");
        s.criterionTable = QStringLiteral("oov.dat");
        s.criterionCodeColumn = QStringLiteral("Id_VrstaDoh");
        // The only sheet here that sets summaryBox.
        s.summaryBox = true;
        s.entryCaption = QStringLiteral("FRM022Ddoh - Vnos in pregled VIR.DAT - podatkov o izplačanih dohodkih");
        s.listCaption = QStringLiteral("FRM022Sdoh - Seznam VIR.DAT - podatkov o izplačanih dohodkih");
        s.criterionCaption = QStringLiteral("FRM022Kdoh - Kriterij VIR.DAT - podatkov o izplačanih dohodkih ");
        s.recordMenu = QStringLiteral("Vir");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\vnos podatkov za VIR.htm");
        // Built at 720 wide, wider than the 640 and 660 of the other sheets, with five amount
        // columns in its grid.
        s.entrySize = QSize(720, 480);
        return s;
    }();
    return sheet;
}

} // namespace kqz
