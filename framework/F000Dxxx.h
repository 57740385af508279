#pragma once
// The entry window on one table from which every entry window derives. It opens a record for
// a new entry, for editing or for deletion, saves it through a fixed sequence (Potrjevanje),
// deletes with a confirmation, asks before unsaved changes are lost, fetches another record
// through its list window, and keeps its view settings. A derived window places its data
// controls on POsnova, runs its own checks before calling the base's save, and may guard the
// delete.

#include "FormFrame.h"
#include "errors.h"
#include "records.h"

#include <QPointer>
#include <functional>

class QAction;
class QPushButton;
class QToolButton;


namespace kqz {

class TFRM000Sxxx;

class EF000Dxxx : public Error {
public:
    explicit EF000Dxxx(QString message) : Error(std::move(message), QStringLiteral("EF000Dxxx")) {}
};

class TFRM000Dxxx : public FormFrame {
    Q_OBJECT
public:
    explicit TFRM000Dxxx(QWidget *parent = nullptr);
    ~TFRM000Dxxx() override;

    QString KeyField;
    QString RegistryKey;
    QString HelpTopic;
    int Operation = 0;              // 0 new record, 1 open (edit), 2 delete
    double RecordIdent = 0;
    bool OpenAllowed = true;

    // Binds the window to a table; sets KeyField to "ID_" + the table name when it is empty.
    void SetDSData(DataSet *table);
    DataSet *DSData() const { return m_table; }
    // The list window through which "Odpri ..." picks another record; raises EF000Dxxx for
    // anything else.
    void SetSeznam(QWidget *list);
    TFRM000Sxxx *Seznam() const { return m_list; }

    // Modal: shown modally, answers the modal result; otherwise shown without waiting, 0.
    int ShowRecord(bool modal, int operation, double ident);
    int ShowRecordNoIdent(bool modal, int operation);
    // Drops pending edits and stands on the row with the key (stays where it is when none has it).
    void PositionOnIdent(double ident);
    // The save: controls into the record, audit columns, an empty key becomes 0 (the data
    // module allocates it), required fields, post, the list is told.
    void Potrjevanje();

    // The data controls write what they hold into the record (before every save).
    void HandOverEdits();

    // Whether a change was made since the last save (the "Shrani" mark).
    bool ShraniOn() const { return m_changed; }

    virtual void AShraniExecute();
    virtual void ANovExecute();
    virtual void AZbrisiExecute();
    virtual void AOdpriExecute();
    virtual void AZapriExecute();
    virtual void APomocExecute();
    // The handler of the message the window posts to itself to delete after it appeared.
    void WMBrisanje();

    // Controls and actions by their design names, besides the frame's.
    QWidget *POsnova = nullptr;
    QToolButton *TBNov = nullptr;
    QToolButton *TBOdpri = nullptr;
    QToolButton *TBShrani = nullptr;
    QToolButton *TBBrisi = nullptr;
    QToolButton *TBNatisni = nullptr;
    QToolButton *TBPredogled = nullptr;
    QToolButton *TBNovObShrani = nullptr;
    QToolButton *TBPomoc = nullptr;
    QPushButton *BBShrani = nullptr;

    QAction *AShrani = nullptr;
    QAction *ANovObShrani = nullptr;

public slots:
    // Asks before unsaved changes are lost; "&Ne" keeps the window open.
    void done(int result) override;

protected:
    void FormShow() override;
    virtual void FormClose();
    // Posts the record; deletes the current row.
    virtual void ZapisPotrdi(DataSet &table);
    virtual void ZapisBrisi(DataSet &table);
    // Recomputes the enabled states of the commands.
    void UpdateActions();
    void SetShrani(bool on);
    QList<ViewSwitch> ViewSwitches() const;

private:
    void showOperation();
    void leavePendingEdits();
    bool reloadOn(double ident);
    void installDataChangeHook();
    void layoutButtons();

    QPointer<DataSet> m_table;
    QPointer<TFRM000Sxxx> m_list;
    bool m_modal = false;
    bool m_shownOnce = false;
    bool m_changed = false;
    QPointer<DataSet> m_hooked;
    QMetaObject::Connection m_stateHook;
    QMetaObject::Connection m_controlHook;
    QMetaObject::Connection m_dataHook;
    DisabledWindow m_disabled;
};

} // namespace kqz
