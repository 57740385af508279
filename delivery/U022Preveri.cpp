#include "U022Preveri.h"

#include "F022Napake.h"
#include "U022Pisec.h"
#include "U022Vir.h"
#include "database.h"

#include <QSqlQuery>

namespace kqz {

QString BesedaRezidenta(const QString &rezident)
{
    return rezident == QLatin1String("R") ? QStringLiteral("rezident") : QStringLiteral("nerezident");
}

bool PreveriObstoj(const TObstoj &o, const QString &davIz, const QString &davZa, const QString &vrsta, const QString &rezident)
{
    // Only the names of the layouts go into the text; every value is bound.
    const QString t = quoteIdentifier(o.Tabela);
    QString sql = QStringLiteral("SELECT T.%1 FROM %2 T, POsebe IZP, POsebe ZAV").arg(quoteIdentifier(o.Kljuc), t);
    if (!o.Sifrant.isEmpty())
        sql += QStringLiteral(", %1 C").arg(quoteIdentifier(o.Sifrant));
    sql += QStringLiteral(" WHERE T.LL = ? AND IZP.PF = 'P' AND ZAV.PF = 'Z'"
                          " AND T.ID_POsebe = IZP.ID_POsebe AND T.ID_Zavezanec = ZAV.ID_POsebe");
    QVariantList values{DelovnoLeto()};
    if (!o.Sifrant.isEmpty())
        sql += QStringLiteral(" AND T.%1 = C.%1").arg(quoteIdentifier(o.KljucSifranta));
    sql += QStringLiteral(" AND IZP.DavSt = ? AND ZAV.DavSt = ?");
    values << davIz << davZa;
    if (!o.Sifrant.isEmpty()) {
        sql += QStringLiteral(" AND C.%1 = ?").arg(quoteIdentifier(o.StolpecSifre));
        values << vrsta;
    }
    if (!o.StolpecRezidenta.isEmpty()) {
        sql += QStringLiteral(" AND COALESCE(T.%1, '') = ?").arg(quoteIdentifier(o.StolpecRezidenta));
        values << rezident;
    }
    sql += QStringLiteral(" LIMIT 1");
    if (selectValue(openConnection(QStringLiteral("MORVIK")), sql, values).isValid())
        return true;
    FRM022Napake->DodajNapako(QStringLiteral("Med podatki ") + o.Besedilo + BesedaRezidenta(rezident) + QStringLiteral("a z davčno številko ")
                              + davZa + o.Konec);
    return false;
}

bool PreveriPovp(const QString &davIz, const QString &davZa, double znesek, const QString &vrsta, const QString &rezident)
{
    // The payer and the taxpayer are found first through the tax numbers' index (compared once
    // more in the index's collation for that), then their income rows of the year through the
    // keys; left to itself the engine would walk every income row of the year for each line.
    QSqlQuery vir = execSql(openConnection(QStringLiteral("MORVIK")),
                            QStringLiteral("SELECT VIRDOH.Znesek FROM POsebe IZP CROSS JOIN POsebe ZAV CROSS JOIN VirDoh VIRDOH, VrstaDoh VRSTADOH"
                                           " WHERE VIRDOH.LL = ? AND VIRDOH.LL = ? COLLATE SL_CI AND IZP.PF = 'P' AND ZAV.PF = 'Z'"
                                           " AND VIRDOH.ID_POsebe = IZP.ID_POsebe AND VIRDOH.ID_Zavezanec = ZAV.ID_POsebe"
                                           " AND VIRDOH.ID_VrstaDoh = VRSTADOH.ID_VrstaDoh"
                                           " AND IZP.DavSt = ? AND IZP.DavSt = ? COLLATE SL_CI"
                                           " AND ZAV.DavSt = ? AND ZAV.DavSt = ? COLLATE SL_CI AND VRSTADOH.Sifra = ?"
                                           " AND COALESCE(VIRDOH.Rezident, '') = ? LIMIT 1"),
                            {DelovnoLeto(), DelovnoLeto(), davIz, davIz, davZa, davZa, vrsta, rezident});
    const QString beseda = BesedaRezidenta(rezident);
    if (!vir.next()) {
        FRM022Napake->DodajOpozorilo(QStringLiteral("Med podatki VIR.DAT - podatki vseh vrst dohodkov, razen vrste 5200  za ") + beseda
                                     + QStringLiteral("a z davčno številko ") + davZa + QStringLiteral(" ni vnešena vrsta dohodka ") + vrsta
                                     + QLatin1Char('!'));
        return false;
    }
    // Compared in cents, so that two equal amounts are equal.
    if (TDM022Pisec::Pomnozi(vir.value(0).isNull() ? 0.0 : vir.value(0).toDouble(), 100) >= TDM022Pisec::Pomnozi(znesek, 100))
        return true;
    FRM022Napake->DodajNapako(QStringLiteral("Pri ") + beseda + QStringLiteral("u z davčno številko ") + davZa
                              + QStringLiteral(" je znesek v podatkih VIR.DAT pri vrsti dohodka ") + vrsta
                              + QStringLiteral(" manjši kot pri isti vrsti, ki se povpreči!"));
    return false;
}

} // namespace kqz
