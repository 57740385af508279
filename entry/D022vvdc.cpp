/*
 * Describes the VIRVDC.DAT register, where each row names a dependent family member of a taxpayer
 * and the months from and to, and defines the global pointer to its data module. The sheet is
 * built once into a function-local static, ListVvdc returns it by reference, and the header's
 * module passes it to TDM022Vir. Compared with the income registers, it turns off the residence
 * column, the resident check and the hidden date. A duplicate is refused with this register's own
 * message.
 */
#include "D022vvdc.h"

#include "U022ViriStolpci.h"
#include "UKVvdc.h"

namespace kqz {

// This stays null until another part of the program creates the module.
TDM022vvdc *DM022vvdc = nullptr;

const KindSheet &ListVvdc()
{
    using namespace stolpci;
    static const KindSheet sheet = [] {
        // A row names one family member and a span of months; no amounts, no residence.
        KindSheet s;
        s.file = QStringLiteral("VIRVDC.DAT");
        s.table = QStringLiteral("VirVdc");
        s.keyField = QStringLiteral("ID_VirVdc");
        s.yearLabel = QString();
        s.codeTable = QStringLiteral("VrstaVdc");
        s.codeField = QStringLiteral("ID_VrstaVdc");
        s.codeKeyColumn = QStringLiteral("ID_VRSTAVDC");
        s.codeLabel = QStringLiteral("Vrsta VDČ");
        s.codeCaption = QStringLiteral("Oznaka vrste VDČ");
        s.codeNameBox = QStringLiteral("EOprostitev");
        // No rule columns: the kind of a stored row can be changed.
        s.editableCode = true;
        // Residence and its check are both off, and no residence column appears in the grid or the
        // list below.
        s.residence = false;
        s.hiddenDate = false;
        s.sameNumberText = QString();
        s.residentCheck = false;
        // Among the sheets here, only this one sets taxpayersWithoutZeros.
        s.taxpayersWithoutZeros = true;
        s.KontrolaZapisa = UKVvdc::KontrolaZapisa;
        // A duplicate is refused, and duplicateText is the message given. That text speaks of a
        // taxpayer and a family member within the same period.
        s.duplicateOutcome = DuplicateOutcome::Refuse;
        s.duplicateText = QStringLiteral("Za zavezanca in vzdrževanega družinskega člana znotraj tega obdobja že obstaja zapis! ");
        // Beside the kind, the grid shows the family member's tax number, first name and surname.
        // The months Od_MM and Do_MM get width 40 here and 2 in the list.
        s.gridColumns = {Mreza(QStringLiteral("vd.sifra"), QStringLiteral("Sifra"), QStringLiteral("Vrsta"), 38),
                         Mreza(QStringLiteral("vir.Id_Virvdc"), QStringLiteral("Id_Virvdc"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Id_Clana"), QStringLiteral("Id_Clana"), QStringLiteral("Dav. št. VDČ"), 80),
                         Mreza(QStringLiteral("vir.Ime_Clana"), QStringLiteral("Ime_Clana"), QStringLiteral("Ime VDČ"), 120),
                         Mreza(QStringLiteral("vir.Priimek_Clana"), QStringLiteral("Priimek_Clana"), QStringLiteral("Priimek VDČ"), 120),
                         Mreza(QStringLiteral("vir.Od_MM"), QStringLiteral("Od_MM"), QStringLiteral("Od"), 40),
                         Mreza(QStringLiteral("vir.Do_MM"), QStringLiteral("Do_MM"), QStringLiteral("Do"), 40)};
        s.gridOrder = QStringLiteral("Sifra");
        // Each of the first three list columns carries a caption, then its sort columns with
        // itself first and the other two after, then its position 0, 1 or 2. For example, Sifra
        // sorts by Sifra, then NazIz, then NazZa.
        s.listColumns = {NazIz(QStringLiteral("Zavezanec za dajanje podatkov;NazIz,NazZa,Sifra;0"), 35),
                         NazZa(QStringLiteral("Davčni zavezanec;NazZa,NazIz,Sifra;1"), 35),
                         Sifra(QStringLiteral("Vrsta VDČ;Sifra,NazIz,NazZa;2")),
                         Mreza(QStringLiteral("vd.Naziv"), QStringLiteral("Naziv"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.ID_Clana"), QStringLiteral("ID_Clana"), QStringLiteral("Dav. št. VDČ")),
                         Mreza(QStringLiteral("vir.Ime_Clana"), QStringLiteral("Ime_Clana"), QStringLiteral("Ime VDČ")),
                         Mreza(QStringLiteral("vir.Priimek_Clana"), QStringLiteral("Priimek_Clana"), QStringLiteral("Priimek VDČ")),
                         Mreza(QStringLiteral("vir.Od_MM"), QStringLiteral("Od_MM"), QStringLiteral("Od"), 2),
                         Mreza(QStringLiteral("vir.Do_MM"), QStringLiteral("Do_MM"), QStringLiteral("Do"), 2),
                         Skrit(QStringLiteral("ID_VirVdc"), QStringLiteral("Ident")),
                         Skrit(QStringLiteral("LL")),
                         Skrit(QStringLiteral("ID_POsebe")),
                         Skrit(QStringLiteral("ID_Zavezanec")),
                         Skrit(QStringLiteral("ID_VrstaVdc")),
                         DavIz(),
                         DavZa()};
        s.deleteTable = QStringLiteral("virvdc");
        s.printTitle = QStringLiteral("Seznam podatkov o vzdrževanih družinskih članih");
        s.criterionTable = QStringLiteral("oovdc.dat");
        s.criterionCodeColumn = QStringLiteral("Id_Vrstavdc");
        s.criterionCodeLabel = QStringLiteral("Vrsta VDČ");
        s.entryCaption = QStringLiteral(
            "FRM022Dvdc - Vnos in pregled VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane");
        s.listCaption = QStringLiteral(
            "FRM022Svdc - Seznam VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane");
        s.criterionCaption = QStringLiteral(
            "FRM022Kvdc - Kriterij VIRVDC.DAT - podatkov o medletnem uveljavljanju olajšave za vzdrževane družinske člane");
        s.recordMenu = QStringLiteral("VirVdc");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIRVDC.htm");
        s.entrySize = QSize(670, 480);
        // Hint row 0 is set here, where the other sheets here leave hintRow unset.
        s.hintRow = 0;
        return s;
    }();
    return sheet;
}

} // namespace kqz
