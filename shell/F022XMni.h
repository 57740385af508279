#pragma once
// The main window: shows the working year, carries the main menu and, once it is first shown,
// runs the version and online check, the carry-over offer and the introduction.

#include "BeriReg.h"
#include "U022Meni.h"
#include "http.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;

namespace kqz {

class TKQZNamig;

class TFRM022XMni : public QMainWindow {
    Q_OBJECT
public:
    explicit TFRM022XMni(QWidget *parent = nullptr);

    QLabel *Label2 = nullptr;
    TKQZNamig *KQZNamig1 = nullptr;
    TKQZNamig *KQZNamig2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *LabelLeto = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QAction *APomoc = nullptr;
    HttpClient IdHTTPVerzija;

    // The online flag: the version page answered at the last check.
    bool Povezava = false;
    // The version page read at the start-up check, fetched again by every re-test.
    QString PovezavaURL;

    QString StatusPanel(int index) const;
    void SetStatusPanel(int index, const QString &text);

    // The start-up check: registry addresses, version page, online flag, new-version offer.
    void PreveriVerzijo();
    // The connection re-test before a delivery.
    void PreveriPovezavo();
    // Imports the registry file shipped beside the program; says nothing itself.
    RegistryImport UvoziRegister();
    // The file UvoziRegister imports; empty for the one beside the program (tests set their own).
    QString RegistryFile;
    // The carry-over offer of last year's data.
    void PrenesiStarePodatke();

    // Once, after the first showing.
    void WMAktiviraj();
    bool Activated() const { return m_activated; }

    // The menu: one action per entry of the command table, in its order.
    QAction *MenuAction(int tableIndex) const { return m_entries.value(tableIndex); }
    // The first entry bound to the handler (or action) of that name.
    QAction *HandlerAction(const QString &handler) const;
    // The submenu of the test deliveries.
    QAction *TestDostave() const { return m_testDostave; }
    // Shows what exists now: entries whose kind, register, report or window is there.
    void UpdateMenu();
    // Whether what the entry's command needs is there.
    bool Available(const MenuEntry &entry) const;

    // The carry-over offer: the carry-over dialog's, unless a test puts its own here.
    std::function<void(QWidget *owner)> CarryOverOffer;
    // Ends the program (the missing registry addresses); tests put their own here.
    std::function<void()> EndProgram;

    // The command patterns, each with the objects of its kind's row in the kind table.
    void Vnos(const QString &file);
    void Pregled(const QString &file);
    void Dostava(const QString &file);
    void Izpis(const MenuEntry &entry);
    void Zdruzevanje(const QString &file);
    void VnosEvidence(const QString &name);
    void PregledEvidence(const QString &name);
    void Umik();
    // VIRPN2.DAT before the year 2000: the message, and false.
    bool PreveriLetoPN2();

    void Izhod1Click();
    void Nastavitevleta1Click();
    void Vizitka1Click();
    void Vsebinskapomo1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormShow();
    void buildMenu();
    void runEntry(int tableIndex);
    void placeControls();

    QList<QLabel *> m_panels;
    QHash<int, QAction *> m_entries;
    QAction *m_testDostave = nullptr;
    bool m_shown = false;
    bool m_activated = false;
    bool m_ending = false;
};

extern TFRM022XMni *FRM022XMni;

// The main window's caption for a working year.
QString MainCaption(const QString &year);

} // namespace kqz
