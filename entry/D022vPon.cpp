/*
 * Builds the sheet of VIRPON.DAT. It sets the code table of income kinds, four amount fields each
 * tied to an edit box, the record check, the grid and the list. The lambda runs once on the first
 * call, later calls get the same sheet, and DM022vPon stays null until something assigns it.
 */
#include "D022vPon.h"

#include "U022ViriStolpci.h"
#include "UKVPon.h"

namespace kqz {

TDM022vPon *DM022vPon = nullptr;

const KindSheet &ListVPon()
{
    using namespace stolpci;
    static const KindSheet sheet = [] {
        // One copy of the amount format serves the four amount columns of the grid.
        const QString amount = kZnesek;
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
        // The grid selects the kind's Sifra and the row's four amounts and date; the id and the
        // residency are fetched but not shown.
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
        // Grid rows are sorted only by the kind's code.
        s.gridOrder = QStringLiteral("Sifra");
        // The list starts with the TriVrstniRedi columns for widths 35 and 35. It then gets the
        // kind's name, the Skrit key columns, the four amounts, a payment date titled for the
        // list, the year, the two tax numbers and the residency.
        s.listColumns = TriVrstniRedi(35, 35);
        s.listColumns << Mreza(QStringLiteral("vd.Naziv"), QStringLiteral("Naziv"), QStringLiteral("Vrsta dohodka"), 0, false)
                      << Skrit(QStringLiteral("ID_VirPon"), QStringLiteral("Ident")) << Skrit(QStringLiteral("ID_POsebe"), QStringLiteral("ID_Izplačevalec"))
                      << Skrit(QStringLiteral("ID_Zavezanec")) << Skrit(QStringLiteral("ID_VrstaPon")) << Znesek(QStringLiteral("Znesek"), QStringLiteral("Dohodek"))
                      << Znesek(QStringLiteral("Dohodnina"), QStringLiteral("Prispevki")) << Znesek(QStringLiteral("ZnesekO"), QStringLiteral("Dohodek za obd."))
                      << Znesek(QStringLiteral("DohodninaO"), QStringLiteral("Prisp. dohodka za obd."))
                      << Mreza(QString(), QStringLiteral("Datum"), QStringLiteral("Datum izplačila")) << Skrit(QStringLiteral("LL"), QStringLiteral("Leto")) << DavIz()
                      << DavZa() << Skrit(QStringLiteral("Rezident"));
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virPon");
        s.printTitle = QStringLiteral(
            "Seznam podatkov o o izplačanih dohodkih članom poslovodstev in nadzornih organov v času finančne in gospodarske krize");
        // The criterion reads its own file and matches rows on the kind column.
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
        // The entry window opens at 660 by 480, wider than the exempt-income sheet's 640.
        s.entrySize = QSize(660, 480);
        s.hintRow = 0;
        return s;
    }();
    return sheet;
}

} // namespace kqz
