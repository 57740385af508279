/*
 * Builds the main window: a centred hint area, a large label with the working year, a three-panel
 * status bar and a menu generated from the command table. Entries are hidden unless what their
 * command needs is present in the kind table. A triggered entry goes through runEntry, which
 * dispatches either to a shell command or to a command pattern (entry, review, delivery, print,
 * import, register, withdrawal). Each pattern works on the criterion, list, entry window, query
 * and writer of its kind's row. On the first showing the window fills in the year and caption,
 * then posts a private event that runs the version and online check, the carry-over offer and the
 * introduction, once.
 */
#include "F022XMni.h"

#include "BeriReg.h"
#include "F000Dxxx.h"
#include "F000Kxxx.h"
#include "F000Sxxx.h"
#include "F022Dir.h"
#include "F022KPrp.h"
#include "F022KVerzija.h"
#include "F022Napake.h"
#include "F022Uvod.h"
#include "F022XLeto.h"
#include "F022XVzt.h"
#include "KQZNamig.h"
#include "U022Pomoc.h"
#include "U022Vrste.h"
#include "Uhelp.h"
#include "Uzlijsql.h"
#include "dbwidgets.h"
#include "dialogs.h"
#include "guard.h"
#include "help.h"
#include "records.h"
#include "registry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace kqz {

TFRM022XMni *FRM022XMni = nullptr;

namespace {
// The private message that runs the activation after the first showing.
const QEvent::Type kWmUser = QEvent::Type(QEvent::User + 24);

const QString kPovezan = QStringLiteral("Oddaja s povezavo");
const QString kNepovezan = QStringLiteral("Oddaja brez povezave");
} // namespace

// The year is appended as given; an empty year leaves the caption ending in a space.
QString MainCaption(const QString &year) { return QStringLiteral("FRM022XMni - Kontrolni podatki za dohodnino ") + year; }

TFRM022XMni::TFRM022XMni(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FRM022XMni"));
    setWindowTitle(QStringLiteral("FRM022XMni - Kontrolni podatki za dohodnino"));
    setWindowState(Qt::WindowMaximized);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    Label2 = new QLabel(QStringLiteral("Priporočamo ogled in upoštevanje naslednjih namigov!"), client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    QFont bold = Label2->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    Label2->setFont(bold);

    KQZNamig1 = new TKQZNamig(client);
    KQZNamig1->setObjectName(QStringLiteral("KQZNamig1"));
    KQZNamig1->Vrstica = QStringLiteral("4");
    KQZNamig2 = new TKQZNamig(client);
    KQZNamig2->setObjectName(QStringLiteral("KQZNamig2"));
    KQZNamig2->Vrstica = QStringLiteral("7");
    KQZNamig1->setAccessibleName(QStringLiteral("Prvi namig"));
    KQZNamig2->setAccessibleName(QStringLiteral("Drugi namig"));

    Label1 = new QLabel(QStringLiteral("Nastavitev leta za vnos in pregled podatkov je:"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(bold);
    LabelLeto = new QLabel(QStringLiteral("XXXX"), client);
    LabelLeto->setObjectName(QStringLiteral("LabelLeto"));
    LabelLeto->setAlignment(Qt::AlignCenter);
    QFont big = LabelLeto->font();
    big.setBold(true);
    big.setPixelSize(64);
    LabelLeto->setFont(big);
    LabelLeto->setStyleSheet(QStringLiteral("color: #003366"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    // Panel 0 shows the program version and panel 1 the online state. The first two panels have
    // fixed widths, and the third has a minimum width and stretch 1, so it takes the rest of the
    // bar.
    const int widths[3] = {100, 200, 50};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 2)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(panel, i < 2 ? 0 : 1);
        // The list order is the index used by StatusPanel and SetStatusPanel.
        m_panels.append(panel);
    }

    APomoc = AddHelpAction(this, "APomoc", QStringLiteral("Delo s programom"), HelpRec.DeloSProgramom);

    IdHTTPVerzija.accept = VersionHttpAccept;
    IdHTTPVerzija.userAgent = VersionHttpUserAgent;

    // The qualified name calls the namespace-level function and not this class's member of the
    // same name, which itself calls CarryOverOffer.
    CarryOverOffer = [](QWidget *owner) { kqz::PrenesiStarePodatke(owner); };
    // Closing alone is not enough here: the event loop is also ended with exit code 0.
    EndProgram = [this] {
        close();
        QCoreApplication::exit(0);
    };

    buildMenu();
    resize(800, 560);
}

// An index outside the panels yields nullptr from value(), so the result is an empty string rather
// than a crash.
QString TFRM022XMni::StatusPanel(int index) const { return m_panels.value(index) ? m_panels[index]->text() : QString(); }

void TFRM022XMni::SetStatusPanel(int index, const QString &text)
{
    if (QLabel *panel = m_panels.value(index))
        panel->setText(text);
}

// ---- menu

void TFRM022XMni::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu2"));
    const QList<MenuEntry> &table = MainMenuTable();
    // open is a stack of menus indexed by depth. Resizing it to the entry's depth drops the menus
    // of deeper, finished submenus, so open.last() is the entry's parent. For example, a depth-1
    // entry that follows a depth-2 submenu trims open to one menu, the top-level one. This relies
    // on every non-submenu entry having depth one or more and coming after its parent submenu.
    QList<QMenu *> open; // the menu of each depth being filled
    for (int i = 0; i < table.size(); ++i) {
        const MenuEntry &e = table[i];
        open.resize(e.depth);
        QAction *action = nullptr;
        if (e.command == Command::Separator) {
            action = open.last()->addSeparator();
        } else if (e.command == Command::Submenu) {
            // A depth-0 submenu goes on the menu bar; deeper ones go into their parent menu.
            QMenu *menu = e.depth == 0 ? bar->addMenu(QString::fromUtf8(e.caption)) : open.last()->addMenu(QString::fromUtf8(e.caption));
            action = menu->menuAction();
            open.append(menu);
        } else if (e.handler && qstrcmp(e.handler, "APomoc") == 0) {
            // The entry is the window's own action, so F1 works anywhere in the window.
            action = APomoc;
            open.last()->addAction(action);
        } else {
            action = open.last()->addAction(QString::fromUtf8(e.caption));
            // A command's error reaches the user from here, not through Qt's event code.
            connect(action, &QAction::triggered, this, [this, i] { guarded(this, [this, i] { runEntry(i); }); });
        }
        if (e.handler)
            action->setObjectName(QLatin1String(e.handler));
        action->setEnabled(e.enabled);
        // This submenu is found by its caption; WMAktiviraj disables it when offline.
        if (e.command == Command::Submenu && qstrcmp(e.caption, "Test dostave VIR*.DAT") == 0)
            m_testDostave = action;
        // The actions are keyed by table index, separators and submenus included, so UpdateMenu
        // can hide any of them.
        m_entries.insert(i, action);
    }
    UpdateMenu();
}

QAction *TFRM022XMni::HandlerAction(const QString &handler) const
{
    const QList<MenuEntry> &table = MainMenuTable();
    for (int i = 0; i < table.size(); ++i)
        if (table[i].handler && handler == QLatin1String(table[i].handler) && table[i].command != Command::Submenu)
            return m_entries.value(i);
    return nullptr;
}

bool TFRM022XMni::Available(const MenuEntry &e) const
{
    const KindTable &kinds = KindTable::instance();
    const QString target = e.target ? QString::fromUtf8(e.target) : QString();
    switch (e.command) {
    case Command::Entry:
    case Command::Review:
        return kinds.kind(target);
    case Command::Delivery:
        // Delivery also needs the kind to be able to deliver and the delivery windows to be ready.
        return kinds.kind(target) && kinds.kind(target)->canDeliver() && kinds.delivery.ready();
    case Command::Print:
        // A print entry needs its report, and its summary report as well when one is named.
        return kinds.kind(target) && kinds.report(QLatin1String(e.print.report))
               && (!e.print.summaryReport || kinds.report(QLatin1String(e.print.summaryReport)));
    case Command::Import:
        return kinds.kind(target) && kinds.importWindow;
    case Command::RegisterEntry:
    case Command::RegisterReview:
        return kinds.registerRow(target);
    case Command::Withdrawal:
        return bool(kinds.withdrawal);
    default:
        // Shell commands (exit, year, about, help) need nothing and are always available.
        return true;
    }
}

void TFRM022XMni::UpdateMenu()
{
    const QList<MenuEntry> &table = MainMenuTable();
    // Bottom-up, so that a submenu knows whether anything in it can be seen.
    QList<bool> visible(table.size(), false);
    // The loop runs from the end because the table lists children after their parent, so every
    // child's visibility is known when its submenu is reached.
    for (qsizetype i = table.size() - 1; i >= 0; --i) {
        const MenuEntry &e = table[i];
        bool v = e.shown && Available(e);
        if (v && e.command == Command::Submenu) {
            bool anyChild = false;
            // The scan stops at the first entry back at the submenu's depth or above. Only direct
            // children count, so a nested submenu counts through its own visible flag. Example: a
            // depth-1 submenu at 3 with children at 4 and 5 and a depth-1 entry at 6 checks only 4
            // and 5.
            for (qsizetype j = i + 1; j < table.size() && table[j].depth > e.depth; ++j)
                if (table[j].depth == e.depth + 1 && table[j].command != Command::Separator && visible[j])
                    anyChild = true;
            // A submenu with no visible direct child other than separators is hidden even when it
            // is marked to be shown.
            v = anyChild;
        }
        visible[i] = v;
        if (QAction *a = m_entries.value(int(i)))
            a->setVisible(v);
    }
}

void TFRM022XMni::runEntry(int tableIndex)
{
    const MenuEntry &e = MainMenuTable().at(tableIndex);
    // Availability is checked again when the entry is triggered, and an entry whose objects are
    // missing does nothing.
    if (!Available(e))
        return;
    switch (e.command) {
    case Command::Submenu:
    case Command::Separator:
    case Command::None:
        return;
    case Command::Exit:
        Izhod1Click();
        return;
    case Command::YearDialog:
        Nastavitevleta1Click();
        return;
    case Command::About:
        Vizitka1Click();
        return;
    case Command::HelpContents:
        Vsebinskapomo1Click();
        return;
    case Command::HelpTopic:
        showHelpTopic(QString::fromUtf8(e.target));
        return;
    default:
        break;
    }
    const QString target = QString::fromUtf8(e.target);
    // Entries with the year rule do nothing unless PreveriLetoPN2 accepts the working year.
    if (e.yearRule && !PreveriLetoPN2())
        return;
    switch (e.command) {
    case Command::Entry:
        Vnos(target);
        return;
    case Command::Review:
        Pregled(target);
        return;
    case Command::Delivery:
        Dostava(target);
        return;
    case Command::Print:
        Izpis(e);
        return;
    case Command::Import:
        Zdruzevanje(target);
        return;
    case Command::RegisterEntry:
        VnosEvidence(target);
        return;
    case Command::RegisterReview:
        PregledEvidence(target);
        return;
    case Command::Withdrawal:
        Umik();
        return;
    default:
        return;
    }
}

// ---- command patterns

namespace {

void setShown(const QList<QWidget *> &widgets, bool shown)
{
    for (QWidget *w : widgets)
        w->setVisible(shown);
}

// Runs a query with the criterion's lines merged in, and puts its SQL back however it ends.
template <typename F>
void withCriterion(DataSet &query, const QStringList &conditions, F &&use)
{
    // An open query is closed first, so the open below runs the merged SQL.
    if (query.active())
        query.close();
    const QStringList designed = query.SQL;
    withRestore(
        [&] {
            MergeSql(conditions, query.SQL);
            query.open();
            use();
        },
        [&] {
            // The designed SQL is put back and the query is closed, so no merged conditions remain
            // for the next command.
            query.SQL = designed;
            query.close();
        });
}

const KindRow &kindRow(const QString &file)
{
    const KindRow *row = KindTable::instance().kindWithWindows(file);
    // A kind without windows raises an error, which reaches the guarded menu handler instead of
    // running the command.
    if (!row)
        throw Error(QStringLiteral("No kind for %1").arg(file));
    return *row;
}

const RegisterRow &registerRow(const QString &name)
{
    const RegisterRow *row = KindTable::instance().registerWithWindows(name);
    if (!row)
        throw Error(QStringLiteral("No register %1").arg(name));
    return *row;
}

} // namespace

bool TFRM022XMni::PreveriLetoPN2()
{
    // Without the year dialog the year is empty, fails conversion and raises ConversionError. For
    // example "1999" gives the message and false, while "2005" gives true.
    const QString year = FRM022XLeto ? FRM022XLeto->Leto : QString();
    bool ok = false;
    const int number = year.toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(year));
    if (number < 2000) {
        showMessage(MessageKind::Information,
                    QStringLiteral("Podatkov o vplačanih premijah PDPZ delodajalca za zaposlene je\n\rmožno vnašati in "
                                   "pregledovati le od leta 2000 dalje.\n\rNastavite leto na 2000, 2001, ... (Nastavitve/Nastavitev leta)."));
        return false;
    }
    return true;
}

namespace {
// Entry: a new record; the list behind "Odpri ..." offers neither "Nov" nor "Odpri" for picking.
void showEntry(TFRM000Sxxx *list, TFRM000Dxxx *entry, const KindRow *kind)
{
    // The list and the entry window are linked both ways before the criterion is cleared and
    // attached.
    entry->SetSeznam(list);
    list->SetPodrobnosti(entry);
    if (kind) {
        kind->PocistiKriterij();
        list->SetKriterij(kind->criterion);
    }
    entry->OpenAllowed = true;
    list->NewInSelectMode = false;
    list->OpenInSelectMode = false;
    entry->ShowRecordNoIdent(true, 0);
}

// Review: the list, modally; its entry window cannot pick another record.
void showReview(TFRM000Sxxx *list, TFRM000Dxxx *entry, const KindRow *kind)
{
    entry->SetSeznam(list);
    list->SetPodrobnosti(entry);
    if (kind) {
        kind->PocistiKriterij();
        // Review gives the criterion the help topic of data review.
        kind->criterion->Pomoc = HelpRec.PregledPodatkov;
        list->SetKriterij(kind->criterion);
    }
    entry->OpenAllowed = false;
    list->NewInSelectMode = true;
    list->OpenInSelectMode = true;
    list->ShowList(1);
}
} // namespace

void TFRM022XMni::Vnos(const QString &file)
{
    const KindRow &k = kindRow(file);
    showEntry(k.list, k.entry, &k);
}

void TFRM022XMni::Pregled(const QString &file)
{
    const KindRow &k = kindRow(file);
    showReview(k.list, k.entry, &k);
}

void TFRM022XMni::VnosEvidence(const QString &name)
{
    const RegisterRow &r = registerRow(name);
    // A register has no criterion, so the criterion step is skipped.
    showEntry(r.list, r.entry, nullptr);
}

void TFRM022XMni::PregledEvidence(const QString &name)
{
    const RegisterRow &r = registerRow(name);
    showReview(r.list, r.entry, nullptr);
}

void TFRM022XMni::Dostava(const QString &file)
{
    const KindRow &k = kindRow(file);
    // A kind that cannot deliver returns without a message.
    if (!k.canDeliver())
        return;
    const KindFile &traits = *KindFileOf(file);
    DeliveryWindows &delivery = KindTable::instance().delivery;
    const QString topic = HelpRec.Dostava.value(file);
    // The help topic of this kind's delivery goes to the delivery windows and, when it exists, to
    // the folder window.
    delivery.prepare(topic, k.code);
    if (FRM022Dir)
        FRM022Dir->HelpTopic = topic;
    // When the user picks no file, the command ends before the criterion is touched.
    if (!delivery.IzberiDatoteko())
        return;

    TFRM000Kxxx *criterion = k.criterion;
    bool empty = false;
    // The criterion is given back as the users know it, whatever happens below.
    withRestore(
        [&] {
            k.PocistiKriterij();
            k.SetPrikaziZavezanca(false);
            if (traits.capitalType)
                k.SetPrikaziVrstoKapitala(false);
            if (traits.pensionPlan)
                k.SetPrikaziOznakoPN(false);
            criterion->Pomoc = topic;
            criterion->BitBtn1->setText(QStringLiteral("Pripravi"));

            // The online flag is refreshed here because the tax-office controls and the packing
            // below depend on it.
            PreveriPovezavo();

            if (traits.community) {
                k.PrikaziSkupnost();
            } else {
                // Offline the portal cannot tell the tax office, so these kinds let the user.
                setShown(k.controls.taxOffice, traits.taxOfficeOffline && !Povezava);
                if (traits.hidesIncomeCode)
                    setShown(k.controls.incomeCode, false);
            }

            // Any result other than 1 counts as cancel; the restore step still runs.
            if (DialogService::current().exec(criterion) != 1)
                return;
            const QString target = delivery.chosenFile();
            WriterInput input;
            // The payer is 0 for a kind without a payer control.
            input.payer = k.controls.payer ? k.controls.payer->keyValue().toInt() : 0;
            input.conditions = criterion->Conditions;
            input.description = criterion->Description;
            withCriterion(*k.query, criterion->Conditions, [&] {
                // An empty selection writes no file, unless the kind writes even when it is empty.
                if (k.query->isEmpty() && !traits.writesWhenEmpty) {
                    empty = true;
                    return;
                }
                // Every line left out by its test: nothing to deliver, as for an empty selection.
                if (!k.writer(*k.query, target, input)) {
                    empty = true;
                    return;
                }
                const QFileInfo info(target);
                // The archive sits in the same folder under the file's base name: "out/VIR.DAT"
                // gives "out/VIR.zip".
                const QString zip = info.dir().filePath(info.completeBaseName() + QStringLiteral(".zip"));
                // These kinds are packed without printing when online and only printed when
                // offline. All other kinds are always printed and then packed when online.
                if (traits.zipWithoutPreview) {
                    if (Povezava)
                        delivery.ZapakirajInOdpri(target, zip);
                    else
                        delivery.IzpisiDatoteko(target);
                    return;
                }
                delivery.IzpisiDatoteko(target);
                if (Povezava)
                    delivery.ZapakirajInOdpri(target, zip);
            });
        },
        [&] {
            criterion->BitBtn1->setText(QStringLiteral("V redu"));
            k.SetPrikaziZavezanca(true);
            if (traits.capitalType)
                k.SetPrikaziVrstoKapitala(true);
            if (traits.pensionPlan)
                k.SetPrikaziOznakoPN(true);
        });
    // The message comes after the restore, when the criterion is already back to its usual form.
    if (empty)
        showMessage(MessageKind::Information, QStringLiteral("Ni podatkov za prenos!"));
}

namespace {
void runReport(const ReportRow &report, const TFRM000Kxxx &criterion)
{
    bool empty = false;
    // The report previews only when its query, with the criterion's conditions merged in, returns
    // rows.
    withCriterion(*report.query, criterion.Conditions, [&] {
        if (report.query->isEmpty())
            empty = true;
        else
            report.preview();
    });
    if (empty)
        showMessage(MessageKind::Information, QStringLiteral("Ni podatkov za izbrani izpis!"));
}
} // namespace

void TFRM022XMni::Izpis(const MenuEntry &e)
{
    const KindRow &k = kindRow(QString::fromUtf8(e.target));
    const ReportRow *report = KindTable::instance().report(QLatin1String(e.print.report));
    if (!report)
        throw Error(QStringLiteral("No report %1").arg(QLatin1String(e.print.report)));
    TFRM000Kxxx *criterion = k.criterion;
    withRestore(
        [&] {
            k.PocistiKriterij();
            criterion->BitBtn1->setText(QStringLiteral("Tiskaj"));
            // Unless the entry keeps its help, the criterion gets the print help topic.
            if (!e.print.keepHelp)
                criterion->Pomoc = HelpRec.IzpisPodatkov;
            if (e.print.hideTaxOffice)
                setShown(k.controls.taxOffice, false);
            // A negative value leaves the taxpayer control as it is, 1 shows it and 0 hides it.
            if (e.print.taxpayer >= 0)
                k.SetPrikaziZavezanca(e.print.taxpayer == 1);
            if (e.print.hideSumarni)
                k.controls.summary->setVisible(false);

            if (DialogService::current().exec(criterion) != 1)
                return;
            runReport(*report, *criterion);
            if (e.print.summaryReport) {
                // All taxpayers: the summary as well.
                const ReportRow *summary = KindTable::instance().report(QLatin1String(e.print.summaryReport));
                // The summary runs after the main report, and only when the taxpayer field is
                // empty, meaning all taxpayers.
                if (summary && k.controls.taxpayer->currentText().isEmpty())
                    runReport(*summary, *criterion);
            }
        },
        [&] { criterion->BitBtn1->setText(QStringLiteral("V redu")); });
}

void TFRM022XMni::Zdruzevanje(const QString &file)
{
    const KindRow &k = kindRow(file);
    TFRM000Kxxx *criterion = k.criterion;
    // The help topic is saved so the restore step can put it back; Izpis does not restore it.
    const QString savedHelp = criterion->Pomoc;
    withRestore(
        [&] {
            k.PocistiKriterij();
            k.SetPrikaziZavezanca(false);
            criterion->BitBtn1->setText(QStringLiteral("Uvozi"));
            // A payer must be chosen.
            k.controls.payerAll->setVisible(false);
            setShown(k.controls.taxOffice, false);
            setShown(k.controls.incomeCode, false);
            criterion->Pomoc = HelpRec.UvozPodatkov;
            if (DialogService::current().exec(criterion) != 1)
                return;
            // The import window gets the chosen payer's key and the kind's code.
            KindTable::instance().importWindow(this, k.controls.payer->keyValue().toInt(), k.code);
        },
        [&] {
            criterion->BitBtn1->setText(QStringLiteral("V redu"));
            k.controls.payerAll->setVisible(true);
            criterion->Pomoc = savedHelp;
        });
}

// The withdrawal gets the online flag from the last check.
void TFRM022XMni::Umik() { KindTable::instance().withdrawal(Povezava); }

// ---- commands of the shell

void TFRM022XMni::Izhod1Click() { close(); }

void TFRM022XMni::Nastavitevleta1Click()
{
    if (!FRM022XLeto)
        return;
    // The result is ignored; a cancel leaves Leto unchanged, so the label shows the same year
    // again.
    DialogService::current().exec(FRM022XLeto);
    // The caption keeps the year of the first showing.
    LabelLeto->setText(FRM022XLeto->Leto);
}

void TFRM022XMni::Vizitka1Click()
{
    if (FRM022Xvzt)
        DialogService::current().exec(FRM022Xvzt);
}

void TFRM022XMni::Vsebinskapomo1Click() { showHelpTopic(HelpContentsTopic); }

// ---- first showing and activation

void TFRM022XMni::showEvent(QShowEvent *event)
{
    // showEvent fires on every showing, so m_shown limits FormShow to the first.
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        guarded(this, [this] { FormShow(); });
    }
}

void TFRM022XMni::FormShow()
{
    // The activation steps (version check, carry-over, introduction) follow once the window has
    // been painted, so that it stands behind the dialogs they open.
    AfterFirstPaint(this, [this] { QCoreApplication::postEvent(this, new QEvent(kWmUser)); }, 1000);
    const QString year = FRM022XLeto ? FRM022XLeto->Leto : QString();
    LabelLeto->setText(year);
    setWindowTitle(MainCaption(year));
    // The menu is updated again so it reflects the kind table as it stands at the first showing.
    UpdateMenu();
    if (FRM022Napake)
        FRM022Napake->PrikaziNapake();
}

bool TFRM022XMni::event(QEvent *event)
{
    if (event->type() == kWmUser) {
        guarded(this, [this] { WMAktiviraj(); });
        // The private event is consumed here and not passed to the base class.
        return true;
    }
    return QMainWindow::event(event);
}

void TFRM022XMni::WMAktiviraj()
{
    // A second private event does nothing.
    if (m_activated)
        return;
    m_activated = true;
    PreveriVerzijo();
    // When the version check has ended the program, the carry-over and introduction are skipped.
    if (m_ending)
        return;
    // The test-delivery submenu is disabled only when offline and stays enabled online.
    if (!Povezava && m_testDostave)
        m_testDostave->setEnabled(false);
    PrenesiStarePodatke();

    bool show = true;
    Registry &reg = Registry::instance();
    if (reg.createKey(NastavitveKey)) {
        const std::optional<bool> value = reg.readBool(NastavitveKey, QStringLiteral("Prikazi uvod"));
        // A missing value shows the introduction and a stored false hides it. When the key cannot
        // be created, the introduction is shown.
        show = !value || *value;
    }
    if (show && FRM022Uvod)
        DialogService::current().exec(FRM022Uvod);
}

void TFRM022XMni::PrenesiStarePodatke()
{
    if (CarryOverOffer)
        CarryOverOffer(this);
}

// ---- layout

void TFRM022XMni::placeControls()
{
    const int w = centralWidget()->width();
    Label2->setGeometry(0, 40, w, 28);
    // Half the label's width, a half going to the even neighbour, minus half a button.
    const int lw = Label2->width();
    // Example: a width of 800 gives 400 and x 388. A width of 803 gives 401, which is odd for an
    // odd width, so it becomes 402 and x is 390. A width of 801 gives an even 400 and x 388.
    int half = lw / 2;
    if (lw % 2 == 1 && half % 2 == 1)
        ++half;
    const int x = half - 12;
    // The two hints sit below Label2, which ends at 68.
    KQZNamig1->move(x, 76);
    KQZNamig2->move(x, 108);
    Label1->setGeometry(0, 180, w, 28);
    LabelLeto->setGeometry(0, 212, w, 90);
}

void TFRM022XMni::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeControls();
}

void TFRM022XMni::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The controls are placed again each time the window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        placeControls();
}

// ---- version and online check

void TFRM022XMni::PreveriVerzijo()
{
    // The dialog is built for every check but shown only when a newer build is found.
    TFrm022KVerzija dialog(this);
    SetStatusPanel(0, QStringLiteral("Ver: ") + ProgramVersion);

    Registry &reg = Registry::instance();
    // Without the directories key, the online flag keeps its value and panel 1 keeps its text.
    if (!reg.keyExists(DirektorijiKey))
        return;
    // Both values must exist, although only the version address is read here.
    if (reg.valueExists(DirektorijiKey, QStringLiteral("URLVerzija")) && reg.valueExists(DirektorijiKey, QStringLiteral("OsmiraURL"))) {
        try {
            PovezavaURL = reg.readString(DirektorijiKey, QStringLiteral("URLVerzija")).value_or(QString());
            const QString page = IdHTTPVerzija.getText(QUrl(PovezavaURL.trimmed()));
            const std::optional<QString> remote = RemoteBuild(page);
            // The flag becomes true only after the page has been fetched. Any exception from the
            // read, the fetch or the parsing leaves the program offline.
            Povezava = true;
            SetStatusPanel(1, kPovezan);
            // The offer needs a build number parsed from the page that is newer than this one; the
            // shown version is that number after a fixed prefix.
            if (remote && IsNewerBuild(*remote)) {
                dialog.NastaviVerziji(ProgramVersion, QStringLiteral("9.1.") + *remote);
                DialogService::current().exec(&dialog);
            }
        } catch (...) {
            Povezava = false;
            SetStatusPanel(1, kNepovezan);
        }
    } else {
        // The addresses are missing. When the registry file supplies them, the next start finds
        // them. When it cannot (missing or damaged), ending would only repeat itself at every
        // start: the user is told once what is wrong and the program goes on offline.
        if (!ShippedFileImportedThisRun()) {
            const RegistryImport imported = UvoziRegister();
            // When the import supplied the addresses, the user is told to restart and the program
            // ends, with m_ending set so activation stops.
            if (AddressesPresent()) {
                showMessage(MessageKind::Information,
                            QStringLiteral("Ključi v registru še niso posodobljeni!\n\rPonovno zaženite program MORVIK2013!"));
                m_ending = true;
                if (EndProgram)
                    EndProgram();
                return;
            }
            // When the addresses are still missing, the import's own problem text is shown as a
            // warning.
            showMessage(MessageKind::Warning, imported.problem);
        }
        Povezava = false;
        SetStatusPanel(1, kNepovezan);
    }
}

void TFRM022XMni::PreveriPovezavo()
{
    try {
        // Only a successful request sets the online flag; any exception sets it offline.
        IdHTTPVerzija.get(QUrl(PovezavaURL.trimmed()));
        Povezava = true;
        SetStatusPanel(1, kPovezan);
    } catch (...) {
        Povezava = false;
        SetStatusPanel(1, kNepovezan);
    }
}

// RegistryFile is passed as is, so when it is empty the file beside the program is imported.
RegistryImport TFRM022XMni::UvoziRegister() { return ImportShippedRegistryFile(RegistryFile, false); }

} // namespace kqz
