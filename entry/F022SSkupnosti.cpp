/*
 * Communities' list window: the shared register list keyed on ID_Skupnosti, with the communities'
 * caption, record menu, help topic and print title.
 */
#include "F022SSkupnosti.h"

#include "Uhelp.h"

namespace kqz {

TFRM022SSkupnosti *FRM022SSkupnosti = nullptr;

TFRM022SSkupnosti::TFRM022SSkupnosti(DataSet *query, QWidget *parent)
    : TFRM022SEvidenca(query, QStringLiteral("ID_Skupnosti"), QStringLiteral("FRM022SSkupnosti - Pregled skupnosti"), QStringLiteral("Skupnost"),
                       HelpRec.Skupnosti, QStringLiteral("Seznam skupnosti"), parent)
{
    setObjectName(QStringLiteral("FRM022SSkupnosti"));
}

} // namespace kqz
