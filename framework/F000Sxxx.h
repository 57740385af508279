#pragma once
// The list window from which every list window derives. A derived window contributes a query,
// its key column, a help topic and captions; the base runs the query with the criterion of its
// criterion dialog merged in, offers the sort orders that the column labels declare
// ("caption;expression[;key]"), finds rows by typing, keeps its view settings in the registry,
// and opens the detail window for a new, opened or deleted row, or hands back the chosen row
// when it is shown to select one.

#include "FormFrame.h"
#include "errors.h"

#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kqz {

class DataSet;
class DBGrid;
class Field;
class TFRM000Dxxx;
class TFRM000Kxxx;

class EF000Sxxx : public Error {
public:
    explicit EF000Sxxx(QString message) : Error(std::move(message), QStringLiteral("EF000Sxxx")) {}
};

// What a list window hands to the list printing.
struct ListPrintJob {
    QWidget *window = nullptr;
    DataSet *data = nullptr;
    QList<Field *> columns;   // the shown columns in the order the grid shows them
    QString title;
    QStringList subtitle;
    bool preview = false;
};

// The list printing (the column report) plugs in here; until it is installed the print
// commands of the list windows stay disabled.
struct ListPrinting {
    std::function<void(const ListPrintJob &)> print;
    std::function<void(QWidget *window)> pageSetup;
};
void InstallListPrinting(ListPrinting printing);
const ListPrinting &InstalledListPrinting();

class TFRM000Sxxx : public FormFrame {
    Q_OBJECT
public:
    explicit TFRM000Sxxx(QWidget *parent = nullptr);
    ~TFRM000Sxxx() override;

    // Public fields of the derived windows, the detail window and the main window.
    QString RegistryKey;
    QString KeyField;
    QString HelpTopic;
    int Mode = 0;                   // 0 browse without waiting, 1 browse modally, 2 select modally
    double SelectedIdent = 0;
    int SortColumnIndex = 0;
    bool OpenInSelectMode = true;
    bool NewInSelectMode = true;
    bool ExternalChange = false;
    // Title of the printed list.
    QString PrintTitle;

    // Binds the grid to a query (which must have been opened once, so that its fields with
    // their labels exist); keeps its SQL as designed and builds the sort orders.
    virtual void SetDSData(DataSet *query);
    DataSet *DSData() const { return m_query; }
    void SetKriterij(TFRM000Kxxx *criterion);
    TFRM000Kxxx *Kriterij() const { return m_criterion; }
    // The detail window; raises EF000Sxxx for anything else.
    virtual void SetPodrobnosti(QWidget *detail);
    TFRM000Dxxx *Podrobnosti() const { return m_detail; }

    // Mode 1 or 2: shown modally, answers 1 when a row was chosen and 2 when closed; mode 0:
    // shown without waiting, answers 0.
    int ShowList(int mode);
    void IzvediQuery();
    void PoskusiIzvestiQuery();
    virtual void NastavitveIzRegs();
    virtual void NastavitveVRegs();
    // The SQL text as designed, before sort order and criterion.
    QStringList DesignedSql() const { return m_designedSql; }

    // Command handlers; derived windows may replace them and call the base's.
    virtual void ANovExecute();
    virtual void AOdpriExecute();
    virtual void AZbrisiExecute();
    virtual void AVreduExecute();
    virtual void AZapriExecute();
    virtual void AKriterijExecute();
    virtual void ANatisniExecute();
    virtual void APredogledExecute();
    virtual void APomocExecute();
    virtual void DBGTabelaDblClick();
    // The incremental search (the search timer's handler).
    void Timer1Timer();

    // Controls and actions by their design names, besides the frame's.
    QWidget *PLokator = nullptr;
    QLabel *LUredi = nullptr;
    QComboBox *CBUredi = nullptr;
    QLabel *LPoisci = nullptr;
    QLineEdit *EPoisci = nullptr;
    DBGrid *DBGTabela = nullptr;
    QPushButton *BBVredu = nullptr;
    QPushButton *BBPreklici = nullptr;
    QTimer *Timer1 = nullptr;

    QAction *AVredu = nullptr;
    QAction *AOsvezi = nullptr;
    QAction *AOsvezuj = nullptr;
    QAction *APodrobnosti = nullptr;
    QAction *AVrsticaZaLociranje = nullptr;
    QAction *AKriterij = nullptr;
    QAction *APrvi = nullptr;
    QAction *APrejsnji = nullptr;
    QAction *ANaslednji = nullptr;
    QAction *AZadnji = nullptr;

public slots:
    void done(int result) override;

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void FormShow() override;
    virtual void FormClose();
    // Opens the detail window with operation 0, 1 or 2.
    void OpenDetail(int operation);
    // The field of the grid's column at SortColumnIndex.
    Field *SearchField() const;
    // The row switches of the view, with their registry values.
    QList<ViewSwitch> ViewSwitches() const;
    // Conditions merged into the query after the criterion's (a derived list's own restriction).
    virtual QStringList ExtraConditions() const { return {}; }
    // The enabled states of the commands after the rows or the mode changed.
    virtual void UpdateActions();
    void ArrangeButtons();
    // The key of the current row becomes the selected one.
    virtual void CurrentKeyToSelected();

private:
    QList<BodyRow> buildBody();
    void buildSortOrders();
    void shapeColumns();
    // Widens the window so that its criterion line and its columns' headers show whole.
    void fitToContents();
    void showCount();
    void postCount();
    void sortBoxChosen();
    void headerClicked(int section);
    void printList(bool preview);

    DataSet *m_query = nullptr;
    TFRM000Kxxx *m_criterion = nullptr;
    TFRM000Dxxx *m_detail = nullptr;
    QStringList m_designedSql;
    QStringList m_sortExpressions;
    QStringList m_hiddenAtBinding;
    bool m_refreshPending = false;
    int m_countRun = 0;
    bool m_countAfterPaint = false;
    bool m_shownOnce = false;
    bool m_showingModal = false;
    DisabledWindow m_disabled;
};

} // namespace kqz
