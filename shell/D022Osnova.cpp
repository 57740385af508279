#include "D022Osnova.h"

#include "TextCollations.h"
#include "U022Baze.h"

#include <QCoreApplication>
#include <QDir>

namespace kqz {

TDM022Osnova *DM022Osnova = nullptr;

TDM022Osnova::TDM022Osnova(const QString &path, QObject *parent)
    : QObject(parent), m_directory(path), m_lock(path)
{
    setObjectName(QStringLiteral("DM022Osnova"));
    if (!m_lock.tryLock())
        throw Error(QStringLiteral("Podatke v mapi\n%1\nže uporablja drug zagnan program Morvik2013.\n"
                                   "Dokler ta teče, drugega zagona na istih podatkih ni mogoče izvesti.")
                        .arg(QDir::toNativeSeparators(path)));
    try {
        DBOsnova = openDatabase(ImeBaze, path);
    } catch (const Error &e) {
        m_lock.unlock();
        throw Error(QStringLiteral("Podatkovne baze v mapi\n%1\nni mogoče odpreti.\n%2").arg(QDir::toNativeSeparators(path), e.message()));
    }
}

TDM022Osnova::~TDM022Osnova()
{
    DBOsnova = QSqlDatabase();
    closeDatabase(ImeBaze);
    m_lock.unlock();
    if (DM022Osnova == this)
        DM022Osnova = nullptr;
}

void StartDatabase(const QString &dataDirectory)
{
    if (dataDirectory.isEmpty() || !makePrivateDirectory(dataDirectory))
        throw Error(QStringLiteral("Podatkovne mape\n%1\nni mogoče ustvariti.").arg(QDir::toNativeSeparators(dataDirectory)));
    installTextCollations();
    if (!DM022Osnova)
        DM022Osnova = new TDM022Osnova(dataDirectory, QCoreApplication::instance());
    try {
        PripraviBaze(dataDirectory);
    } catch (const Error &e) {
        throw Error(QStringLiteral("Podatkovne baze ni bilo mogoče pripraviti.\n%1").arg(e.message()));
    }
}

} // namespace kqz
