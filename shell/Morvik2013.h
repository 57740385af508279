#pragma once

namespace kqz {

struct KindRow;
struct VirOken;

// The module initialisation of the main program, in its order: collation table, settings
// (with the registry import on a first start), help file, application-wide handler.
void InitialiseModules();

// The registers' rows of the kind table; a register whose windows are not built yet gets them
// in its row when they are first used.
void DodajEvidence();
// The income kinds' rows of the kind table, with the working year their windows read. A kind
// whose windows are not built yet gets them in its row when they are first used.
void DodajVire();
// Puts a kind's windows, its criterion's operations and controls into its row.
void DodajOkna(KindRow &row, const VirOken &windows);
// The report forms' rows of the kind table, from the forms created at start-up.
void DodajIzpise();
// The delivery dialog and the preview in the kind table.
void DodajDostavo();
// The import window of the VIR.DAT and VIRVDC.DAT imports in the kind table.
void DodajUvoz();
// Gives a kind's row the delivery query and writer of its file, when the file has a writer.
void DodajPisca(KindRow &row);

// The database and the data modules, each once. Where the data directory holds no database
// and the settings once named another that does, the user chooses first (SilentAbort when the
// user ends the program).
void UstvariPodatke();
// The main window, then the other windows, dialogs and report forms, each once into its global,
// and their rows in the kind table; the main window's menu shows what they offer. The income
// kinds' and the registers' windows are built when first used.
void UstvariOkna();

// The end of the program, and of a test that started it: forgets the kind table, frees the
// report forms, the income kinds' and the registers' windows and data modules (the Unici*
// functions), the other windows and, last, the main window; each global is emptied. What was
// never created is passed over.
void UniciVse();

// The main program: prepares settings, help, the exception handler and the database, creates
// the windows, runs the message loop and, when it ends, frees them (UniciVse) before the
// application object goes.
int runMorvik2013(int argc, char **argv);

} // namespace kqz
