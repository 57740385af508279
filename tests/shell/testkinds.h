#pragma once
// Small income kinds for the tests of the main window's commands: a table "Vir" with a list
// window, an entry window, a criterion dialog with the controls its row hands to the commands,
// a delivery query and a writer, all registered in the kind table under delivery file names.
// Test support only.

#include "F000Dxxx.h"
#include "F000Kxxx.h"
#include "F000Sxxx.h"
#include "U022Vrste.h"
#include "records.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kqz {
class DBLookupCombo;
}

namespace kqz::test {

// Opens the main connection on a new database in `directory` with the table Vir and rows
// (year, payer, amount).
void openKindDatabase(const QString &directory, const QList<QVariantList> &rows);
void closeKindDatabase();

class KindData : public QObject {
public:
    KindData();
    DataSet QVir{DataSet::Kind::Query, this};   // the list's query
    DataSet TVir{DataSet::Kind::Table, this};   // the entry window's table
    DataSet QVdh{DataSet::Kind::Query, this};   // the delivery query
    DataSet QRpt{DataSet::Kind::Query, this};   // a report's query
    DataSet QRptS{DataSet::Kind::Query, this};  // a summary report's query
};

class TFRMTestSVir : public TFRM000Sxxx {
    Q_OBJECT
public:
    explicit TFRMTestSVir(KindData &data);
};

class TFRMTestDVir : public TFRM000Dxxx {
    Q_OBJECT
public:
    explicit TFRMTestDVir(KindData &data);
};

// Builds "WHERE VIR.LL='<year>'" and, when asked, a payer's or a condition no row meets.
class TFRMTestKVir : public TFRM000Kxxx {
    Q_OBJECT
public:
    explicit TFRMTestKVir(QWidget *parent = nullptr);

    QLabel *lblDavIzp = nullptr;
    QComboBox *DBLDavIzp = nullptr;
    QPushButton *BBDavIzp = nullptr;
    QLabel *lblVir = nullptr;
    QComboBox *DBLVir = nullptr;
    QPushButton *BBVir = nullptr;
    DBLookupCombo *DBLIzp = nullptr;
    QPushButton *BBIzp = nullptr;
    QComboBox *DBLDavZav = nullptr;
    QCheckBox *cbSumarni = nullptr;

    bool nothing = false;       // select no row
    int payer = 0;              // 0: all payers

    // What the commands called, in order: "Pocisti", "Zavezanec 0/1", "Kapital 0/1", "PN 0/1",
    // "Skupnost", "Sestavi <year>".
    QStringList calls;
    bool taxpayerShown = true;
    bool capitalShown = true;
    bool pensionShown = true;
    // SetPrikaziZavezanca(true) raises this error when it is not empty.
    QString failShowingTaxpayer;

    void PocistiKriterij();

public slots:
    void done(int result) override;
};

// One kind: its windows and data, registered in the kind table under `file`.
struct TestKind {
    explicit TestKind(const QString &file);
    ~TestKind();
    QString file;
    KindData data;
    TFRMTestSVir list{data};
    TFRMTestDVir entry{data};
    TFRMTestKVir criterion;
    // The row it registered: every hook and control the table knows.
    KindRow row;
    // Every write: the file and the query's SQL at the time, and what the writer was given.
    QList<QPair<QString, QStringList>> written;
    QList<WriterInput> inputs;
    // The writer raises this error when it is not empty.
    QString failWith;
    // The writer answers that its file holds no line (every row left out by its test).
    bool writesNothing = false;
};

} // namespace kqz::test
