/*
 * Describes the VIRPOVP.DAT register of averaged incomes for the generic register code, and
 * defines the global pointer to its data module. ListVpv builds the sheet once into a
 * function-local static and returns it by reference. The header's module class hands that sheet to
 * TDM022Vir when it is constructed. Unlike VIROPR.DAT, a row carries three amounts and a span from
 * a start month and year to an end month and year.
 */
#include "D022vpv.h"

#include "U022ViriStolpci.h"
#include "UKVpov.h"

namespace kqz {

// This stays null until some other code creates the module; nothing here sets it.
TDM022vpv *DM022vpv = nullptr;

const KindSheet &ListVpv()
{
    using namespace stolpci;
    // The sheet is built on the first call only, and later calls return the same object.
    static const KindSheet sheet = [] {
        // One copy of kZnesek serves as the format of all three amount columns in the grid below.
        const QString amount = kZnesek;
        KindSheet s;
        s.file = QStringLiteral("VIRPOVP.DAT");
        s.table = QStringLiteral("VirPovp");
        s.keyField = QStringLiteral("ID_VIRPOVP");
        s.keyLabel = QString();
        s.codeTable = QStringLiteral("VRSTADOHPOV");
        s.codeField = QStringLiteral("ID_VrstaDohPov");
        s.codeKeyColumn = QStringLiteral("ID_VRSTADOHPOV");
        // This is the message for a row whose kind is not in the code table, and it is prefixed
        // with the window's name.
        s.missingCodeText = QStringLiteral("FRM022Dpovp: Izbranega vira ni med podatki");
        // Each amount gives its column, caption, edit box name, label and a further tag. Only the
        // first sets the sixth value to true, and only the third gives a seventh value, 0.
        s.amounts = {
            {QStringLiteral("Znesek"), QStringLiteral("Dohodek"), QStringLiteral("DBEditDohodek"), QStringLiteral("Dohodek"), QStringLiteral("Z8"), true},
            {QStringLiteral("Prispevki"), QString(), QStringLiteral("DBEPrispevki"), QStringLiteral("Prispevki"), QStringLiteral("Z9")},
            {QStringLiteral("Stroski"), QStringLiteral("Norm. stroški"), QStringLiteral("DBEStroski"), QStringLiteral("Norm. stroški"), QStringLiteral("Z10"), false,
             0},
        };
        s.KontrolaZapisa = UKVpov::KontrolaZapisa;
        // Besides kind and residence, the compared columns include the start month and year. Two
        // rows of one kind that differ only in where they start therefore do not match on these
        // columns.
        s.duplicateColumns = {QStringLiteral("ID_VrstaDohPov"), QStringLiteral("MesOd"), QStringLiteral("LetoOd"), QStringLiteral("REZIDENT")};
        // These entries are in the order name, caption, width, visible flag, select expression and
        // format. That is not the argument order of the Mreza calls used for the list below.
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
        // TriVrstniRedi is called with no arguments here, unlike the call with widths and a code
        // column in VIROPR.DAT.
        s.listColumns = TriVrstniRedi();
        s.listColumns << Mreza(QStringLiteral("vd.Naziv"), QStringLiteral("Naziv"), QStringLiteral("Vrsta osebnega prejemka"), 0, false)
                      << Skrit(QStringLiteral("ID_POsebe"), QStringLiteral("ID_Izplačevalec")) << Skrit(QStringLiteral("ID_Zavezanec"))
                      << Mreza(QStringLiteral("vir.ID_VrstaDohPov"), QStringLiteral("id_vrstadoh"), QString(), 0, false)
                      << Znesek(QStringLiteral("Znesek"), QStringLiteral("Dohodek")) << Znesek(QStringLiteral("Prispevki"), QString())
                      << Znesek(QStringLiteral("Stroski"), QStringLiteral("Norm. stroški")) << Skrit(QStringLiteral("LL"), QStringLiteral("Leto")) << DavIz()
                      << DavZa() << Mreza(QString(), QStringLiteral("MesOd"), QStringLiteral("Od meseca"))
                      << Mreza(QString(), QStringLiteral("LetoOd"), QStringLiteral("Od leta")) << Mreza(QString(), QStringLiteral("MesDo"), QStringLiteral("Do meseca"))
                      << Mreza(QString(), QStringLiteral("LetoDo"), QStringLiteral("Do leta")) << Mreza(QStringLiteral("vir.Rezident"), QStringLiteral("rezident"))
                      << Mreza(QString(), QStringLiteral("ID_VIRPOVP"));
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
