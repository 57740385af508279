#pragma once
// Routines of the detail windows: focus on the first empty field, read-only data controls, the
// required-field check before a save, disabling a window, and the audit columns.

class QWidget;

namespace kqz {

class DataSet;

// A push button that closes its window: its "ModalResult" property is 2 or its caption "Zapri".
bool IsCloseButton(const QWidget *widget);
// From the first close button of the window, the focus walks the tab order to the first empty
// edit or lookup box that can be changed, or to a close button, or back where it started.
void FocusFirstEmpty(QWidget *window);
// Data-aware edits, lookup boxes, check boxes, radio groups and date edits accept no input.
void SetDataControlsReadOnly(QWidget *window);
// Every column that is required or tagged 1 (the key "ID_" + table, "ID_UPRBNK", "DAT_ZAPISA" and
// "STORNO" excepted) must not be empty as text: the first empty one is named in an information
// box and the save stops silently (SilentAbort). Raises Error for a dataset that is no table.
void CheckMandatoryFields(DataSet &table);
// A window whose showing failed: every control, menu item and tool button disabled.
void DisableDetailForm(QWidget *window);
// While the table is edited or inserted: "ID_UPRBNK" the user, "DAT_ZAPISA" the time as text,
// "STORNO" 0, each only where the table has the column.
void StampAuditFields(DataSet &table);

} // namespace kqz
