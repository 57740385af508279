#pragma once
// The main menu as a table: every entry with its caption, whether it is shown as shipped, its
// handler and the command it runs. The main window builds its menu bar from it and shows an
// entry only when what its command needs exists (the income kind, register, report or window).

#include <QList>

namespace kqz {

enum class Command {
    Submenu,
    Separator,
    None,           // bound to a handler that does nothing, or to none
    Entry,          // an income kind's entry window, new record
    Review,         // an income kind's list window
    Delivery,       // an income kind's delivery file
    Print,          // an income kind's report
    Import,         // import of a delivery file
    RegisterEntry,  // a register's entry window
    RegisterReview, // a register's list window
    Withdrawal,     // the withdrawal wizard
    Exit,
    YearDialog,
    About,
    HelpContents,
    HelpTopic,
};

struct PrintSettings {
    const char *report = nullptr;        // the report form
    const char *summaryReport = nullptr; // run as well when no taxpayer is chosen
    bool hideTaxOffice = false;
    int taxpayer = -1;                   // SetPrikaziZavezanca: -1 not called, 0 false, 1 true
    bool hideSumarni = false;            // hide the check box cbSumarni
    bool keepHelp = false;               // leave the criterion's help topic as it is
};

struct MenuEntry {
    int depth;               // 0: the menu bar
    const char *caption;     // UTF-8; nullptr for a separator
    bool shown;              // visible as shipped
    bool enabled;
    const char *handler;     // the handler (or action) it is bound to; nullptr for none
    Command command;
    const char *target = nullptr; // delivery file ("VIR5900.DAT"), register or help topic
    bool yearRule = false;        // VIRPN2.DAT: refused before the year 2000
    PrintSettings print{};
};

// The entries in menu order, each submenu's entries right after it with a greater depth.
const QList<MenuEntry> &MainMenuTable();

} // namespace kqz
