#pragma once
// The programs speak Slovene whatever the system's locale: Qt's own windows (file and print
// dialogs, standard buttons) show Slovene texts, and the dates, file sizes and file types Qt
// formats itself (the file dialog's columns) are in the Slovene forms where Qt and the system
// have them. The programs' own buttons keep the captions they set themselves.

class QCoreApplication;

namespace kqz {

// Installs Qt's Slovene translations (Debian: qt6-translations-l10n) on the application, once.
// Answers whether they were found.
bool installQtSloveneTexts(QCoreApplication &app);

// Qt takes the system's locale from the environment once, while the application object is
// being made, and formats the file dialog's sizes and dates in it. Call this right before the
// application object is made ...
void prepareSloveneSystemLocale();
// ... and this right after: the environment goes back to the user's, for the C library and the
// programs started from here (the browser); Qt's default locale becomes Slovene and Qt's
// Slovene texts are installed.
void useSloveneLocale(QCoreApplication &app);

} // namespace kqz
