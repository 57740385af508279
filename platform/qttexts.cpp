#include "qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kqz {

namespace {

// Qt 6 asks for the standard buttons' texts ("Cancel", "&Save", ...) in the context
// QPlatformTheme; the translations shipped with the system still keep them under
// QDialogButtonBox. Without this the file dialog's cancel button would stay English.
class SloveneQtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        QString r = QTranslator::translate(context, sourceText, disambiguation, n);
        if (r.isEmpty() && context && qstrcmp(context, "QPlatformTheme") == 0)
            r = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return r;
    }
};

} // namespace

bool installQtSloveneTexts(QCoreApplication &app)
{
    static SloveneQtTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *t = new SloveneQtTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(QStringLiteral("qtbase_sl"), dir) && !t->load(QStringLiteral("qt_sl"), dir)) {
        delete t;
        return false;
    }
    app.installTranslator(t);
    installed = t;
    QObject::connect(t, &QObject::destroyed, [] { installed = nullptr; });
    return true;
}

} // namespace kqz
