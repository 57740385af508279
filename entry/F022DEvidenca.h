#pragma once
// What the entry windows of the registers share: their settings, a form of labelled data
// controls on the main panel, the "on exit" checks that only run for a changed value, and the
// delete guard before the base's delete.

#include "D022PodrejeniPosebe.h"
#include "F000Dxxx.h"
#include "F000Sxxx.h"

#include <QHash>

class QFormLayout;

namespace kqz {

class DBEdit;
class TPoseba;

class TFRM022DEvidenca : public TFRM000Dxxx {
    Q_OBJECT
public:
    TFRM022DEvidenca(DataSet *table, const QString &keyField, const QString &caption, const QString &recordMenu,
                     const QString &helpTopic, TDM022PodrejeniPosebe::Evidenca evidenca, QWidget *parent);

    TPoseba *Poseba = nullptr;

    void AZbrisiExecute() override;
    // The edits handed over, the required fields and the window's own checks; errors are shown
    // and stop the save, otherwise the base saves.
    void AShraniExecute() override;

protected:
    // A labelled edit bound to a column of the table, in the order of the form.
    DBEdit *addEdit(const char *editName, const char *labelName, const QString &caption, const QString &column, int maxLength);
    void addRow(QLabel *label, QWidget *control);
    // Runs the handler, through the guard, whenever the edit is left.
    void onExit(DBEdit *edit, void (TFRM022DEvidenca::*handler)());
    template <typename W>
    void onExit(DBEdit *edit, void (W::*handler)())
    {
        onExit(edit, static_cast<void (TFRM022DEvidenca::*)()>(handler));
    }
    // Whether the table is being edited or a new row entered.
    bool Urejanje() const;
    // The edit's column as it stood when the edit was entered.
    QString VrednostObVstopu(DBEdit *edit) const { return m_entered.value(edit); }
    QString Vrednost(const QString &column) const;
    double LastniKljuc() const;
    // The error list is shown; the focus goes back to the edit, whose column is emptied.
    void Zavrni(DBEdit *edit);
    // A tax number typed into the box and left: a wrong one is refused; one that another person
    // of this register has takes the window to that person.
    void PreveriVpisanoDavSt(DBEdit *box, bool (TPoseba::*check)(const QString &), double (TPoseba::*find)(const QString &, bool));
    // Checks of the window's own before a save, into the error list.
    virtual void PreveriPredShranjevanjem() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    void FormShow() override;

private:
    QFormLayout *m_form = nullptr;
    TDM022PodrejeniPosebe::Evidenca m_evidenca;
    QHash<DBEdit *, QString> m_entered;
};

// A register's windows wired as the main window's entry command wires them, the entry window
// shown modally on a new record; the key of the record saved there, or 0 when none was saved.
double OdpriNovZapis(TFRM000Sxxx *list, TFRM000Dxxx *entry);

} // namespace kqz
