// Feeds arbitrary bytes to the settings store as the file it finds, and to the .reg reader as a
// file the user imports. The store reads what it can (putting a damaged file aside), and what it
// then writes must read back as exactly what it held: the same keys, the same values, and no
// second "damaged" notice.

#include "regformat.h"
#include "settingsstore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace kqz;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QString describe(const RegValue &v)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(v.name, QString::number(int(v.type)), QString::number(v.rawType), v.text, v.strings.join(QChar(0x1f)),
             QString::number(v.number), QString::fromLatin1(v.bytes.toHex()));
}

// Every key under `key` with its values, depth first.
void dump(Registry &r, const QString &key, int depth, QStringList &out)
{
    if (depth > kMaxKeyDepth + 1) {
        out << QStringLiteral("too deep: ") + key;
        return;
    }
    QStringList names = r.valueNames(key);
    names.sort(Qt::CaseInsensitive);
    for (const QString &n : names) {
        const auto v = r.value(key, n);
        out << key + QStringLiteral(" = ") + (v ? describe(*v) : QStringLiteral("(missing)"));
    }
    QStringList subs = r.subKeyNames(key);
    subs.sort(Qt::CaseInsensitive);
    for (const QString &s : subs) {
        const QString child = key + QLatin1Char('\\') + s;
        out << QStringLiteral("[") + child + QStringLiteral("]");
        dump(r, child, depth + 1, out);
    }
}

[[noreturn]] void fail(const char *why, const QStringList &a = {}, const QStringList &b = {})
{
    std::fprintf(stderr, "%s\n", why);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            std::fprintf(stderr, "first difference, line %lld:\n  %s\n  %s\n", static_cast<long long>(i), qPrintable(a.value(i)), qPrintable(b.value(i)));
    std::abort();
}

int asideFiles(const QDir &dir)
{
    return int(dir.entryList({QStringLiteral("*.poskodovana-*")}, QDir::Files).size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = [] {
        qInstallMessageHandler(quiet);
        return true;
    }();
    (void)once;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The file as a user's import: whatever it holds, every step names a key
    // no deeper than the registry allows.
    for (bool storeFile : {false, true}) {
        const RegParseResult parsed = parseRegFile(bytes, storeFile);
        for (const RegOperation &op : parsed.operations) {
            if (op.key.count(QLatin1Char('\\')) >= kMaxKeyDepth)
                fail("a step names a key deeper than the registry allows");
            if (op.line < 1)
                fail("a step without its line");
        }
    }

    // The file as the store's own.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 0;
    }
    QStringList held;
    {
        Registry first(path);
        dump(first, QString(), 0, held);
        // A write stores what was held and the probe: the store's own text, read again.
        if (!first.writeString(QStringLiteral("\\Software\\KQZ\\Preskus"), QStringLiteral("Vrednost"), QStringLiteral("ena")))
            return 0;
        held.clear();
        dump(first, QString(), 0, held);
    }
    const int aside = asideFiles(QDir(dir.path()));
    QStringList again;
    Registry second(path);
    dump(second, QString(), 0, again);
    if (again != held)
        fail("the store's own file reads back otherwise than it was held", held, again);
    if (asideFiles(QDir(dir.path())) != aside)
        fail("the store's own file reads back as damaged");
    const auto probe = second.readString(QStringLiteral("\\Software\\KQZ\\Preskus"), QStringLiteral("Vrednost"));
    if (!probe || *probe != QLatin1String("ena"))
        fail("a value written is not read back");
    return 0;
}
