/*
 * Builds, on first call, one KindSheet for VIRSKUPKM.DAT and returns it by reference. The sheet
 * sets the VirSkupKm table and key, and puts the Skupnosti table where other sheets put an income
 * code. It also sets two amounts (the paid amount and the share), the SQL pieces of the entry grid
 * and of the list, and the captions. The TDM022vSkupKM constructor in the header passes
 * ListVSkupKM() to TDM022Vir, so building that module also builds this sheet if nothing asked for
 * it earlier. DM022vSkupKM is defined here as null, and nothing in this file assigns it.
 */
#include "D022vSkupKM.h"

#include "U022ViriStolpci.h"
#include "UKVSkupKM.h"

namespace kqz {

// Null at start and never assigned in this file, so a reader has to check it before use.
TDM022vSkupKM *DM022vSkupKM = nullptr;

const KindSheet &ListVSkupKM()
{
    using namespace stolpci;
    // The lambda runs once, on the first call, and C++ makes that first initialization
    // thread-safe. Every later call returns a reference to the same object, which lives until
    // program exit, so a caller may keep the reference.
    static const KindSheet sheet = [] {
        KindSheet s;
        s.file = QStringLiteral("VIRSKUPKM.DAT");
        s.table = QStringLiteral("VirSkupKm");
        s.keyField = QStringLiteral("ID_SkupKm");
        s.yearLabel = QString();
        // The community in the place of the code: chosen by its name, kept for the next member.
        s.codeTable = QStringLiteral("Skupnosti");
        s.codeField = QStringLiteral("ID_Skupnosti");
        s.codeKeyColumn = QStringLiteral("ID_Skupnosti");
        // KmgMid is also read by the last list column, as DavSk, so the community's identifier
        // appears there.
        s.codeColumn = QStringLiteral("KmgMid");
        s.codeLabel = QStringLiteral("Skupnost");
        s.codeCaption = QStringLiteral("Skupnost");
        // The community is shown and sorted by NAZIV, not by KmgMid.
        s.codeShown = QStringLiteral("NAZIV");
        s.codeOrder = QStringLiteral("NAZIV");
        s.editableCode = true;
        s.rememberCode = true;
        // Both amounts carry tag 1. With ten integer digits, 9999999999 is the largest whole part
        // the paid amount takes.
        KindAmount znesek;
        znesek.field = QStringLiteral("Znesek");
        znesek.label = znesek.caption = QStringLiteral("Izplačani znesek");
        znesek.control = QStringLiteral("DBEdit2");
        znesek.integerDigits = 10;
        znesek.tag = 1;
        KindAmount delez;
        delez.field = QStringLiteral("Delez");
        delez.label = delez.caption = QStringLiteral("Delež");
        delez.control = QStringLiteral("DBEdit1");
        // Three integer digits allow a whole part up to 999, and maxLength 5 caps the text at five
        // characters: a value written as 100.5 already uses all five.
        delez.integerDigits = 3;
        delez.maxLength = 5;
        delez.tag = 1;
        // The list order, not the control numbers, puts Znesek (DBEdit2) before Delez (DBEdit1)
        // for any code that walks the amounts.
        s.amounts = {znesek, delez};
        // The residence is chosen for every member.
        s.residenceDefault = QString();
        s.hiddenDate = false;
        s.sameNumberText = QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista!");
        s.residentCheck = false;
        s.taxpayersWithoutZeros = true;
        // The record check is passed as the function UKVSkupKM::KontrolaZapisa, not called here.
        // Every check the sheet gets comes from there.
        s.KontrolaZapisa = UKVSkupKM::KontrolaZapisa;
        // ID_Skupnosti is at once the code field, the duplicate column and the grid's group field,
        // so all three go by the same community. duplicateOutcome stays at its default here, while
        // VIRINVA.DAT sets Refuse.
        s.duplicateColumns = {QStringLiteral("ID_Skupnosti")};
        s.duplicateText = QStringLiteral("Za zavezanca že obstaja zapis. Ali želite te podatke potrditi!");
        // Every member of the payer's community, whatever the current taxpayer.
        s.gridColumns = {Mreza(QStringLiteral("vd.Naziv AS Skupnost"), QStringLiteral("Skupnost"), QStringLiteral("Skupnost"), 150),
                         Mreza(QStringLiteral("vir.ID_SkupKm"), QStringLiteral("ID_SkupKm"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Delez"), QStringLiteral("Delez"), QStringLiteral("Delež"), 60, true, kZnesek),
                         Mreza(QStringLiteral("vir.Znesek"), QStringLiteral("Znesek"), QStringLiteral("Izplačani znesek"), 110, true, kZnesek),
                         Mreza(QStringLiteral("vir.Rezident"), QStringLiteral("Rezident"), QString(), 70),
                         Mreza(QStringLiteral("Oseba.P_Oseba AS Ime"), QStringLiteral("Ime"), QStringLiteral("Ime"), 100),
                         Mreza(QStringLiteral("Oseba.Priimek AS Priimek"), QStringLiteral("Priimek"), QStringLiteral("Priimek"), 120)};
        // The grid reads posebe under the alias Oseba, joined on the row's taxpayer. That join is
        // where its Ime and Priimek columns come from.
        s.gridFrom = QStringLiteral("posebe Oseba");
        s.gridJoin = QStringLiteral("vir.ID_Zavezanec=Oseba.ID_Posebe");
        // No direction is given, so SQL sorts ascending: a share of 10 lists before one of 40.
        s.gridOrder = QStringLiteral("vir.Delez");
        s.gridByTaxpayer = false;
        s.gridNeedsTaxpayer = true;
        s.gridGroupField = QStringLiteral("ID_Skupnosti");
        // Each of the first three captions ends in a column list led by its own column (NazIz,
        // NazZa, NazSk) and an index 0, 1 or 2. The hidden ID columns, LL and the tax numbers
        // follow the shown ones.
        s.listColumns = {NazIz(QStringLiteral("Zavezanec za dajanje podatkov;NazIz,NazZa,NazSk;0"), 35),
                         NazZa(QStringLiteral("Zavezanec;NazZa,NazIZ,NazSk;1"), 35),
                         Mreza(QStringLiteral("vd.Naziv"), QStringLiteral("NazSk"), QStringLiteral("Skupnost;NazSk,NazIz,NazZa;2"), 35),
                         Znesek(QStringLiteral("Delez"), QStringLiteral("Delež")),
                         Znesek(QStringLiteral("Znesek"), QStringLiteral("Izplačani znesek")),
                         Mreza(QStringLiteral("vir.Rezident"), QStringLiteral("Rezident"), QString(), 1),
                         Skrit(QStringLiteral("ID_SkupKm"), QStringLiteral("Ident")),
                         Skrit(QStringLiteral("LL")),
                         Skrit(QStringLiteral("ID_POsebe")),
                         Skrit(QStringLiteral("ID_Zavezanec")),
                         Skrit(QStringLiteral("ID_Skupnosti")),
                         DavIz(),
                         DavZa(),
                         Mreza(QStringLiteral("vd.KmgMid"), QStringLiteral("DavSk"), QStringLiteral("Dav. Št./Kmgmid"), 0, false)};
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virSkupKM");
        s.printTitle = QStringLiteral("Seznam podatkov o članih agrarnih skupnosti, skupnih pašnikov in planin");
        // With the code criterion off and the community flag on, the criterion window has no code
        // filter and gets the community flag instead.
        s.criterionTable = QStringLiteral("oskupkm.dat");
        s.hasCodeCriterion = false;
        s.communityCriterion = true;
        s.entryCaption = QStringLiteral(
            "FRM022DSkupKM - Vnos in pregled VIRSKUPKM.DAT - podatkov o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se "
            "izplačali drugi dohodki iz 70. člena zakona o dohodnini");
        s.listCaption = QStringLiteral(
            "FRM022SSkupKM - Seznam VIRSKUPKM.DAT - podatkov o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se "
            "izplačali  drugih dohodkih iz 70. člena zakona o dohodnini");
        s.criterionCaption = QStringLiteral(
            "FRM022KSKUPKM - Kriterij VIRSKUPKM.DAT - podatkov o članih agrarnih skupnosti, skupnih pašnikov in planin, katerim so se "
            "izplačali drugi dohodki iz 70. člena zakona o dohodnini");
        s.recordMenu = QStringLiteral("VirSkupKM");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIRSKUPKM.htm");
        // Built at 660 by 480, the same size as VIRINVA.DAT, VIROBR.DAT and VIRODIV.DAT.
        s.entrySize = QSize(660, 480);
        s.hintRow = 0;
        return s;
    }();
    return sheet;
}

} // namespace kqz
