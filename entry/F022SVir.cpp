/*
 * List window of one income kind, configured from the data module's sheet. The query is bound only
 * on the first showing, and the refresh toggle is switched off and removed. When the sheet names a
 * table, deletion goes straight to that table by key. For sheets that ask for it, opening a row
 * also makes the entry window refresh its grid.
 */
#include "F022SVir.h"

#include "BeriReg.h"
#include "D022Vir.h"
#include "F022DVir.h"
#include "LibDB.h"
#include "records.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

namespace kqz {

TFRM022SVir::TFRM022SVir(TDM022Vir &dm, QWidget *parent) : TFRM000Sxxx(parent), m_dm(dm), m_sheet(dm.Sheet())
{
    setObjectName(m_sheet.listName);
    KeyField = m_sheet.keyField;
    HelpTopic = m_sheet.listHelp;
    setWindowTitle(m_sheet.listCaption);
    // An empty listRecordMenu falls back to the shared recordMenu.
    MIZapis->setTitle(m_sheet.listRecordMenu.isEmpty() ? m_sheet.recordMenu : m_sheet.listRecordMenu);
    MINastavitve->menuAction()->setVisible(false);
    PrintTitle = m_sheet.printTitle;
    setMinimumWidth(406);
    Mode = 2;
    OpenInSelectMode = false;
    NewInSelectMode = false;
    SortColumnIndex = 0;
    RegistryKey = ProgramKey;
}

void TFRM022SVir::VeziPodatke()
{
    // Already bound, so a later showing neither rebinds nor resets the sort order.
    if (DSData())
        return;
    // The list's fields (and with them its sort orders) exist once its query was opened.
    m_dm.QVdh.open();
    SetDSData(&m_dm.QVdh);
    // The open only served to create the fields; the query is left closed afterwards.
    m_dm.QVdh.close();
    if (CBUredi->count() > 0)
        CBUredi->setCurrentIndex(0);
}

void TFRM022SVir::FormShow()
{
    VeziPodatke();
    TFRM000Sxxx::FormShow();
    // The list always re-runs its query by itself.
    if (AOsvezuj->isChecked())
        AOsvezuj->trigger();
    ToolBar1->removeAction(AOsvezuj);
}

void TFRM022SVir::AZbrisiExecute()
{
    if (m_sheet.deleteTable.isEmpty()) {
        TFRM000Sxxx::AZbrisiExecute();
        return;
    }
    DataSet *q = DSData();
    // With no active query or no row there is nothing to delete, and the method returns without a
    // message.
    if (!q || !q->active() || q->isEmpty())
        return;
    // The key is read as a float and turned into SQL number text by SqlStevilo.
    const QString key = SqlStevilo(q->fieldByName(m_sheet.keyField).asFloat());
    DeleteByKey(m_sheet.deleteTable, m_sheet.keyField, key);
    // The refresh makes the deleted row leave the list.
    AOsvezi->trigger();
}

void TFRM022SVir::forceGrid()
{
    // Runs only when the sheet asks for it and the module already has an entry window.
    if (m_sheet.listForcesGrid)
        if (TFRM022DVir *form = m_dm.Forma())
            form->OsveziSeznamViri(true);
}

void TFRM022SVir::DBGTabelaDblClick()
{
    forceGrid();
    TFRM000Sxxx::DBGTabelaDblClick();
}

void TFRM022SVir::AOdpriExecute()
{
    TFRM000Sxxx::AOdpriExecute();
    forceGrid();
}

} // namespace kqz
