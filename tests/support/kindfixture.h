#pragma once
// The income kinds as at start-up on the registers' database: their data modules and windows
// alone, or with the main window and every kind in its kind table; the persons of the register
// the kinds' tests meet; one kind's entry window opened on a new row, saved as its button saves
// it, and every shown entry window of the kinds cancelled and closed on the way out.
// Test support only.

#include "registerfixture.h"

#include <QString>
#include <functional>

class QAction;

namespace kqz {
class DataSet;
class Field;
class TFRM000Sxxx;
class TFRM022DVir;
class TFRM022XMni;
} // namespace kqz

namespace kqz::test {

// The persons of the register the kinds' tests meet; the keys follow the order of adding.
enum class Person {
    Podjetje,        // payer "Podjetje d.o.o.", 12345679
    DrugoPodjetje,   // payer "Drugo podjetje", 10000003
    Novak,           // taxpayer Janez Novak, 76543218
    Kranjc,          // taxpayer Marija Kranjc, 10000020
    Tujec,           // taxpayer John Smith, a non-resident "00000000"
    LastnikPodjetja, // taxpayer Lastnik Podjetja, with the tax number of "Podjetje d.o.o."
};

struct KindFixture : RegisterFixture {
    enum class Start {
        KindWindows, // the kinds' data modules and windows, no main window
        MainWindow,  // the year dialog, the directories, the main window and its kind table
    };
    // `file` ("VIR.DAT"): the kind whose entry window open(), t(), save() and rows() work on;
    // `year`: the working year the kinds use, fixed once everything is built (empty: as started).
    explicit KindFixture(Start start, const QString &file = QString(), const QString &year = QString());
    ~KindFixture();

    using RegisterFixture::addPerson;
    double addPerson(Person person);

    // The entry window of the kind of `file` and its table; without a file, of the fixture's kind.
    TFRM022DVir *entry(const QString &file) const;
    TFRM022DVir *entry() const { return entry(m_file); }
    DataSet &t(const QString &file);
    DataSet &t() { return t(m_file); }
    Field &f(const char *name);
    // A new row in the entry window, shown without waiting.
    void open(const QString &file);
    void open() { open(m_file); }
    // The save button's work, its failures reported as the window reports them.
    void save(const QString &file);
    void save() { save(m_file); }
    // The rows of the kind's table.
    int rows(const QString &file);
    int rows() { return rows(m_file); }
    // The key of a code of the kind's code list.
    double code(const QString &file, const QString &sifra);
    double code(const QString &sifra) { return code(m_file, sifra); }

    // The main window (Start::MainWindow): the menu entry bound to the handler; a name that no
    // entry is bound to fails the test.
    QAction *action(const QString &handler);
    void command(const QString &handler);
    // The rows that the list window shows when the review command opens it (-1: no list came);
    // `shown` sees the list first.
    int reviewed(const QString &handler, const std::function<void(TFRM000Sxxx *)> &shown = {});

    TFRM022XMni *window = nullptr;

private:
    QString m_file;
};

// A kind's fixture with every person above, their keys by their part: two payers, two
// taxpayers, a non-resident and a taxpayer with the first payer's tax number.
struct EveryPersonFixture : KindFixture {
    explicit EveryPersonFixture(Start start, const QString &file = QString(), const QString &year = QString());

    double izp1 = 0, izp2 = 0, zav1 = 0, zav2 = 0, tujec = 0, istaDavSt = 0;
};

} // namespace kqz::test
