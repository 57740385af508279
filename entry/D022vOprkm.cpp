/*
 * Builds the sheet of VIROPRKM.DAT from scratch using the shared column helpers. It sets the code
 * table of exempt income kinds, a single income amount, the record check, the grid and the list.
 * The lambda runs once, and later calls return the same sheet.
 */
#include "D022vOprkm.h"

#include "U022ViriStolpci.h"
#include "UKVOprkm.h"

namespace kqz {

const KindSheet &ListVOprkm()
{
    using namespace stolpci;
    static const KindSheet sheet = [] {
        KindSheet s;
        s.file = QStringLiteral("VIROPRKM.DAT");
        s.entryName = QStringLiteral("FRM022DVOprkm");
        s.listName = QStringLiteral("FRM022SVOprkm");
        s.criterionName = QStringLiteral("FRM022Kvoprkm");
        s.dataName = QStringLiteral("DM022vOprkm");
        s.criterionDataName = QStringLiteral("DM022Kvoprkm");
        s.table = QStringLiteral("VirOprkm");
        s.keyField = QStringLiteral("ID_VIROprkm");
        s.keyLabel = QString();
        s.codeTable = QStringLiteral("VRSTAOPRKM");
        s.codeField = QStringLiteral("ID_VrstaOprkm");
        s.codeKeyColumn = QStringLiteral("ID_VRSTAOPRKM");
        s.codeColumn = QStringLiteral("OZNAKA");
        s.codeNameBox = QStringLiteral("EOprostitev");
        s.editableCode = true;
        s.amounts = {Dohodek(false)};
        // Text shown when the payer and the taxpayer have the same tax number.
        s.sameNumberText = QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista");
        s.KontrolaZapisa = UKVOprkm::KontrolaZapisa;
        s.duplicateColumns = {QStringLiteral("ID_VrstaOprkm"), QStringLiteral("REZIDENT")};
        // The kind's code is selected as Sifra so the grid can sort on it. The date and the id are
        // fetched but not shown, and the amount uses the shared amount format.
        s.gridColumns = {Mreza(QStringLiteral("vd.oznaka as Sifra"), QStringLiteral("Sifra"), QStringLiteral("Vrsta"), 38),
                         Mreza(QStringLiteral("vir.Datum"), QStringLiteral("Datum"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Id_VirOprkm"), QStringLiteral("Id_VirOprkm"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Znesek"), QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 100, true, kZnesek),
                         Mreza(QStringLiteral("vir.Rezident"), QStringLiteral("Rezident"), QString(), 50)};
        // Grid rows are sorted by code, then by the row's date.
        s.gridOrder = QStringLiteral("Sifra,vir.Datum");
        // The list starts with the columns that TriVrstniRedi builds for widths 18 and 20 and the
        // kind's oznaka. It then gets the kind's name, the Skrit key columns, the two tax-number
        // columns, the income, and the residency with an empty title and format.
        s.listColumns = TriVrstniRedi(18, 20, QStringLiteral("vd.oznaka"));
        s.listColumns << Mreza(QStringLiteral("vd.Naziv"), QStringLiteral("Naziv"), QString(), 0, false) << Skrit(QStringLiteral("ID_VIROprkm"))
                      << Skrit(QStringLiteral("LL")) << Skrit(QStringLiteral("ID_POsebe")) << Skrit(QStringLiteral("ID_Zavezanec"))
                      << Skrit(QStringLiteral("ID_VrstaOprkm")) << Skrit(QStringLiteral("Datum")) << DavIz() << DavZa()
                      << Znesek(QStringLiteral("Znesek"), QStringLiteral("Dohodek")) << Znesek(QStringLiteral("Rezident"), QString(), QString());
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virOprkm");
        s.printTitle = QStringLiteral("Seznam podatkov o oprostitvah po Zdoh-2");
        s.criterionTable = QStringLiteral("ooopkm.dat");
        s.criterionCodeColumn = QStringLiteral("Id_VrstaOprkm");
        s.entryCaption = QStringLiteral("FRM022DOPRKM - Vnos VIROPRKM.DAT - podatkov o drugih dohodkih iz naslova osnovne kmetijske in osnovne "
                                        "gozdarske dejavnosti, ki so oproščeni plačila dohodnine");
        s.listCaption = QStringLiteral("FRM022SOPRKM - Seznam VIROPRKM.DAT - podatkov o drugih dohodkih iz naslova osnovne kmetijske in osnovne "
                                       "gozdarske dejavnosti, ki so oproščeni plačila dohodnine");
        s.criterionCaption = QStringLiteral("FRM022KOPRKM - Kriterij VIROPRKM.DAT - podatkov o drugih dohodkih iz naslova osnovne kmetijske in "
                                            "osnovne gozdarske dejavnosti, ki so oproščeni plačila dohodnine");
        s.recordMenu = QStringLiteral("VirOprkm");
        // The help points to the general questions page rather than to a page for this file.
        s.entryHelp = QStringLiteral("Pogosta vprasanja\\Pogosta vprasanja.htm");
        s.entrySize = QSize(640, 480);
        return s;
    }();
    return sheet;
}

} // namespace kqz
