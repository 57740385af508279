/*
 * Builds the income kinds on top of the register fixture as start-up builds them, and tears them
 * down in the program's own order. With Start::MainWindow the constructor first creates the year
 * dialog, the directory window and the main window into their globals, then the kinds' data
 * modules and windows, then fills the kind table and the menu. The destructor cancels and hides
 * every visible entry window before anything is destroyed. The per-file helpers all go through
 * entry(), and action(), command() and reviewed() work through the main window.
 */
#include "kindfixture.h"

#include "D022Vir.h"
#include "F000Sxxx.h"
#include "F022DVir.h"
#include "F022Dir.h"
#include "F022XLeto.h"
#include "F022XMni.h"
#include "Morvik2013.h"
#include "U022Vir.h"
#include "U022Viri.h"
#include "database.h"
#include "dbwidgets.h"
#include "guard.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QTableView>
#include <QTest>

namespace kqz::test {

KindFixture::KindFixture(Start start, const QString &file, const QString &year) : m_file(file)
{
    // Only this start creates the windows. Otherwise window stays null, and that decides below
    // whether the kind table and menu are filled and which teardown the destructor runs.
    if (start == Start::MainWindow) {
        FRM022XLeto = new TFRM022XLeto;
        FRM022Dir = new TFRM022Dir;
        window = new TFRM022XMni;
        FRM022XMni = window;
    }
    UstvariPodatkeVirov(nullptr);
    UstvariOknaVirov(nullptr);
    if (window) {
        DodajEvidence();
        DodajVire();
        window->UpdateMenu();
    }
    // The year is set only after everything is built. The lambda holds its own copy of year, so it
    // outlives the constructor's argument.
    if (!year.isEmpty())
        NastaviDelovnoLeto([year] { return year; });
}

KindFixture::~KindFixture()
{
    // OknaVira is asked only for kinds whose windows OknaViraZgrajena reports as built. A visible
    // entry window has its data set's edit cancelled, then is hidden.
    for (const QString &file : DatotekeVirov()) {
        if (!OknaViraZgrajena(file))
            continue;
        TFRM000Dxxx *shown = OknaVira(file).entry;
        if (shown && shown->isVisible()) {
            shown->DSData()->cancel();
            shown->hide();
        }
    }
    // UniciVse tears down everything the main window start built. Without it only the kinds go
    // here, and RegisterFixture's destructor then takes the registers.
    if (window)
        UniciVse();   // the program's own end
    else
        UniciVire();
}

double KindFixture::addPerson(Person person)
{
    // The rows are picked by the enum's value, so they must stay in the order of Person. For
    // example, Person::Novak is index 2: a taxpayer "Z", Janez Novak, tax number 76543218.
    static const struct {
        const char *pf, *name, *surname, *davSt;
    } persons[] = {
        {"P", "Podjetje d.o.o.", "", "12345679"}, {"P", "Drugo podjetje", "", "10000003"}, {"Z", "Janez", "Novak", "76543218"},
        {"Z", "Marija", "Kranjc", "10000020"},    {"Z", "John", "Smith", "00000000"},      {"Z", "Lastnik", "Podjetja", "12345679"},
    };
    const auto &p = persons[static_cast<int>(person)];
    return addPerson(QString::fromUtf8(p.pf), QString::fromUtf8(p.name), QString::fromUtf8(p.surname), QString::fromUtf8(p.davSt));
}

TFRM022DVir *KindFixture::entry(const QString &file) const
{
    // qFatal ends the process, so a kind without an entry window never returns a null form.
    auto *form = static_cast<TFRM022DVir *>(OknaVira(file).entry);
    if (!form)
        qFatal("no kind %s", qPrintable(file));
    return form;
}

DataSet &KindFixture::t(const QString &file) { return entry(file)->DM().TVdh; }

Field &KindFixture::f(const char *name) { return t().fieldByName(QLatin1String(name)); }

void KindFixture::open(const QString &file) { entry(file)->ShowRecord(false, 0, 0); }

void KindFixture::save(const QString &file)
{
    TFRM022DVir *form = entry(file);
    guarded(form, [form] { form->AShraniExecute(); });
}

int KindFixture::rows(const QString &file) { return count(entry(file)->Sheet().table); }

double KindFixture::code(const QString &file, const QString &sifra)
{
    const KindSheet &s = entry(file)->Sheet();
    // The table and column names come from the kind's sheet and are spliced into the text; only
    // the code itself is bound.
    return selectValue(db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(s.codeKeyColumn, s.codeTable, s.codeColumn), {sifra}).toDouble();
}

// Members are initialized in declaration order, which here matches this list. Each addPerson takes
// one above the largest key present, so the six keys rise in this order.
EveryPersonFixture::EveryPersonFixture(Start start, const QString &file, const QString &year)
    : KindFixture(start, file, year)
    , izp1(addPerson(Person::Podjetje))
    , izp2(addPerson(Person::DrugoPodjetje))
    , zav1(addPerson(Person::Novak))
    , zav2(addPerson(Person::Kranjc))
    , tujec(addPerson(Person::Tujec))
    , istaDavSt(addPerson(Person::LastnikPodjetja))
{
}

QAction *KindFixture::action(const QString &handler)
{
    QAction *a = window->HandlerAction(handler);
    if (!a)
        QTest::qFail(qPrintable(QStringLiteral("no menu entry is bound to the handler \"%1\"").arg(handler)), __FILE__, __LINE__);
    return a;
}

void KindFixture::command(const QString &handler)
{
    if (QAction *a = action(handler))
        a->trigger();
}

int KindFixture::reviewed(const QString &handler, const std::function<void(TFRM000Sxxx *)> &shown)
{
    // The window's handling is queued before the command runs. The list window is shown, handed to
    // shown, and its row count read; any window found here is answered 2. listed stays -1 if no
    // list window comes, and the queued handler then waits for a later window.
    int listed = -1;
    env.dialogs.onDialog([&](QDialog *d) {
        auto *list = qobject_cast<TFRM000Sxxx *>(d);
        if (!list)
            return 2;
        list->show();
        if (shown)
            shown(list);
        listed = list->DBGTabela->model()->rowCount();
        return 2;
    });
    if (QAction *a = action(handler))
        a->trigger();
    return listed;
}

} // namespace kqz::test
