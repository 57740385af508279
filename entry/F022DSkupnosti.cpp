/*
 * The communities' entry window, built on the register's common entry window over the communities
 * table: a tax number/KmgMid edit of up to 9 characters and a name edit of up to 40. Leaving the
 * KmgMid edit runs the data module's check on it. NovaSkupnost opens the register's list and entry
 * windows on a new record and returns its key.
 */
#include "F022DSkupnosti.h"

#include "D022Skupnosti.h"
#include "F022SSkupnosti.h"
#include "U022Evidence.h"
#include "Uhelp.h"
#include "dbwidgets.h"

namespace kqz {

TFRM022DSkupnosti *FRM022DSkupnosti = nullptr;

TFRM022DSkupnosti::TFRM022DSkupnosti(TDM022Skupnosti &data, QWidget *parent)
    : TFRM022DEvidenca(&data.TZav, QStringLiteral("ID_Skupnosti"), QStringLiteral("FRM022DSkupnosti - Vnos skupnosti"), QStringLiteral("Skupnost"),
                       HelpRec.Skupnosti, TDM022PodrejeniPosebe::Evidenca::Skupnosti, parent),
      m_data(data)
{
    setObjectName(QStringLiteral("FRM022DSkupnosti"));
    DBEKmgMid = addEdit("DBEKmgMid", "LKmgMid", QStringLiteral("Davčna št./KmgMid"), QStringLiteral("KmgMid"), 9);
    DBENaziv = addEdit("DBENaziv", "LNaziv", QStringLiteral("Naziv"), QStringLiteral("Naziv"), 40);
    onExit(DBEKmgMid, &TFRM022DSkupnosti::DBEKmgMidExit);
}

void TFRM022DSkupnosti::DBEKmgMidExit()
{
    const QString kmgMid = Vrednost(QStringLiteral("KmgMid"));
    // No check outside editing, for a value left as it was on entry, or for an empty one.
    if (!Urejanje() || kmgMid == VrednostObVstopu(DBEKmgMid) || kmgMid.isEmpty())
        return;
    // A KmgMid the data module refuses is turned back in its edit by Zavrni.
    if (!m_data.PreveriKmgMid(kmgMid))
        Zavrni(DBEKmgMid);
}

double NovaSkupnost()
{
    const EvidencaOken windows = OknaEvidence(QStringLiteral("Skupnosti"));
    // The windows are the register's pair found by its name.
    return OdpriNovZapis(windows.list, windows.entry);
}

} // namespace kqz
