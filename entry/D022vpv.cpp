#include "D022vpv.h"

#include "UKVpov.h"

namespace kqz {

TDM022vpv *DM022vpv = nullptr;

const KindSheet &ListVpv()
{
    static const KindSheet sheet = [] {
        const QString amount = QStringLiteral("#,###,###,##0.00");
        KindSheet s;
        s.file = QStringLiteral("VIRPOVP.DAT");
        s.table = QStringLiteral("VirPovp");
        s.keyField = QStringLiteral("ID_VIRPOVP");
        s.keyLabel = QString();
        s.codeTable = QStringLiteral("VRSTADOHPOV");
        s.codeField = QStringLiteral("ID_VrstaDohPov");
        s.codeKeyColumn = QStringLiteral("ID_VRSTADOHPOV");
        s.missingCodeText = QStringLiteral("FRM022Dpovp: Izbranega vira ni med podatki");
        s.amounts = {
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), QStringLiteral("DBEditDohodek"), QStringLiteral("Dohodek"), QStringLiteral("Z8"), true},
            {QStringLiteral("Prispevki"), QString(), QStringLiteral("DBEPrispevki"), QStringLiteral("Prispevki"), QStringLiteral("Z9")},
            {QStringLiteral("Stroski"), QStringLiteral("Norm. stroški"), QStringLiteral("DBEStroski"), QStringLiteral("Norm. stroški"), QStringLiteral("Z10"), false,
             0},
        };
        s.KontrolaZapisa = UKVpov::KontrolaZapisa;
        s.duplicateColumns = {QStringLiteral("ID_VrstaDohPov"), QStringLiteral("MesOd"), QStringLiteral("LetoOd"), QStringLiteral("REZIDENT")};
        s.gridColumns = {
            {QStringLiteral("Sifra"), QStringLiteral("Vrsta"), 38, true, QStringLiteral("vd.Sifra")},
            {QStringLiteral("Datum"), QString(), 0, false, QStringLiteral("vir.Datum")},
            {QStringLiteral("id_Virdoh"), QString(), 0, false, QStringLiteral("vir.Id_Virpovp AS id_Virdoh")},
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 90, true, QStringLiteral("vir.Znesek"), amount},
            {QStringLiteral("Prispevki"), QString(), 90, true, QStringLiteral("vir.Prispevki"), amount},
            {QStringLiteral("Stroski"), QStringLiteral("Norm. stroški"), 90, true, QStringLiteral("vir.Stroski"), amount},
            {QStringLiteral("MesOd"), QStringLiteral("Mesec od"), 0, true, QStringLiteral("vir.MesOd")},
            {QStringLiteral("LetoOd"), QStringLiteral("Leto od"), 64, true, QStringLiteral("vir.LetoOd")},
            {QStringLiteral("MesDo"), QStringLiteral("Mesec do"), 64, true, QStringLiteral("vir.MesDo")},
            {QStringLiteral("LetoDo"), QStringLiteral("Leto do"), 64, true, QStringLiteral("vir.LetoDo")},
            {QStringLiteral("Rezident"), QString(), 64, true, QStringLiteral("vir.Rezident")},
        };
        s.listColumns = {
            {QStringLiteral("NazIz"), QStringLiteral("Zavezanec za dajanje podatkov; NazIz,NazZa,Sifra;0"), 18, true, QStringLiteral("izp.P_oseba")},
            {QStringLiteral("NazZa"), QStringLiteral("Davčni zavezanec; NazZa,NazIz,Sifra;1"), 20, true,
             QStringLiteral("COALESCE(zav.Priimek, '') || ' ' || COALESCE(zav.P_oseba, '')")},
            {QStringLiteral("Sifra"), QStringLiteral("Vrsta dohodka;Sifra,NazIz,NazZa;2"), 4, true, QStringLiteral("vd.Sifra")},
            {QStringLiteral("Naziv"), QStringLiteral("Vrsta osebnega prejemka"), 0, false, QStringLiteral("vd.Naziv")},
            {QStringLiteral("ID_POsebe"), QStringLiteral("ID_Izplačevalec"), 0, false},
            {QStringLiteral("ID_Zavezanec"), QString(), 0, false},
            {QStringLiteral("id_vrstadoh"), QString(), 0, false, QStringLiteral("vir.ID_VrstaDohPov")},
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 0, true, QString(), amount},
            {QStringLiteral("Prispevki"), QString(), 0, true, QString(), amount},
            {QStringLiteral("Stroski"), QStringLiteral("Norm. stroški"), 0, true, QString(), amount},
            {QStringLiteral("LL"), QStringLiteral("Leto"), 0, false},
            {QStringLiteral("DavIz"), QStringLiteral("DŠ izplačevalca"), 0, false, QStringLiteral("izp.DavSt")},
            {QStringLiteral("DavZa"), QStringLiteral("DŠ zavezanca"), 0, false, QStringLiteral("zav.DavSt")},
            {QStringLiteral("MesOd"), QStringLiteral("Od meseca"), 0, true},
            {QStringLiteral("LetoOd"), QStringLiteral("Od leta"), 0, true},
            {QStringLiteral("MesDo"), QStringLiteral("Do meseca"), 0, true},
            {QStringLiteral("LetoDo"), QStringLiteral("Do leta"), 0, true},
            {QStringLiteral("rezident"), QString(), 0, true, QStringLiteral("vir.Rezident")},
            {QStringLiteral("ID_VIRPOVP"), QString(), 0, true},
        };
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virpovp");
        s.printTitle = QStringLiteral("Seznam podatkov o izplačanih dohodkih, ki se povprečijo");
        s.criterionTable = QStringLiteral("oo.dat");
        s.criterionCodeColumn = QStringLiteral("Id_VrstaDohPov");
        s.entryCaption = QStringLiteral("FRM022Dpovp - Vnos in pregled VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo");
        s.listCaption = QStringLiteral("FRM022Spovp - Seznam VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo");
        s.criterionCaption = QStringLiteral("FRM022Kpovp - Kriterij VIRPOVP.DAT - podatkov o izplačanih dohodkih, ki se povprečijo");
        s.recordMenu = QStringLiteral("VirPovp");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\vnos podatkov za VIRPOVP.htm");
        s.entrySize = QSize(750, 480);
        return s;
    }();
    return sheet;
}

} // namespace kqz
