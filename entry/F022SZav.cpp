/*
 * Taxpayers' list window: the shared register list keyed on ID_Posebe, with the taxpayers'
 * caption, record menu, help topic and print title.
 */
#include "F022SZav.h"

#include "Uhelp.h"

namespace kqz {

TFRM022SZav *FRM022SZav = nullptr;

TFRM022SZav::TFRM022SZav(DataSet *query, QWidget *parent)
    : TFRM022SEvidenca(query, QStringLiteral("ID_Posebe"), QStringLiteral("FRM022SZav - Pregled zavezancev/zavarovancev"), QStringLiteral("Zavezanec"),
                       HelpRec.Zavezanci, QStringLiteral("Seznam zavezancev"), parent)
{
    setObjectName(QStringLiteral("FRM022SZav"));
}

} // namespace kqz
