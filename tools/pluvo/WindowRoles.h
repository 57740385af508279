#pragma once
// The utilities' start windows are plain widgets. To assistive technology (screen readers, the
// accessibility bus) such a widget is only a "filler", not a window, so they would not find the
// utilities at all. With this factory installed a top-level window built directly on QWidget
// counts as a window, as the main program's windows (main window and dialogs) do.

namespace kqz {

// Safe to call more than once and before or after the application object exists.
void installWindowRoles();

} // namespace kqz
