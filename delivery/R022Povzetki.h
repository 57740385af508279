#pragma once
// The summaries that differ from each other in their sheet alone, one row each: VIR.DAT and
// VIRPOVP.DAT for taxpayers and for payers, VIROPR.DAT, VIRODIV.DAT and VIROBR.DAT. A row's
// report is a TRPT022Povzetek on its sheet, known by the row's name: the form's class name, by
// which the menu and the print commands name it ("TRPT022SVobrO").

#include "R022Povzetek.h"

namespace kqz {

// The rows' sheets, in the order the program creates the reports.
QList<SummarySheet> SummarySheets();
// The sheet of the row named `name`; a sheet without a name when no row has it.
SummarySheet SummarySheetNamed(const QString &name);

} // namespace kqz
