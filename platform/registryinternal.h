#pragma once
// What the .reg format and the settings store share; nothing outside them includes it.

#include <QString>

namespace kqz {

// "HKEY_CURRENT_USER": the one root of the keys.
extern const QString kRoot;

// Replaces every surrogate without its partner by U+FFFD, so that a text reads back from the
// store exactly as it was held in memory.
QString withoutLoneSurrogates(QString s);

// A string as a .reg file writes it, in quotes.
QString quote(const QString &s);

} // namespace kqz
