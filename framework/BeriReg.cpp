#include "BeriReg.h"

#include "UOrodja.h"

#include "dialogs.h"
#include "paths.h"
#include "registry.h"
#include "regimport.h"

#include <QCoreApplication>
#include <QDir>

namespace kqz {

TBeriReg *BeriReg = nullptr;
const QString ProgramKey = QStringLiteral("\\Software\\KQZ\\MORVIK2013");
const QString ShippedRegFile = QStringLiteral("Morvik2013KQZ.reg");

namespace {

QString withoutTrailingSeparator(QString dir)
{
    if (dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString below(const QString &base, const QString &rel) { return base + QLatin1Char('/') + rel; }

} // namespace

TBeriReg::TBeriReg(const QString &key)
{
    Registry &reg = Registry::instance();
    reg.createKey(key);

    const QString dirKey = key + QStringLiteral("\\Direktoriji");
    if (reg.createKey(dirKey)) {
        auto dir = [&](const char *name, const std::function<QString()> &fallback) {
            const auto v = reg.readString(dirKey, QLatin1String(name));
            return withoutTrailingSeparator(v ? *v : fallback());
        };
        Aplikacija = dir("Aplikacija", [] { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()); });
        Help = dir("Help", [&] { return below(Aplikacija, QStringLiteral("DOC/HELP")); });
        Skupni = dir("Skupni", [&] { return defaultSharedDirectory(Aplikacija); });
        Podatki = dir("Podatki", [&] { return below(Skupni, QStringLiteral("PODATKI")); });
        StariPodatki = dir("StariPodatki", [&] { return Podatki + QStringLiteral(".OLD"); });
        DatModel = dir("DatModel", [&] { return below(Skupni, QStringLiteral("DATMODEL")); });
    }

    const QString aliasKey = key + QStringLiteral("\\Alias");
    if (reg.createKey(aliasKey)) {
        auto text = [&](const char *name, const QString &fallback) {
            const auto v = reg.readString(aliasKey, QLatin1String(name));
            return v ? v->left(30) : fallback;
        };
        TYPE = text("TYPE", QStringLiteral("PARADOX"));
        const auto path = reg.readString(aliasKey, QStringLiteral("PATH"));
        PATH = path ? *path : Podatki;
        SERVERNAME = text("SERVERNAME", QStringLiteral("KQ"));
        NETPROTOCOL = text("NETPROTOCOL", QStringLiteral("TNS"));
        LANGDRIVER = text("LANGDRIVER", QStringLiteral("AnsiSlov"));
        OPENMODE = text("OPENMODE", QStringLiteral("READ/WRITE"));
        SCHEMACACHESIZE = text("SCHEMACACHESIZE", QStringLiteral("8"));
        SQLQRYMODE = text("SQLQRYMODE", QString());
        SQLPASSTHRUMODE = text("SQLPASSTHRUMODE", QStringLiteral("SHARED AUTOCOMMIT"));
        SCHEMACACHETIME = text("SCHEMACACHETIME", QStringLiteral("-1"));
        USERNAME = text("USERNAME", QString());
        USERPASSWORD = text("USERPASSWORD", QString());
        DATABASENAME = text("DATABASENAME", QString());
    }
}

bool ImportShippedRegistryFile(const QString &regFile)
{
    const QString file = regFile.isEmpty() ? shippedFilePath(ShippedRegFile) : regFile;
    const RegImportReport rep = importRegFile(file, Registry::instance());
    if (rep.ok())
        return true;
    QString text = rep.fileFound ? QStringLiteral("Nastavitev iz datoteke %1 ni bilo mogoče v celoti uvoziti:").arg(QDir::toNativeSeparators(file))
                                 : QStringLiteral("Datoteke z nastavitvami %1 ni mogoče najti.").arg(QDir::toNativeSeparators(file));
    if (rep.fileFound)
        text += QLatin1Char('\n') + rep.summary();
    showMessage(MessageKind::Warning, text);
    return false;
}

void OberiReg(const QString &regFile)
{
    const bool firstStart = !Registry::instance().keyExists(QStringLiteral("\\Software\\KQZ\\Morvik2013"));
    if (firstStart)
        ImportShippedRegistryFile(regFile);
    if (!BeriReg)
        BeriReg = new TBeriReg(ProgramKey);
    if (firstStart)
        RegisterUtilityAreas(*BeriReg);
}

} // namespace kqz
