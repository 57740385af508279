/*
 * Builds, once, the description of the VIROPR.DAT register that the generic register windows and
 * data module read: its table and key, the code table of exemption kinds, one amount column, the
 * grid and list columns and the window captions. ListVopr returns a reference to one
 * function-local static, so every caller gets the same sheet, and it is built on the first call.
 */
#include "D022vopr.h"

#include "U022ViriStolpci.h"
#include "UKVopr.h"

namespace kqz {

const KindSheet &ListVopr()
{
    using namespace stolpci;
    // The lambda runs only on the first call, and C++ initialises the static once even if two
    // threads call at the same time. The returned reference stays valid until the program ends.
    static const KindSheet sheet = [] {
        KindSheet s;
        s.file = QStringLiteral("VIROPR.DAT");
        s.entryName = QStringLiteral("FRM022DVopr");
        s.listName = QStringLiteral("FRM022SVopr");
        s.criterionName = QStringLiteral("FRM022Kvopr");
        s.dataName = QStringLiteral("DM022vopr");
        s.criterionDataName = QStringLiteral("DM022Kvopr");
        s.table = QStringLiteral("viropr");
        s.keyField = QStringLiteral("ID_VIROPR");
        s.keyLabel = QString();
        s.codeTable = QStringLiteral("VRSTAOPRO");
        s.codeField = QStringLiteral("ID_VrstaOpro");
        s.codeKeyColumn = QStringLiteral("ID_VRSTAOPRO");
        s.codeColumn = QStringLiteral("OZNAKA");
        s.codeNameBox = QStringLiteral("EOprostitev");
        s.editableCode = true;
        // There is only one amount, the income, whereas VIRPOVP.DAT has three.
        s.amounts = {Dohodek(false)};
        s.sameNumberText.clear();
        s.KontrolaZapisa = UKVopr::KontrolaZapisa;
        // The columns listed for duplicates are only the exemption kind and residence; date and
        // amount are not among them.
        s.duplicateColumns = {QStringLiteral("ID_VrstaOpro"), QStringLiteral("REZIDENT")};
        // The first grid column selects vd.oznaka under the alias Sifra, and gridOrder below sorts
        // on that alias.
        s.gridColumns = {Mreza(QStringLiteral("vd.oznaka as Sifra"), QStringLiteral("Sifra"), QStringLiteral("Vrsta"), 38),
                         Mreza(QStringLiteral("vir.Datum"), QStringLiteral("Datum"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Id_VirOpr"), QStringLiteral("Id_VirOpr"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Znesek"), QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 90, true, kZnesek),
                         Mreza(QStringLiteral("vir.Rezident"), QStringLiteral("Rezident"))};
        s.gridOrder = QStringLiteral("Sifra,vir.Datum");
        // The list starts from what TriVrstniRedi returns for these widths and code column, and
        // the columns below are appended after it.
        s.listColumns = TriVrstniRedi(18, 20, QStringLiteral("vd.oznaka"));
        s.listColumns << Mreza(QStringLiteral("vd.Naziv"), QStringLiteral("Naziv"), QStringLiteral("Vrsta osebnega prejemka"), 0, false)
                      << Skrit(QStringLiteral("ID_POsebe"), QStringLiteral("ID_Izplačevalec")) << Skrit(QStringLiteral("ID_Zavezanec"))
                      << Skrit(QStringLiteral("LL")) << DavIz() << DavZa() << Skrit(QStringLiteral("ID_VIROPR"))
                      << Skrit(QStringLiteral("ID_VrstaOpro")) << Znesek(QStringLiteral("Znesek"), QStringLiteral("Dohodek"))
                      << Znesek(QStringLiteral("Rezident"), QString(), QString());
        s.deleteTable = QStringLiteral("viropr");
        s.printTitle = QStringLiteral("Seznam podatkov o oprostitvah po Zdoh-2");
        s.criterionTable = QStringLiteral("ooop.dat");
        s.criterionCodeColumn = QStringLiteral("Id_VrstaOpro");
        s.entryCaption = QStringLiteral("FRM022Dopr - Vnos VIROPR.DAT - podatkov o dohodkih, ki so oproščeni plačila dohodnine");
        s.listCaption = QStringLiteral("FRM022Sopr - Seznam VIROPR.DAT - podatkov o dohodkih, ki so Zdoh-2 oproščeni plačila dohodnine");
        s.criterionCaption = QStringLiteral("FRM022Kopr - Kriterij VIROPR.DAT - podatkov o dohodkih, ki so oproščeni plačila dohodnine");
        s.recordMenu = QStringLiteral("VirOpr");
        s.entryHelp = QStringLiteral("Pogosta vprasanja\\Pogosta vprasanja.htm");
        s.entrySize = QSize(640, 480);
        return s;
    }();
    return sheet;
}

} // namespace kqz
