#pragma once
// The base of the criterion dialogs: a small modal dialog in which the user restricts what a
// list shows, a report prints or a delivery file holds. A derived dialog places its controls in
// the client area and, when the user confirms, refills Conditions and Description so that they
// describe exactly the current selection.

#include "errors.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QPushButton;
class QWidget;

namespace kqz {

class TFRM000Kxxx : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Pomoc MEMBER Pomoc)
public:
    explicit TFRM000Kxxx(QWidget *parent = nullptr);

    // Condition lines, each beginning with "WHERE" and naming its column with the alias the
    // consuming queries use; merged into their SQL by MergeSql.
    QStringList Conditions;
    // One line describing the criterion (the list's description row, the report's subtitle).
    QString Description;
    // Columns a list window hides while this criterion is set.
    QStringList HiddenFields;
    // Help topic of F1.
    QString Pomoc;

    // Where a derived dialog places its controls (above the button row).
    QWidget *clientArea() const { return m_client; }

    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QPushButton *BitBtn1 = nullptr;   // "V redu", result 1; callers change its caption
    QPushButton *BitBtn2 = nullptr;   // "Prekliči", result 2
    QAction *APomoc = nullptr;

    virtual void APomocExecute();

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    // Closing the dialog in any other way answers 2, as "Prekliči" does.
    void reject() override;

private:
    QWidget *m_client = nullptr;
};

} // namespace kqz
