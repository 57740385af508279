/*
 * Shared list window for the registers. The constructor binds the given query and sets the key
 * field, captions, help topic and print title, always in mode 2 with select-mode opening and
 * creation off. On showing, a checked refresh toggle is switched off once and its button is
 * removed.
 */
#include "F022SEvidenca.h"

#include "BeriReg.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace kqz {

TFRM022SEvidenca::TFRM022SEvidenca(DataSet *query, const QString &keyField, const QString &caption, const QString &recordMenu,
                                   const QString &helpTopic, const QString &printTitle, QWidget *parent)
    : TFRM000Sxxx(parent)
{
    SetDSData(query);
    KeyField = keyField;
    HelpTopic = helpTopic;
    setWindowTitle(caption);
    MIZapis->setTitle(recordMenu);
    SortColumnIndex = 0;
    Mode = 2;
    OpenInSelectMode = false;
    NewInSelectMode = false;
    RegistryKey = ProgramKey;
    PrintTitle = printTitle;
    setMinimumWidth(406);
    MINastavitve->menuAction()->setVisible(false);
}

void TFRM022SEvidenca::FormShow()
{
    TFRM000Sxxx::FormShow();
    // Switching it off runs the query that was left pending.
    if (AOsvezuj->isChecked())
        AOsvezuj->trigger();
    ToolBar1->removeAction(AOsvezuj);
}

} // namespace kqz
