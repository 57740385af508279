#pragma once
// Qt's own windows (file and print dialogs, standard buttons) in Slovene.

class QCoreApplication;

namespace kqz {

// Installs Qt's Slovene translations (Debian: qt6-translations-l10n) on the application, once.
// Answers whether they were found.
bool installQtSloveneTexts(QCoreApplication &app);

} // namespace kqz
