/*
 * Makes Qt speak Slovene in two ways. prepareSloveneSystemLocale saves LC_ALL and LANGUAGE and
 * sets a Slovene LC_ALL before the application object exists, so Qt takes that locale as the
 * system's. useSloveneLocale then puts the user's values back, resets the C library's locale,
 * makes Slovene Qt's default locale and installs the texts. installQtSloveneTexts loads Qt's
 * shipped Slovene catalogue through a translator that retries the QPlatformTheme context under
 * QDialogButtonBox, and installs a second translator with a fixed table of dialog texts after it.
 * The saved environment is a function-local optional shared by the two locale calls, so prepare
 * must come before use.
 */
#include "qttexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <optional>

namespace kqz {

namespace {

// Qt 6 asks for the standard buttons' texts ("Cancel", "&Save", ...) in the context
// QPlatformTheme; the translations shipped with the system still keep them under
// QDialogButtonBox. Without this the file dialog's cancel button would stay English.
class SloveneQtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Qt's own lookup comes first. Only an empty answer in the QPlatformTheme context is looked up
    // again under QDialogButtonBox; any other context returns what the catalogue gave, even when
    // that is empty.
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        QString r = QTranslator::translate(context, sourceText, disambiguation, n);
        if (r.isEmpty() && context && qstrcmp(context, "QPlatformTheme") == 0)
            r = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return r;
    }
};

// What the system's catalogue leaves English in the print, page setup and printer properties
// dialogs. Installed after Qt's own catalogue, so it is asked first; it answers only these.
class OwnSloveneTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Answers non-empty, since this translator loads no file and all its texts come from the table
    // below.
    bool isEmpty() const override { return false; }
    // Builds the same key as texts(): context, the byte 0x04, then the source text. Only that
    // exact pair matches; the disambiguation and the plural count are ignored. An unknown pair
    // gives an empty string, and Qt then goes on to the next installed translator.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (!context || !sourceText)
            return QString();
        return texts().value(QByteArray(context) + '\x04' + QByteArray(sourceText));
    }

private:
    static const QHash<QByteArray, QString> &texts()
    {
        // Built once, on first use, from the static rows; the Slovene texts are UTF-8 literals and
        // are decoded with fromUtf8.
        static const QHash<QByteArray, QString> t = [] {
            static const struct {
                const char *context, *source, *slovene;
            } rows[] = {
                {"QPrintDialog", "Write PDF file", "Zapiši datoteko PDF"},
                {"QPrintDialog", "All Pages", "Vse strani"},
                {"QPrintDialog", "Odd Pages", "Lihe strani"},
                {"QPrintDialog", "Even Pages", "Sode strani"},
                {"QPrintDialog", "Left to Right, Top to Bottom", "Od leve proti desni, od zgoraj navzdol"},
                {"QPrintDialog", "Left to Right, Bottom to Top", "Od leve proti desni, od spodaj navzgor"},
                {"QPrintDialog", "Right to Left, Bottom to Top", "Od desne proti levi, od spodaj navzgor"},
                {"QPrintDialog", "Right to Left, Top to Bottom", "Od desne proti levi, od zgoraj navzdol"},
                {"QPrintDialog", "Bottom to Top, Left to Right", "Od spodaj navzgor, od leve proti desni"},
                {"QPrintDialog", "Bottom to Top, Right to Left", "Od spodaj navzgor, od desne proti levi"},
                {"QPrintDialog", "Top to Bottom, Left to Right", "Od zgoraj navzdol, od leve proti desni"},
                {"QPrintDialog", "Top to Bottom, Right to Left", "Od zgoraj navzdol, od desne proti levi"},
                {"QPrintSettingsOutput", "Double Sided Printing", "Obojestransko tiskanje"},
                {"QPrintSettingsOutput", "Long side binding", "Vezava po daljši stranici"},
                {"QPrintSettingsOutput", "Short side binding", "Vezava po krajši stranici"},
                {"QPrintSettingsOutput", "Off", "Izključeno"},
                {"QPrintSettingsOutput", "Page Set:", "Nabor strani:"},
                {"QPrintSettingsOutput", "Pages", "Strani"},
                {"QPrintSettingsOutput",
                 "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 "
                 "prints pages 3, 5, 6, 7 and 9.",
                 "Vpišite strani ali razpone strani, ločene z vejicami. Razpon sta dve številki, ločeni z vezajem. Na primer 3,5-7,9 "
                 "natisne strani 3, 5, 6, 7 in 9."},
                {"QPageSetupWidget", "Custom", "Po meri"},
                {"QPageSetupWidget", "Page Layout", "Postavitev strani"},
                {"QPageSetupWidget", "Page order:", "Vrstni red strani:"},
                {"QPageSetupWidget", "Pages per sheet:", "Strani na list:"},
                {"QPrintPropertiesDialog", "Printer Properties", "Lastnosti tiskalnika"},
                {"QPrintPropertiesDialog", "Job Options", "Možnosti tiskanja"},
                {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
                 "Nekatere izbrane možnosti se izključujejo. Popravite jih."},
                {"QCupsJobWidget", "Job", "Tiskanje"},
                {"QCupsJobWidget", "Job Control", "Potek tiskanja"},
                {"QCupsJobWidget", "Scheduled printing:", "Čas tiskanja:"},
                {"QCupsJobWidget", "Print Immediately", "Natisni takoj"},
                {"QCupsJobWidget", "Hold Indefinitely", "Zadrži do preklica"},
                {"QCupsJobWidget", "Day (06:00 to 17:59)", "Podnevi (od 06:00 do 17:59)"},
                {"QCupsJobWidget", "Night (18:00 to 05:59)", "Ponoči (od 18:00 do 05:59)"},
                {"QCupsJobWidget", "Second Shift (16:00 to 23:59)", "Druga izmena (od 16:00 do 23:59)"},
                {"QCupsJobWidget", "Third Shift (00:00 to 07:59)", "Tretja izmena (od 00:00 do 07:59)"},
                {"QCupsJobWidget", "Weekend (Saturday to Sunday)", "Konec tedna (sobota in nedelja)"},
                {"QCupsJobWidget", "Specific Time", "Ob določenem času"},
                {"QCupsJobWidget", "Billing information:", "Podatki za obračun:"},
                {"QCupsJobWidget", "Job priority:", "Prednost tiskanja:"},
                {"QCupsJobWidget", "Banner Pages", "Naslovne strani"},
                {"QCupsJobWidget", "Start:", "Začetek:"},
                {"QCupsJobWidget", "End:", "Konec:"},
                {"QCupsJobWidget", "None", "Brez"},
                {"QCupsJobWidget", "Standard", "Običajna"},
                {"QCupsJobWidget", "Unclassified", "Nerazvrščeno"},
                {"QCupsJobWidget", "Confidential", "Zaupno"},
                {"QCupsJobWidget", "Classified", "Razvrščeno"},
                {"QCupsJobWidget", "Secret", "Tajno"},
                {"QCupsJobWidget", "Top Secret", "Strogo tajno"},
            };
            // For example, the row QPrintDialog / All Pages becomes the key QPrintDialog, byte
            // 0x04, All Pages, and maps to the text Vse strani.
            QHash<QByteArray, QString> h;
            for (const auto &r : rows)
                h.insert(QByteArray(r.context) + '\x04' + QByteArray(r.source), QString::fromUtf8(r.slovene));
            return h;
        }();
        return t;
    }
};

// The environment as the user gave it, while the Slovene one stands in for it.
struct SavedVariable {
    // Always a string literal from prepareSloveneSystemLocale, so the pointer stays valid after
    // that call returns.
    const char *name;
    // Empty when the variable was not set at all, as distinct from set but empty, so that
    // restoring it can unset it rather than set it to nothing.
    std::optional<QByteArray> value;
};
// Engaged only between prepareSloveneSystemLocale and useSloveneLocale. This is how
// useSloveneLocale knows whether there is anything to restore, and how a second prepare call knows
// that it must not save again.
std::optional<QList<SavedVariable>> &savedEnvironment()
{
    static std::optional<QList<SavedVariable>> saved;
    return saved;
}

} // namespace

void prepareSloveneSystemLocale()
{
    // A second call does nothing. Saving again would record the Slovene values set by the first
    // call, and the user's own values would be lost.
    if (savedEnvironment())
        return;
    // LC_ALL rules every category Qt reads; LANGUAGE would still choose the language of the
    // user interface.
    QList<SavedVariable> saved{{"LC_ALL", {}}, {"LANGUAGE", {}}};
    for (SavedVariable &v : saved)
        if (qEnvironmentVariableIsSet(v.name))
            v.value = qgetenv(v.name);
    savedEnvironment() = saved;
    // Slovene with UTF-8 for every locale category. LANGUAGE is removed so that it cannot choose
    // another user-interface language.
    qputenv("LC_ALL", "sl_SI.UTF-8");
    qunsetenv("LANGUAGE");
}

void useSloveneLocale(QCoreApplication &app)
{
    const QLocale slovene(QLocale::Slovenian, QLocale::Slovenia);
    // Runs only after prepareSloveneSystemLocale. Without that call the environment is left
    // untouched, and only the default locale and the texts are set.
    if (std::optional<QList<SavedVariable>> &saved = savedEnvironment()) {
        // Qt has read it: the system's locale and its languages are kept as they are now
        (void)QLocale::system().uiLanguages();
        // Each variable gets back the user's value, or is unset when the user had not set it, so
        // that programs started from here see the user's environment.
        for (const SavedVariable &v : *saved) {
            if (v.value)
                qputenv(v.name, *v.value);
            else
                qunsetenv(v.name);
        }
        // Cleared, so a later call to useSloveneLocale restores nothing, and
        // prepareSloveneSystemLocale may save again.
        saved.reset();
        // the C library as the application object would have set it from the user's environment
        std::setlocale(LC_ALL, "");
    }
    // Used by every QLocale that is made without arguments from now on.
    QLocale::setDefault(slovene);
    installQtSloveneTexts(app);
}

bool installQtSloveneTexts(QCoreApplication &app)
{
    // Kept across calls. Both translators are children of the application, and the destroyed
    // connections set these back to null when the application deletes them.
    static SloveneQtTranslator *installed = nullptr;
    static OwnSloveneTexts *own = nullptr;
    // Once Qt's catalogue is installed, later calls return at once and leave the own translator
    // where it is.
    if (installed)
        return true;
    auto *t = new SloveneQtTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase_sl is tried first and qt_sl after it, both from Qt's translations directory; found is
    // false when neither loads.
    const bool found = t->load(QStringLiteral("qtbase_sl"), dir) || t->load(QStringLiteral("qt_sl"), dir);
    if (found) {
        app.installTranslator(t);
        installed = t;
        QObject::connect(t, &QObject::destroyed, [] { installed = nullptr; });
    } else {
        // Not found: the translator is dropped and installed stays null, so a later call tries the
        // catalogue again.
        delete t;
    }
    // ours after Qt's: asked first, for what Qt's catalogue leaves out
    if (own)
        app.removeTranslator(own);
    else {
        own = new OwnSloveneTexts(&app);
        QObject::connect(own, &QObject::destroyed, [] { own = nullptr; });
    }
    app.installTranslator(own);
    // Reports only on Qt's catalogue: the own table is installed whether or not it was found.
    return found;
}

} // namespace kqz
