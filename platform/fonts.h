#pragma once
// The windows and reports were designed in "Arial CE" and "Courier". Here they come from the
// metric-compatible Liberation fonts, and from DejaVu where those are missing.

namespace kqz {

// Safe to call more than once.
void installFontSubstitutions();

} // namespace kqz
