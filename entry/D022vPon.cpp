#include "D022vPon.h"

#include "UKVPon.h"

namespace kqz {

TDM022vPon *DM022vPon = nullptr;

const KindSheet &ListVPon()
{
    static const KindSheet sheet = [] {
        const QString amount = QStringLiteral("#,###,###,##0.00");
        KindSheet s;
        s.file = QStringLiteral("VIRPON.DAT");
        s.table = QStringLiteral("VirPon");
        s.keyField = QStringLiteral("ID_VirPon");
        s.codeTable = QStringLiteral("VRSTAPON");
        s.codeField = QStringLiteral("ID_VrstaPon");
        s.codeKeyColumn = QStringLiteral("ID_VRSTAPON");
        s.codeNameBox = QStringLiteral("EOprostitev");
        s.missingCodeText = QStringLiteral("FRM022DVPon: Izbranega vrsta dohodka ni med podatki");
        // The income is always asked for; the others by their rule letter ("X": not 0 either).
        s.amounts = {
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), QStringLiteral("DBEdit2"), QStringLiteral("Dohodek")},
            {QStringLiteral("Dohodnina"), QStringLiteral("Prispevki"), QStringLiteral("DBEdit1"), QStringLiteral("Prispevki"), QStringLiteral("Z9"), true},
            {QStringLiteral("ZnesekO"), QStringLiteral("Dohodek za obd."), QStringLiteral("DBEdit4"), QStringLiteral("Dohodek za obd."), QStringLiteral("Z11"), true},
            {QStringLiteral("DohodninaO"), QStringLiteral("Prisp. dohodka za obd."), QStringLiteral("DBEdit5"), QStringLiteral("Pris. doh. za obd."),
             QStringLiteral("Z12"), true},
        };
        // The payment date has controls of its own in the entry window.
        s.hiddenDate = false;
        s.KontrolaZapisa = UKVPon::KontrolaZapisa;
        s.gridColumns = {
            {QStringLiteral("Sifra"), QStringLiteral("Vrsta"), 38, true, QStringLiteral("vd.Sifra")},
            {QStringLiteral("Id_VirPon"), QString(), 0, false, QStringLiteral("vir.Id_VirPon")},
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 90, true, QStringLiteral("vir.Znesek"), amount},
            {QStringLiteral("Dohodnina"), QStringLiteral("Prispevki"), 90, true, QStringLiteral("vir.Dohodnina"), amount},
            {QStringLiteral("ZnesekO"), QStringLiteral("Dohodek za obd."), 90, true, QStringLiteral("vir.ZnesekO"), amount},
            {QStringLiteral("DohodninaO"), QStringLiteral("Prisp. dohodka za obd."), 90, true, QStringLiteral("vir.DohodninaO"), amount},
            {QStringLiteral("Datum"), QStringLiteral("Datum"), 80, true, QStringLiteral("vir.Datum")},
            {QStringLiteral("Rezident"), QString(), 0, false, QStringLiteral("vir.Rezident")},
        };
        s.gridOrder = QStringLiteral("Sifra");
        s.listColumns = {
            {QStringLiteral("NazIz"), QStringLiteral("Zavezanec za dajanje podatkov; NazIz,NazZa,Sifra;0"), 35, true, QStringLiteral("izp.P_oseba")},
            {QStringLiteral("NazZa"), QStringLiteral("Davčni zavezanec; NazZa,NazIz,Sifra;1"), 35, true,
             QStringLiteral("COALESCE(zav.Priimek, '') || ' ' || COALESCE(zav.P_oseba, '')")},
            {QStringLiteral("Sifra"), QStringLiteral("Vrsta dohodka;Sifra,NazIz,NazZa;2"), 4, true, QStringLiteral("vd.Sifra")},
            {QStringLiteral("Naziv"), QStringLiteral("Vrsta dohodka"), 0, false, QStringLiteral("vd.Naziv")},
            {QStringLiteral("ID_VirPon"), QStringLiteral("Ident"), 0, false},
            {QStringLiteral("ID_POsebe"), QStringLiteral("ID_Izplačevalec"), 0, false},
            {QStringLiteral("ID_Zavezanec"), QString(), 0, false},
            {QStringLiteral("ID_VrstaPon"), QString(), 0, false},
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 0, true, QString(), amount},
            {QStringLiteral("Dohodnina"), QStringLiteral("Prispevki"), 0, true, QString(), amount},
            {QStringLiteral("ZnesekO"), QStringLiteral("Dohodek za obd."), 0, true, QString(), amount},
            {QStringLiteral("DohodninaO"), QStringLiteral("Prisp. dohodka za obd."), 0, true, QString(), amount},
            {QStringLiteral("Datum"), QStringLiteral("Datum izplačila"), 0, true},
            {QStringLiteral("LL"), QStringLiteral("Leto"), 0, false},
            {QStringLiteral("DavIz"), QStringLiteral("DŠ izplačevalca"), 0, false, QStringLiteral("izp.DavSt")},
            {QStringLiteral("DavZa"), QStringLiteral("DŠ zavezanca"), 0, false, QStringLiteral("zav.DavSt")},
            {QStringLiteral("Rezident"), QString(), 0, false},
        };
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virPon");
        s.printTitle = QStringLiteral(
            "Seznam podatkov o o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize");
        s.criterionTable = QStringLiteral("oopon.dat");
        s.criterionCodeColumn = QStringLiteral("Id_VrstaPon");
        s.entryCaption = QStringLiteral(
            "FRM022DPON - Vnos in pregled VIRPON.DAT - podatkov o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize");
        s.listCaption = QStringLiteral(
            "FRM022SPON - Seznam VIRPON.DAT - podatkov o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize");
        s.criterionCaption = QStringLiteral(
            "FRM022KPON - Kriterij VIRPON.DAT - podatkov o o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize");
        s.recordMenu = QStringLiteral("VirPon");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIRPON.htm");
        s.entrySize = QSize(660, 480);
        s.hintRow = 0;
        return s;
    }();
    return sheet;
}

} // namespace kqz
