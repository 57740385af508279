/*
 * Builds, on first call, the KindSheet for VIROBR.DAT and returns it by reference. The sheet
 * covers the VirObr table with kinds from VRSTAOBR, and one income amount. Its record check comes
 * from UKVobr, and duplicates are compared on the kind alone. The list starts with the three
 * columns TriVrstniRedi returns for vd.sifra. The hidden IDs, the tax numbers, the kind's name and
 * the income are then appended.
 */
#include "D022vobr.h"

#include "U022ViriStolpci.h"
#include "UKVobr.h"

namespace kqz {

const KindSheet &ListVobr()
{
    using namespace stolpci;
    // Runs once, thread-safe; every call returns the same sheet.
    static const KindSheet sheet = [] {
        KindSheet s;
        s.file = QStringLiteral("VIROBR.DAT");
        s.entryName = QStringLiteral("FRM022DVobr");
        s.listName = QStringLiteral("FRM022SVobr");
        s.criterionName = QStringLiteral("FRM022Kvobr");
        s.dataName = QStringLiteral("DM022vobr");
        s.criterionDataName = QStringLiteral("DM022Kvobr");
        s.table = QStringLiteral("VirObr");
        s.keyField = QStringLiteral("ID_VIROBR");
        s.codeTable = QStringLiteral("VRSTAOBR");
        s.codeField = QStringLiteral("ID_VrstaObr");
        s.codeKeyColumn = QStringLiteral("ID_VRSTAOBR");
        // Uses the same name box, EOprostitev, as VIRAPS.DAT and VIRODIV.DAT.
        s.codeNameBox = QStringLiteral("EOprostitev");
        s.editableCode = true;
        // The single amount comes straight from Dohodek(true), with none of the format changes
        // VIRAPS.DAT makes.
        s.amounts = {Dohodek(true)};
        s.residence = false;
        s.hiddenDate = false;
        s.sameNumberText = QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista!");
        // Residence is off, so neither the check nor the duplicate columns involve REZIDENT.
        s.residentCheck = false;
        s.taxpayersWithoutZeros = true;
        s.KontrolaZapisa = UKVobr::KontrolaZapisa;
        s.duplicateColumns = {QStringLiteral("ID_Vrstaobr")};
        // The income column has width 0 but true, unlike the 100 wide income columns of VIR.DAT
        // and VIRODIV.DAT.
        s.gridColumns = {Mreza(QStringLiteral("vd.sifra"), QStringLiteral("Sifra"), QStringLiteral("Vrsta")),
                         Mreza(QStringLiteral("vir.Id_Virobr"), QStringLiteral("Id_Virobr"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Znesek"), QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 0, true, kZnesek)};
        s.gridOrder = QStringLiteral("Sifra");
        // Here vd.Naziv is added as its own Mreza column. VIRAPS.DAT instead appends a hidden
        // Naziv and sets its expression by index.
        s.listColumns = TriVrstniRedi(18, 20, QStringLiteral("vd.sifra"));
        s.listColumns << Skrit(QStringLiteral("ID_VirObr")) << Skrit(QStringLiteral("LL")) << Skrit(QStringLiteral("ID_POsebe"))
                      << Skrit(QStringLiteral("ID_Zavezanec")) << Skrit(QStringLiteral("ID_VrstaObr")) << DavZa() << DavIz()
                      << Mreza(QStringLiteral("vd.Naziv"), QStringLiteral("Naziv"), QString(), 0, false)
                      << Znesek(QStringLiteral("Znesek"), QStringLiteral("Dohodek"));
        s.deleteTable = QStringLiteral("virobr");
        s.printTitle = QStringLiteral("Seznam podatkov o obrestih");
        s.criterionTable = QStringLiteral("ooobr.dat");
        // The criterion filters ooobr.dat by Id_Vrstaobr.
        s.criterionCodeColumn = QStringLiteral("Id_Vrstaobr");
        s.entryCaption = QStringLiteral("FRM022Dobr - Vnos in pregled VIROBR.DAT - podatkov o  obrestih doseženih na denarne depozite pri bankah in "
                                        "hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji");
        s.listCaption = QStringLiteral("FRM022Sobr - Seznam VIROBR.DAT - podatkov o  obrestih doseženih na denarne depozite pri bankah in "
                                       "hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji");
        s.criterionCaption = QStringLiteral("FRM022Kobr - Kriterij VIROBR.DAT - podatkov o  obrestih doseženih na denarne depozite pri bankah in "
                                            "hranilnicah, ustanovljenih v skladu s predpisi v Sloveniji");
        s.recordMenu = QStringLiteral("VirObr");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIROBR.htm");
        s.entrySize = QSize(660, 480);
        s.hintRow = 0;
        return s;
    }();
    return sheet;
}

} // namespace kqz
