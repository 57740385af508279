/*
 * Decides whether a person or a community may be deleted by asking each table that refers to the
 * registers for one row holding its key. Tabele is the fixed list of those tables, built once.
 * LahkoBrisem walks that list and picks the person or the community columns for each table. It
 * collects one error per table that still has a referring row, then shows the error list.
 */
#include "D022PodrejeniPosebe.h"

#include "F022Napake.h"
#include "database.h"

namespace kqz {

TDM022PodrejeniPosebe *DM022PodrejeniPosebe = nullptr;

TDM022PodrejeniPosebe::TDM022PodrejeniPosebe(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("DM022PodrejeniPosebe")); }

// The list is a function-local static: it is built on the first call and shared by every later
// call. virskupkm is the only entry with a community column, and virumik checks id_posebe alone.
const QList<TDM022PodrejeniPosebe::Podrejena> &TDM022PodrejeniPosebe::Tabele()
{
    const QStringList payerAndTaxpayer{QStringLiteral("id_posebe"), QStringLiteral("id_zavezanec")};
    // Every table that holds a person's or a community's key, the usual ones first.
    static const QList<Podrejena> tables{
        {QStringLiteral("virdoh"), payerAndTaxpayer, {}, QStringLiteral("VIR.DAT")},
        {QStringLiteral("virpovp"), payerAndTaxpayer, {}, QStringLiteral("VIRPOVP.DAT")},
        {QStringLiteral("vir41"), payerAndTaxpayer, {}, QStringLiteral("VIR5200.DAT")},
        {QStringLiteral("vir5900"), payerAndTaxpayer, {}, QStringLiteral("VIR5900.DAT")},
        {QStringLiteral("viropr"), payerAndTaxpayer, {}, QStringLiteral("VIROPR.DAT")},
        {QStringLiteral("viraps"), payerAndTaxpayer, {}, QStringLiteral("VIRAPS.DAT")},
        {QStringLiteral("virvdc"), payerAndTaxpayer, {}, QStringLiteral("VIRVDC.DAT")},
        {QStringLiteral("virobr"), payerAndTaxpayer, {}, QStringLiteral("VIROBR.DAT")},
        {QStringLiteral("virodiv"), payerAndTaxpayer, {}, QStringLiteral("VIRODIV.DAT")},
        {QStringLiteral("virpn2"), {QStringLiteral("id_delodajalec"), QStringLiteral("id_zavarovanec")}, {}, QStringLiteral("VIRPN2.DAT")},
        {QStringLiteral("virskupkm"), payerAndTaxpayer, {QStringLiteral("id_skupnosti")}, QStringLiteral("VIRSKUPKM.DAT")},
        {QStringLiteral("virinv"), payerAndTaxpayer, {}, QStringLiteral("VIRINVA.DAT")},
        {QStringLiteral("virifi"), payerAndTaxpayer, {}, QStringLiteral("VIRIFI.DAT")},
        {QStringLiteral("virpon"), payerAndTaxpayer, {}, QStringLiteral("VIRPON.DAT")},
        {QStringLiteral("vir6600"), payerAndTaxpayer, {}, QStringLiteral("VIR6600.DAT")},
        {QStringLiteral("viroprkm"), payerAndTaxpayer, {}, QStringLiteral("VIROPRKM.DAT")},
        {QStringLiteral("virsub"), payerAndTaxpayer, {}, QStringLiteral("VIRSUB.DAT")},
        {QStringLiteral("virumik"), {QStringLiteral("id_posebe")}, {}, QStringLiteral("VIRUMIK.DAT")},
    };
    return tables;
}

bool TDM022PodrejeniPosebe::LahkoBrisem(bool porocaj, double ident, Evidenca evidenca)
{
    const QSqlDatabase db = openConnection(Baza);
    bool lahko = true;
    for (const Podrejena &t : Tabele()) {
        const QStringList &columns = evidenca == Evidenca::Osebe ? t.personColumns : t.communityColumns;
        // Tables with no column for the chosen register are skipped; for Skupnosti this leaves
        // only virskupkm.
        if (columns.isEmpty())
            continue;
        QStringList conditions;
        QVariantList values;
        // The same key is bound once per column. For payerAndTaxpayer and key 7, the query selects
        // from virdoh where id_posebe = ? or id_zavezanec = ?, limit 1, with the values 7 and 7.
        for (const QString &c : columns) {
            conditions << c + QStringLiteral(" = ?");
            values << ident;
        }
        const QString sql = QStringLiteral("select 1 from ") + quoteIdentifier(t.table) + QStringLiteral("\nwhere ")
                            + conditions.join(QStringLiteral(" or ")) + QStringLiteral("\nlimit 1");
        // A found row makes deletion impossible, but the loop goes on so that every referring
        // table can be reported.
        if (!execSql(db, sql, values).next())
            continue;
        lahko = false;
        if (porocaj)
            FRM022Napake->DodajNapako(QStringLiteral("Brisanje ni mogoče. Vnešeni so podatki navedeni v datoteki ") + t.file + QStringLiteral("."));
    }
    // The list is shown even when porocaj is false; in that case this call added nothing to it.
    FRM022Napake->PrikaziNapake();
    return lahko;
}

} // namespace kqz
