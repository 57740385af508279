/*
 * Builds, on first call, the KindSheet for VIRSUB.DAT and returns it by reference. It sets the
 * names of the entry, list and criterion windows and of both data modules, the VirSub table and
 * key, and one income amount. It also sets a grid ordered by a hidden date, the list columns and
 * the captions. Unlike VIR.DAT, VIROBR.DAT and VIRODIV.DAT, it sets no code table and no
 * record-check function.
 */
#include "D022vSub.h"

#include "U022ViriStolpci.h"

namespace kqz {

const KindSheet &ListVSub()
{
    using namespace stolpci;
    // Built once, thread-safe on first call; every caller gets the same object.
    static const KindSheet sheet = [] {
        KindSheet s;
        s.file = QStringLiteral("VIRSUB.DAT");
        // Window and data-module names are given here as strings, while VIRSKUPKM.DAT gets its
        // data module as a class in its header.
        s.entryName = QStringLiteral("FRM022DVSub");
        s.listName = QStringLiteral("FRM022SVSub");
        s.criterionName = QStringLiteral("FRM022Kvsub");
        s.dataName = QStringLiteral("DM022vSub");
        s.criterionDataName = QStringLiteral("DM022Kvsub");
        s.table = QStringLiteral("VirSub");
        s.keyField = QStringLiteral("ID_VIRSub");
        s.keyLabel = QString();
        // The table has a code column, but no window sets it: the kind is entered without code.
        s.amounts = {Dohodek(false)};
        s.sameNumberText = QStringLiteral("Davčna številka izplačevalca in zavezanca ne sme biti ista");
        // No record checks: a negative income is saved.
        s.duplicateColumns = {QStringLiteral("REZIDENT")};
        // Datum and Id_VirSub sit in the grid at width 0 with false. Datum is there so the rows
        // can be ordered by vir.Datum, earliest first by SQL's default ascending order.
        s.gridColumns = {Mreza(QStringLiteral("vir.Datum"), QStringLiteral("Datum"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Id_VirSub"), QStringLiteral("Id_VirSub"), QString(), 0, false),
                         Mreza(QStringLiteral("vir.Znesek"), QStringLiteral("Znesek"), QStringLiteral("Dohodek"), 100, true, kZnesek),
                         Mreza(QStringLiteral("vir.Rezident"), QStringLiteral("Rezident"), QString(), 50)};
        s.gridOrder = QStringLiteral("vir.Datum");
        // Only two captions carry the semicolon suffix, with indexes 0 and 1, as there is no code
        // column for a third ordering.
        s.listColumns = {NazIz(QStringLiteral("Zavezanec za dajanje podatkov; NazIz,NazZa;0")),
                         NazZa(QStringLiteral("Davčni zavezanec; NazZa,NazIz;1")),
                         Skrit(QStringLiteral("ID_VIRSub")),
                         Skrit(QStringLiteral("LL")),
                         Skrit(QStringLiteral("ID_POsebe")),
                         Skrit(QStringLiteral("ID_Zavezanec")),
                         Skrit(QStringLiteral("ID_VrstaSub")),
                         Skrit(QStringLiteral("Datum")),
                         DavIz(),
                         DavZa(),
                         Znesek(QStringLiteral("Znesek"), QStringLiteral("Dohodek")),
                         Znesek(QStringLiteral("Rezident"), QString(), QString())};
        s.listForcesGrid = false;
        s.deleteTable = QStringLiteral("virSub");
        s.printTitle = QStringLiteral("Seznam podatkov o drugih dohodkih iz osnovne kmetijske in osnovne gozdarske dejavnosti");
        s.criterionTable = QStringLiteral("oosub.dat");
        // The code criterion is off, yet describesAllCodes is set, as in no other sheet here.
        s.hasCodeCriterion = false;
        s.describesAllCodes = true;
        s.entryCaption = QStringLiteral("FRM022DSub - Vnos VIRSUB.DAT - podatkov o izplačanih drugih dohodkih iz naslova osnovne kmetijske in "
                                        "osnovne gozdarske dejavnosti, ki se vštevajo v davčno osnovo");
        s.listCaption = QStringLiteral("FRM022SSub - Seznam VIRSUB.DAT - podatkov o izplačanih drugih dohodkih iz naslova osnovne kmetijske in "
                                       "osnovne gozdarske dejavnosti, ki se vštevajo v davčno osnovo");
        s.criterionCaption = QStringLiteral("FRM022Ksub - Kriterij VIRSUB.DAT - podatkov o izplačanih drugih dohodkih iz naslova osnovne kmetijske "
                                            "in osnovne gozdarske dejavnosti, ki se vštevajo v davčno osnovo");
        s.recordMenu = QStringLiteral("VirSub");
        s.entryHelp = QStringLiteral("Pogosta vprasanja\\Pogosta vprasanja.htm");
        s.entrySize = QSize(640, 480);
        return s;
    }();
    return sheet;
}

} // namespace kqz
