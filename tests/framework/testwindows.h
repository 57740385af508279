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
class QComboBox;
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

#include <memory>

namespace kqz::test {

// Three persons (Cvet in Maribor, Čebela in Celje, Dan in Ajdovščina).
const QList<QStringList> &ThreePersons();

// A test's register: its own environment and database with the given rows, the data module,
// the three windows, and the failures the guard reported.
struct Register {
    explicit Register(const QList<QStringList> &rows = ThreePersons());
    ~Register();
    // The list and the entry window know each other; "Odpri ..." is allowed.
    void wire();
    DataSet &query() { return data->QOseba; }
    QString current(const char *field = "P_Oseba");
    int rows();
    QVariant name(int id);
    // Column titles in the order they are shown, and the entries of the sort box.
    QStringList titles();
    QStringList sortBox();
    // Types into the list's grid as a user does, and waits for the search to run.
    void typeInGrid(const QString &text);
    bool searched();
    // Types into an edit over what it holds and leaves it with Tab.
    void typeAndLeave(QWidget *edit, const QString &text);

    TestEnvironment env;
    QStringList errors;
    std::unique_ptr<TestData> data;
    std::unique_ptr<TFRMTestS> list;
    std::unique_ptr<TFRMTestD> detail;
    std::unique_ptr<TFRMTestK> criterion;
};

// The message of the exception of type E that the call raises (empty when none).
template <typename E>
QString MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &e) {
        return e.message();
    }
    return QString();
}

// Makes the window the active one, so that focus moves and shortcuts work as for a user.
bool activate(QWidget *window);

// The next modal window is shown, made active and handed to `steps`; it answers the result it
// was closed with (-1 when the steps left it open, which then closes it).
void onModal(ScriptedDialogs &dialogs, std::function<void(QDialog *)> steps);

// Types over what the edit holds, letters beyond ASCII too; and the same, then leaves it with Tab.
void type(QWidget *edit, const QString &text);
void typeAndLeave(QWidget *edit, const QString &text);
// Picks the entry of a lookup that begins with the text, as a click in its list does.
void choose(QComboBox *combo, const QString &begins);
// Saves a picture of the window into the directory KQZ_SCREENSHOTS names (nothing without it).
void screenshot(QWidget *window, const char *name);

} // namespace kqz::test
