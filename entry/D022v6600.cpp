/*
 * Builds the sheet of VIR6600.DAT by copying the interest-and-dividends sheet and overriding its
 * names, code table, amount labels, record check and column names. The lambda runs once, and later
 * calls return the same sheet.
 */
#include "D022v6600.h"

#include "D022vodiv.h"
#include "UKV6600.h"

namespace kqz {

const KindSheet &ListV6600()
{
    // Built as the interest and dividends; its Dohodnina holds the contributions and its
    // DohodninaEU the standard costs.
    static const KindSheet sheet = [] {
        // The copy starts with every value of ListVodiv; whatever is not overridden below stays as
        // it was there.
        KindSheet s = ListVodiv();
        s.file = QStringLiteral("VIR6600.DAT");
        s.entryName = QStringLiteral("FRM022DV6600");
        s.listName = QStringLiteral("FRM022SV6600");
        s.criterionName = QStringLiteral("FRM022Kv6600");
        s.dataName = QStringLiteral("DM022v6600");
        s.criterionDataName = QStringLiteral("DM022Kv6600");
        s.table = QStringLiteral("Vir6600");
        s.keyField = QStringLiteral("ID_VIR6600");
        s.codeTable = QStringLiteral("VRSTA6600");
        s.codeField = QStringLiteral("ID_Vrsta6600");
        s.codeKeyColumn = QStringLiteral("ID_VRSTA6600");
        s.missingCodeText = QStringLiteral("FRM022DV6600: Izbranega vrsta dohodka ni med podatki");
        const QString prispevki = QStringLiteral("Prisp. soc. var.");
        const QString stroski = QStringLiteral("Norm. str.");
        // First retitles the two amount columns by exact field name, then renames fields and
        // expressions without regard to case. For example, a field ID_VirOdiv becomes ID_Vir6600,
        // and vir.id_virodiv becomes vir.id_vir6600.
        auto retitle = [&](QList<KindColumn> &columns) {
            for (KindColumn &c : columns) {
                if (c.field == QLatin1String("Dohodnina"))
                    c.title = prispevki;
                else if (c.field == QLatin1String("DohodninaEU"))
                    c.title = stroski;
                c.field.replace(QLatin1String("Odiv"), QLatin1String("6600"), Qt::CaseInsensitive);
                c.expression.replace(QLatin1String("odiv"), QLatin1String("6600"), Qt::CaseInsensitive);
            }
        };
        // The second and third amounts get the same texts as the retitled columns, so the entry
        // labels and the column titles agree.
        s.amounts[1].label = s.amounts[1].caption = prispevki;
        s.amounts[2].label = s.amounts[2].caption = stroski;
        s.KontrolaZapisa = UKV6600::KontrolaZapisa;
        s.duplicateColumns = {QStringLiteral("ID_Vrsta6600"), QStringLiteral("REZIDENT")};
        // Both column lists are renamed after the copy, so they name Vir6600 fields instead of the
        // copied ones.
        retitle(s.gridColumns);
        retitle(s.listColumns);
        s.deleteTable = QStringLiteral("vir6600");
        s.printTitle = QStringLiteral("Seznam podatkov o dohodkih, ki se vštevajo v letno davčno osnovo");
        // The criterion reads its own file and matches rows on the kind column.
        s.criterionTable = QStringLiteral("oo6600.dat");
        s.criterionCodeColumn = QStringLiteral("Id_Vrsta6600");
        s.entryCaption = QStringLiteral("FRM022D6600 - Vnos in pregled VIR6600.DAT - podatkov o dohodkih, ki se vštevajo v letno davčno osnovo, od "
                                        "katerih se akontacija dohodnine izračuna na podlagi napovedi zavezanca");
        s.listCaption = QStringLiteral("FRM022S6600 - Seznam VIR6600.DAT - podatkov o dohodkih, ki se vštevajo v letno davčno osnovo, od katerih "
                                       "se akontacija dohodnine izračuna na podlagi napovedi zavezanca");
        s.criterionCaption = QStringLiteral("FRM022K6600 - Kriterij VIR6600.DAT - podatkov o dohodkih, ki se vštevajo v letno davčno osnovo, od "
                                            "katerih se akontacija dohodnine izračuna na podlagi napovedi zavezanca");
        s.recordMenu = QStringLiteral("Vir6600");
        s.entryHelp = QStringLiteral("Podatki dohodnine\\Vnos podatkov\\Vnos podatkov VIR6600.htm");
        return s;
    }();
    return sheet;
}

} // namespace kqz
