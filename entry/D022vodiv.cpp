/*
 * Builds, on first call, the KindSheet for VIRODIV.DAT and returns it by reference. The sheet
 * covers the VirOdiv table with kinds from VRSTAODIV, and three amounts. The income comes from
 * Dohodek. The income-tax advance and the foreign-tax deduction are tied to the kind's Z9 and Z10
 * columns. Residence stays at its default and is compared with the kind for duplicates. The grid
 * and list are built from the stolpci helpers.
 */
#include "D022vodiv.h"

#include "U022ViriStolpci.h"
#include "UKVodiv.h"

namespace kqz {

const KindSheet &ListVodiv()
{
    using namespace stolpci;
    // Built once, thread-safe; callers share the one object.
    static const KindSheet sheet = [] {
        KindSheet s;
        s.file = QStringLiteral("VIRODIV.DAT");
        s.entryName = QStringLiteral("FRM022DVodiv");
        s.listName = QStringLiteral("FRM022SVodiv");
        s.criterionName = QStringLiteral("FRM022Kvodiv");
        s.dataName = QStringLiteral("DM022vodiv");
        s.criterionDataName = QStringLiteral("DM022Kvodiv");
        s.table = QStringLiteral("VirOdiv");
        s.keyField = QStringLiteral("ID_VIRodiv");
        s.yearLabel = QString();
        s.codeTable = QStringLiteral("VRSTAODIV");
        s.codeField = QStringLiteral("ID_VrstaOdiv");
        s.codeKeyColumn = QStringLiteral("ID_VRSTAODIV");
        s.codeNameBox = QStringLiteral("EOprostitev");
        // Shown text for a kind that is not in VRSTAODIV's data, prefixed with the entry window's
        // name.
        s.missingCodeText = QStringLiteral("FRM022DVodiv: Izbranega vrsta dohodka ni med podatki");
        // The income is always shown and must not be 0 (required once a code is chosen); the
        // code's Z9 and Z10 rule the other two: "T" required, "X" required and not 0, else hidden.
        KindAmount znesek = Dohodek(true);
        // Positional braces: field, label, control, caption, then the VRSTAODIV column that rules
        // it, then true.
        KindAmount dohodnina{QStringLiteral("Dohodnina"), QStringLiteral("Znesek akont. doh."), QStringLiteral("DBEdit1"),
                             QStringLiteral("Znesek akont. doh."), QStringLiteral("Z9"), true};
        // exitClearsErrors is set on both code-ruled amounts, but not on the income.
        dohodnina.exitClearsErrors = true;
        KindAmount dohodninaEU{QStringLiteral("DohodninaEU"), QStringLiteral("Odbitek davka tujina"), QStringLiteral("DBEdit3"),
                               QStringLiteral("Odbitek davka tujina"), QStringLiteral("Z10"), true};
        dohodninaEU.exitClearsErrors = true;
        // Order is income first, then the two amounts ruled by Z9 and Z10.
        s.amounts = {znesek, dohodnina, dohodninaEU};
        s.hiddenDate = false;
        s.KontrolaZapisa = UKVodiv::KontrolaZapisa;
        // Both the kind and REZIDENT are named, as in VIR.DAT.
        s.duplicateColumns = {QStringLiteral("ID_VrstaOdiv"), QStringLiteral("REZIDENT")};
        // The three amount columns share kZnesek and width 100. The ID column is carried at width
        // 0 with false.
        s.gridColumns = {Mreza(QStringLiteral("vd.Sifra"), QStringLiteral("Sifra"), QStringLiteral("Vrsta"), 38),
                         Mreza(QStringLiteral("vir.Id_Virodiv"), QStringLiteral("Id_Virodiv"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Znesek"), QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 100, true, kZnesek),
                         Mreza(QStringLiteral("vir.Dohodnina"), QStringLiteral("Dohodnina"), QStringLiteral("Znesek akont. doh."), 100, true, kZnesek),
                         Mreza(QStringLiteral("vir.DohodninaEU"), QStringLiteral("DohodninaEU"), QStringLiteral("Odbitek davka tujina"), 100, true,
                               kZnesek),
                         Mreza(QStringLiteral("vir.Rezident"), QStringLiteral("Rezident"), QString(), 50)};
        s.gridOrder = QStringLiteral("Sifra");
        // Unlike VIRAPS.DAT and VIROBR.DAT, no expression is passed, and 35 is given for both
        // widths.
        s.listColumns = TriVrstniRedi(35, 35);
        // The kind's name is appended as its own Mreza column, as in VIROBR.DAT. Rezident again
        // goes through Znesek with empty caption and format.
        s.listColumns << Mreza(QStringLiteral("vd.Naziv"), QStringLiteral("Naziv"), QString(), 0, false) << Skrit(QStringLiteral("ID_VirOdiv"))
                      << Skrit(QStringLiteral("LL")) << Skrit(QStringLiteral("ID_POsebe")) << Skrit(QStringLiteral("ID_Zavezanec"))
                      << Skrit(QStringLiteral("ID_VrstaOdiv")) << DavIz() << DavZa() << Znesek(QStringLiteral("Znesek"), QStringLiteral("Dohodek"))
                      << Znesek(QStringLiteral("Dohodnina"), QStringLiteral("Znesek akont. doh."))
                      << Znesek(QStringLiteral("DohodninaEU"), QStringLiteral("Odbitek davka tujina"))
                      << Znesek(QStringLiteral("Rezident"), QString(), QString());
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virodiv");
        s.printTitle = QStringLiteral("Seznam podatkov o obrestih in dividendah");
        s.criterionTable = QStringLiteral("ooodiv.dat");
        // The criterion filters ooodiv.dat by Id_Vrstaodiv.
        s.criterionCodeColumn = QStringLiteral("Id_Vrstaodiv");
        s.entryCaption = QStringLiteral("FRM022Dodiv - Vnos in pregled VIRODIV.DAT - podatkov o obrestih in dividendah razen obresti na denarne "
                                        "depozite pri bankah in hranilnicah");
        s.listCaption = QStringLiteral("FRM022Sodiv - Seznam VIRODIV.DAT - podatkov o obrestih in dividendah razen obresti na denarne depozite pri "
                                       "bankah in hranilnicah");
        s.criterionCaption = QStringLiteral("FRM022Kodiv - Kriterij VIRODIV.DAT - podatkov o obrestih in dividendah razen obresti na denarne "
                                            "depozite pri bankah in hranilnicah");
        s.recordMenu = QStringLiteral("VirOdiv");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIRODIV.htm");
        s.entrySize = QSize(660, 480);
        return s;
    }();
    return sheet;
}

} // namespace kqz
