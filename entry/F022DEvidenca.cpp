/*
 * Base class of the register entry windows. It binds a data set, lays out labelled data controls
 * in a form on the main panel, and runs handlers when an edit is left. An event filter on each
 * edit records the field's value when the edit is entered, and the exit checks compare against
 * that value so an unchanged value is not checked again. Save and delete run checks of their own
 * before handing over to TFRM000Dxxx. OdpriNovZapis links a list window and an entry window to
 * each other and opens the entry window on a new record.
 */
#include "F022DEvidenca.h"

#include "BeriReg.h"
#include "F022Napake.h"
#include "LibDB.h"
#include "UPoseba.h"
#include "dbwidgets.h"
#include "guard.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>

namespace kqz {

TFRM022DEvidenca::TFRM022DEvidenca(DataSet *table, const QString &keyField, const QString &caption, const QString &recordMenu,
                                   const QString &helpTopic, TDM022PodrejeniPosebe::Evidenca evidenca, QWidget *parent)
    : TFRM000Dxxx(parent), m_evidenca(evidenca)
{
    SetDSData(table);
    KeyField = keyField;
    HelpTopic = helpTopic;
    setWindowTitle(caption);
    MIZapis->setTitle(recordMenu);
    setMinimumSize(640, 480);
    // Opening stays off until a caller such as OdpriNovZapis turns it on.
    OpenAllowed = false;
    RegistryKey = ProgramKey;
    MIPogled->menuAction()->setVisible(false);
    // The person lookup is a child of the window, so Qt deletes it with the window. It works on
    // the MORVIK base.
    Poseba = new TPoseba(this);
    Poseba->SetBaza(QStringLiteral("MORVIK"));
    m_form = new QFormLayout(POsnova);
    m_form->setContentsMargins(16, 16, 16, 16);
}

void TFRM022DEvidenca::addRow(QLabel *label, QWidget *control)
{
    // The buddy makes the label's & shortcut move the focus to the control.
    label->setBuddy(control);
    m_form->addRow(label, control);
}

DBEdit *TFRM022DEvidenca::addEdit(const char *editName, const char *labelName, const QString &caption, const QString &column, int maxLength)
{
    auto *label = new QLabel(caption, POsnova);
    label->setObjectName(QLatin1String(labelName));
    auto *edit = new DBEdit(POsnova);
    edit->setObjectName(QLatin1String(editName));
    edit->bind(DSData(), column);
    // A length of zero or less leaves the edit's own limit in place.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    // Without this filter no value is recorded when the edit is entered, and VrednostObVstopu then
    // returns an empty string for it.
    edit->installEventFilter(this);
    addRow(label, edit);
    return edit;
}

void TFRM022DEvidenca::onExit(DBEdit *edit, void (TFRM022DEvidenca::*handler)())
{
    // The connection uses this window as its context, so Qt removes it when the window is
    // destroyed. The member pointer is invoked on this window inside guarded.
    connect(edit, &DBEdit::exited, this, [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); });
}

bool TFRM022DEvidenca::eventFilter(QObject *watched, QEvent *event)
{
    // Coming back from another window or a popup is no new entering of the edit.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        if (auto *edit = qobject_cast<DBEdit *>(watched))
            m_entered.insert(edit, edit->link().field() ? edit->link().field()->value().toString() : QString());
    return TFRM000Dxxx::eventFilter(watched, event);
}

void TFRM022DEvidenca::FormShow()
{
    // What was entered in an earlier showing says nothing of this one.
    m_entered.clear();
    TFRM000Dxxx::FormShow();
}

bool TFRM022DEvidenca::Urejanje() const
{
    const DataSet *t = DSData();
    // Returns false when no data set is set.
    return t && (t->state() == DataSetState::Edit || t->state() == DataSetState::Insert);
}

QString TFRM022DEvidenca::Vrednost(const QString &column) const { return DSData()->fieldByName(column).value().toString(); }

double TFRM022DEvidenca::LastniKljuc() const
{
    const DataSet *t = DSData();
    // A row being inserted has no stored key yet, so it counts as 0. That is the same value the
    // lookups return when they find nothing.
    if (!t || t->state() == DataSetState::Insert)
        return 0;
    return t->fieldByName(KeyField).asFloat();
}

void TFRM022DEvidenca::Zavrni(DBEdit *edit)
{
    FRM022Napake->PrikaziNapake();
    // The focus moves before the recorded value is overwritten. Any FocusIn that setFocus sends
    // records the rejected number, and the empty string stored after it replaces that record. A
    // retyped number then differs from the recorded value and is checked again.
    edit->setFocus(Qt::OtherFocusReason);
    m_entered.insert(edit, QString());
    if (Field *f = edit->link().field())
        f->clear();
}

void TFRM022DEvidenca::PreveriVpisanoDavSt(DBEdit *box, bool (TPoseba::*check)(const QString &), double (TPoseba::*find)(const QString &, bool))
{
    const QString davSt = box->link().field()->value().toString();
    // Nothing is checked outside editing, for a value unchanged since the edit was entered, or for
    // an empty box.
    if (!Urejanje() || davSt == VrednostObVstopu(box) || davSt.isEmpty())
        return;
    if (!(Poseba->*check)(davSt)) {
        Zavrni(box);
        return;
    }
    const double ident = (Poseba->*find)(davSt, false);
    // Example: while editing the row with key 7, a number found at 7 leaves the window where it
    // is, but one found at 12 moves it to row 12. A result of 0 means no person has the number.
    if (ident != 0 && ident != LastniKljuc())
        PositionOnIdent(ident);
}

void TFRM022DEvidenca::AShraniExecute()
{
    // Values typed into the controls reach the fields first, so the required-field check and the
    // window's own checks see them.
    HandOverEdits();
    CheckTableRequired(*DSData());
    PreveriPredShranjevanjem();
    if (FRM022Napake->ImaNapake) {
        FRM022Napake->PrikaziNapake();
        return;
    }
    TFRM000Dxxx::AShraniExecute();
}

void TFRM022DEvidenca::AZbrisiExecute()
{
    // A new row that was never saved has nothing referring to it.
    if (DSData() && DSData()->state() != DataSetState::Insert && DSData()->active() && !DSData()->isEmpty()) {
        // The dependent records are asked whether this row may go. On a refusal, an Operation of 2
        // is set back to 1 with the status text Odpri, and the base delete does not run.
        if (!DM022PodrejeniPosebe->LahkoBrisem(true, DSData()->fieldByName(KeyField).asFloat(), m_evidenca)) {
            if (Operation == 2) {
                Operation = 1;
                PStatusStanje->setText(QStringLiteral("Odpri"));
            }
            return;
        }
    }
    TFRM000Dxxx::AZbrisiExecute();
}

double OdpriNovZapis(TFRM000Sxxx *list, TFRM000Dxxx *entry)
{
    if (!list || !entry)
        throw Error(QStringLiteral("The register's windows do not exist"));
    entry->SetSeznam(list);
    list->SetPodrobnosti(entry);
    entry->OpenAllowed = true;
    list->NewInSelectMode = false;
    list->OpenInSelectMode = false;
    // The entry window is shown with identity 0, and RecordIdent is read only after
    // ShowRecordNoIdent returns.
    entry->ShowRecordNoIdent(true, 0);
    return entry->RecordIdent;
}

} // namespace kqz
