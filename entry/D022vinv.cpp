/*
 * Builds, on first call, the KindSheet for VIRINVA.DAT and returns it by reference. The sheet has
 * no amounts, no code table and no record-check function. Its grid shows only the name of each
 * disabled person, joined from posebe. A second record for the same person is refused, not offered
 * for confirmation. The list leads with the payer, the person's name and tax number, and each can
 * be used to sort.
 */
#include "D022vinv.h"

#include "U022ViriStolpci.h"

namespace kqz {

const KindSheet &ListVinv()
{
    using namespace stolpci;
    // Built once, under thread-safe static initialization.
    static const KindSheet sheet = [] {
        // A row is only the payer and the disabled person (held as the taxpayer) in a year.
        KindSheet s;
        s.file = QStringLiteral("VIRINVA.DAT");
        s.entryName = QStringLiteral("FRM022DVinv");
        s.listName = QStringLiteral("FRM022SVinv");
        s.criterionName = QStringLiteral("FRM022Kvinv");
        s.dataName = QStringLiteral("DM022vinv");
        s.criterionDataName = QStringLiteral("DM022Kvinv");
        s.table = QStringLiteral("VirInv");
        s.keyField = QStringLiteral("ID_VIRINV");
        s.keyLabel = QString();
        s.yearLabel = QString();
        s.residence = false;
        s.hiddenDate = false;
        s.sameNumberText = QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista");
        s.residentCheck = false;
        s.taxpayersWithoutZeros = true;
        // Refuse is set only here. The other sheets leave duplicateOutcome at its default.
        s.duplicateOutcome = DuplicateOutcome::Refuse;
        s.duplicateText = QStringLiteral("Za zavezanca za dajanje podatkov že obstaja zapis o tem invalidu! ");
        // Every disabled person of the payer in the year, whatever the current taxpayer.
        s.gridColumns = {Mreza(QStringLiteral("Oseba.P_Oseba as Ime"), QStringLiteral("Ime")),
                         Mreza(QStringLiteral("Oseba.Priimek as Priimek"), QStringLiteral("Priimek"))};
        s.gridFrom = QStringLiteral("posebe Oseba");
        s.gridJoin = QStringLiteral("vir.ID_Zavezanec=Oseba.ID_Posebe");
        // ORDER BY uses the aliases from the grid columns: by surname, then first name, so two
        // Novaks are ordered by Ime.
        s.gridOrder = QStringLiteral("Priimek, Ime");
        s.gridByTaxpayer = false;
        // The third caption makes the tax number a sort column with index 2, shown 8 wide, unlike
        // the hidden DavIz that follows.
        s.listColumns = {NazIz(QStringLiteral("Zavezanec za dajanje podatkov; NazIz,NazZa,DavZa;0"), 35),
                         NazZa(QStringLiteral("Naziv invalida; NazZa,DavZa,NazIz;1"), 56),
                         DavZa(QStringLiteral("Davčna št. invalida; DavZa,NazZa,NazIz;2"), 8, true),
                         Skrit(QStringLiteral("ID_VirInv")),
                         Skrit(QStringLiteral("LL")),
                         Skrit(QStringLiteral("ID_POsebe")),
                         Skrit(QStringLiteral("ID_Zavezanec")),
                         DavIz()};
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virinv");
        s.printTitle = QStringLiteral("Seznam invalidov s 100% telesno okvaro");
        s.criterionTable = QStringLiteral("ooinv.dat");
        // No code exists, so the criterion has no code filter.
        s.hasCodeCriterion = false;
        s.entryCaption = QStringLiteral("FRM022DINV - Vnos in pregled VIRINVA.DAT - podatkov o invalidih s 100% telesno okvaro");
        s.listCaption = QStringLiteral("FRM022Sinv - Seznam VIRINVA.DAT - podatkov o invalidih s 100% telesno okvaro");
        s.criterionCaption = QStringLiteral("FRM022Kinv - Kriterij VIRINVA.DAT - podatkov o invalidih s 100% telesno okvaro");
        s.recordMenu = QStringLiteral("VirINV");
        // The list gets its own record menu, spelled differently in case from recordMenu.
        s.listRecordMenu = QStringLiteral("Virinv");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIRINVA.htm");
        s.entrySize = QSize(660, 480);
        s.hintRow = 0;
        return s;
    }();
    return sheet;
}

} // namespace kqz
