/*
 * Persons list window built from a data module. Its query, key field, captions, help topic and
 * object name all come from the module's sheet.
 */
#include "F022SOsebe.h"

#include "D022Osebe.h"
#include "Uhelp.h"

namespace kqz {

TFRM022SIzp *FRM022SIzp = nullptr;
TFRM022SZav *FRM022SZav = nullptr;

TFRM022SOsebe::TFRM022SOsebe(TDM022Osebe &data, QWidget *parent)
    : TFRM022SEvidenca(&data.Seznam(), data.Sheet().keyField, data.Sheet().listCaption, data.Sheet().recordMenu, HelpRec.*data.Sheet().listHelp,
                       data.Sheet().printTitle, parent)
{
    setObjectName(data.Sheet().listName);
}

} // namespace kqz
