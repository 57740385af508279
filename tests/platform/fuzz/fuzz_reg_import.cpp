// Feeds arbitrary bytes to the import of a .reg file as the file shipped beside the program (or
// put there by anyone), through the importer the start runs: the file on the disk, read once,
// its steps checked against the one subtree the programs own and stored.
// What must hold whatever the file holds:
// - nothing outside HKEY_CURRENT_USER\Software\KQZ ever reaches the store;
// - every line the import leaves out is named by its number (a line of the file, never 0 or
//   less), in the report the user is shown; a file that is no text at all is refused whole;
// - the report says "whole" only when nothing was left out and the store took it all;
// - the store then reads back, in a program started afterwards, as it was held;
// - importing the same file again changes nothing.

#include "storedump.h"
#include "regimport.h"
#include "registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace kqz;
using kqz::fuzz::describe;
using kqz::fuzz::dump;
using kqz::fuzz::fail;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}




} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = [] {
        qInstallMessageHandler(quiet);
        return true;
    }();
    (void)once;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString file = dir.filePath(QStringLiteral("Morvik2013KQZ.reg"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 0;
    }
    const QString store = dir.filePath(QStringLiteral("registry.ini"));
    QStringList held;
    {
        Registry r(store);
        const RegImportReport rep = importRegFile(file, r);
        if (!rep.fileFound)
            fail("a file that is there is reported missing", rep.problems);
        if (rep.ok() != (rep.problems.isEmpty() && rep.stored))
            fail("the report says whole otherwise than its lines say", rep.problems);
        if (!rep.stored)
            return 0;   // the store refused it (a full disk): nothing more to check
        static const QRegularExpression named(QStringLiteral("^vrstica ([0-9]+): "));
        static const QRegularExpression refusedKey(QStringLiteral("\\(vrstica (-?[0-9]+)\\)$"));
        // A file that cannot be read as text at all says so in one line, and nothing of it is stored.
        if (rep.fault == RegFileFault::Empty || rep.fault == RegFileFault::UnknownEncoding) {
            if (rep.problems.size() != 1 || rep.applied != 0)
                fail("a file that is no text is not refused whole", rep.problems);
            return 0;
        }
        for (const QString &p : rep.problems) {
            const QRegularExpressionMatch m = named.match(p);
            if (!m.hasMatch() || m.captured(1).toLongLong() < 1)
                fail(qPrintable(QStringLiteral("a line left out is not named by its number: ") + p));
            const QRegularExpressionMatch k = refusedKey.match(p);
            if (k.hasMatch() && k.captured(1).toLongLong() < 1)
                fail(qPrintable(QStringLiteral("a value of a refused key names no key line: ") + p));
        }
        dump(r, QString(), 0, held);
        for (const QString &line : std::as_const(held)) {
            const QString key = line.startsWith(QLatin1Char('[')) ? line.mid(1, line.size() - 2) : line.section(QStringLiteral(" = "), 0, 0);
            if (key.compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
                continue;
            if (!key.startsWith(QLatin1String("Software\\KQZ"), Qt::CaseInsensitive)
                || (key.size() > 12 && key.at(12) != QLatin1Char('\\')))
                fail(qPrintable(QStringLiteral("the import stored outside Software\\KQZ: ") + line));
        }
    }
    // A program started afterwards reads the store as it was held.
    QStringList again;
    {
        Registry r(store);
        dump(r, QString(), 0, again);
        if (again != held)
            fail("the store reads back otherwise than the import left it", held, again);
        // The same file imported again changes nothing.
        importRegFile(file, r);
        QStringList twice;
        dump(r, QString(), 0, twice);
        if (twice != held)
            fail("importing the same file again changes the store", held, twice);
    }
    return 0;
}
