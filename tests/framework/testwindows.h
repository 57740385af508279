#pragma once
// A small register on a test table "Oseba", with a list window, an entry window and a
// criterion dialog built on the three window bases the way the program's registers are. Test
// support only.

#include "F000Dxxx.h"
#include "F000Kxxx.h"
#include "F000Sxxx.h"
#include "records.h"

#include <QSqlDatabase>

class QCheckBox;
class QLabel;

namespace kqz {
class DBEdit;
}

namespace kqz::test {

// Opens the main connection on a new database in `directory` and creates the table
// Oseba (ID_Oseba, P_Oseba, Sedez, DavSt) with the given rows (name, address, tax number).
QSqlDatabase openTestDatabase(const QString &directory, const QList<QStringList> &rows);
void closeTestDatabase();

// The data module: the list query and the table, whose before-post handler gives a new row
// the next key.
class TestData : public QObject {
public:
    TestData();
    DataSet QOseba{DataSet::Kind::Query, this};
    DataSet TOseba{DataSet::Kind::Table, this};
};

class TFRMTestS : public TFRM000Sxxx {
    Q_OBJECT
public:
    explicit TFRMTestS(TestData &data);
};

class TFRMTestD : public TFRM000Dxxx {
    Q_OBJECT
public:
    explicit TFRMTestD(TestData &data);
    QLabel *LNaziv = nullptr;
    DBEdit *ENaziv = nullptr;
    QLabel *LSedez = nullptr;
    DBEdit *ESedez = nullptr;
    QLabel *LDavSt = nullptr;
    DBEdit *EDavSt = nullptr;
};

// "Samo Ljubljana" restricts the list to the persons in Ljubljana.
class TFRMTestK : public TFRM000Kxxx {
    Q_OBJECT
public:
    explicit TFRMTestK(QWidget *parent = nullptr);
    QCheckBox *CBLjubljana = nullptr;
    // Hidden columns while the criterion is set (none unless a test asks for them).
    QStringList HideWhenSet;

public slots:
    void done(int result) override;
};

} // namespace kqz::test

#include "testenv.h"

namespace kqz::test {

// Makes the window the active one, so that focus moves and shortcuts work as for a user.
bool activate(QWidget *window);

// The next modal window is shown, made active and handed to `steps`; it answers the result it
// was closed with (-1 when the steps left it open, which then closes it).
void onModal(ScriptedDialogs &dialogs, std::function<void(QDialog *)> steps);

} // namespace kqz::test
