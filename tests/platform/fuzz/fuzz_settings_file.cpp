// Feeds arbitrary bytes to the settings store as the file it finds, and to the .reg reader as a
// file the user imports. The store reads what it can (putting a damaged file aside), and what it
// then writes must read back as exactly what it held: the same keys, the same values, and no
// second "damaged" notice.
// Then the input makes a store the program writes (its values taken from the input) and changes
// one byte of it, as a bad sector does: every line that does not hold that byte reads back as it
// was written, under the key it was written to. A value whose key line the damage may have
// taken is left unread and named; it is never read into another key. The same store saved again
// in UTF-16 reads as the same steps.

#include "storedump.h"
#include "regformat.h"
#include "registryinternal.h"
#include "settingsstore.h"

#include <QByteArray>
#include <QMap>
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
using kqz::fuzz::describe;
using kqz::fuzz::dump;
using kqz::fuzz::fail;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}




int asideFiles(const QDir &dir)
{
    return int(dir.entryList({QStringLiteral("*.poskodovana-*")}, QDir::Files).size());
}

} // namespace

// The file as the store's own: what the store writes after reading it reads back as it was held.
void storeReadsBackAsHeld(const QByteArray &bytes)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return;
    }
    QStringList held;
    {
        Registry first(path);
        dump(first, QString(), 0, held);
        // A write stores what was held and the probe: the store's own text, read again.
        if (!first.writeString(QStringLiteral("\\Software\\KQZ\\Preskus"), QStringLiteral("Vrednost"), QStringLiteral("ena")))
            return;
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
}

QString describeOp(const RegOperation &op)
{
    return QStringLiteral("%1 [%2] %3").arg(QString::number(int(op.kind)), op.key, describe(op.value));
}

// A store as the program writes it: fixed settings with Slovene letters, and values of every
// type made from the pieces of the input.
QList<RegOperation> storeFrom(const QByteArray &input)
{
    QList<RegOperation> ops;
    auto add = [&](const QString &key, const RegValue &v) {
        RegOperation op;
        op.kind = RegOperation::SetValue;
        op.key = normaliseKeyPath(key);
        op.value = v;
        ops << op;
    };
    auto text = [](const QString &name, const QString &t) {
        RegValue v;
        v.name = name;
        v.text = t;
        return v;
    };
    const QString program = QStringLiteral("\\Software\\KQZ\\MORVIK2013");
    add(program + QStringLiteral("\\Alias"), text(QStringLiteral("PATH"), QStringLiteral("/home/ana/Plače in prispevki/PODATKI")));
    add(program + QStringLiteral("\\Direktoriji"), text(QStringLiteral("Podatki"), QStringLiteral("/home/ana/Plače in prispevki/PODATKI")));
    add(program + QStringLiteral("\\Direktoriji"), text(QStringLiteral("Skupni"), QStringLiteral("/home/ana/Plače in prispevki")));
    add(program + QStringLiteral("\\Nastavitve"), text(QStringLiteral("Leto"), QStringLiteral("2013")));
    add(QStringLiteral("\\Software\\KQZ\\Pluvo\\Podatki"), text(QStringLiteral("Morvik2013"), QStringLiteral("/home/ana/Plače in prispevki/PODATKI")));
    const QStringList keys{program + QStringLiteral("\\Oblika\\Seznam"), program + QStringLiteral("\\Oblika\\Vnos"),
                           program + QStringLiteral("\\Direktoriji\\Uvoz"), QStringLiteral("\\Software\\KQZ\\KQZObnova\\Čiščenje"),
                           QStringLiteral("\\Software\\KQZ\\Pluvo")};
    const QList<QByteArray> pieces = input.split('\n');
    for (qsizetype i = 0; i < pieces.size() && i < 24; ++i) {
        const QByteArray &p = pieces.at(i);
        RegValue v;
        v.name = (i % 4 == 3 ? QStringLiteral("Šifra %1 ") : QStringLiteral("V%1")).arg(i);
        switch (i % 6) {
        case 0:
        case 3:
            v.text = QString::fromUtf8(p);
            break;
        case 1:
            v.type = RegType::DWord;
            v.rawType = 4;
            for (qsizetype b = 0; b < p.size() && b < 4; ++b)
                v.number |= quint64(quint8(p[b])) << (8 * b);
            break;
        case 2:
            v.type = RegType::Binary;
            v.rawType = 3;
            v.bytes = p.left(64);
            break;
        case 4:
            v.type = RegType::ExpandString;
            v.rawType = 2;
            v.text = withoutLoneSurrogates(QString::fromUtf8(p)).remove(QChar(0));
            break;
        case 5:
            v.type = RegType::MultiString;
            v.rawType = 7;
            for (const QByteArray &part : p.split(','))
                if (!part.isEmpty() && !part.contains('\0'))
                    v.strings << QString::fromUtf8(part);
            break;
        }
        add(keys.at(i % keys.size()), v);
    }
    return ops;
}

// One byte of a store the program wrote, changed: the lines around it read as they were written.
void oneByteChanged(const QByteArray &input)
{
    if (input.size() < 5)
        return;
    QTemporaryDir dir;
    if (!dir.isValid())
        return;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    if (!Registry(path).apply(storeFrom(input.mid(5))))
        return;
    QByteArray stored;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        stored = f.readAll();
    }
    const RegParseResult written = parseRegFile(stored, true);
    if (!written.headerOk || !written.problems.isEmpty())
        fail("a store the program wrote does not read back whole", written.problems);

    // The same store saved again by an editor in UTF-16 reads as the same steps, line by line.
    {
        const QString text = QString::fromUtf8(stored);
        const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        const RegParseResult again = parseRegFile(utf16, true);
        QStringList a, b;
        for (const RegOperation &op : written.operations)
            a << QString::number(op.line) + QLatin1Char(' ') + describeOp(op);
        for (const RegOperation &op : again.operations)
            b << QString::number(op.line) + QLatin1Char(' ') + describeOp(op);
        if (!again.problems.isEmpty() || a != b)
            fail("a store saved again in UTF-16 reads otherwise", a, b + again.problems);
    }

    const quint32 pick = quint32(quint8(input[0])) | quint32(quint8(input[1])) << 8 | quint32(quint8(input[2])) << 16 |
                         quint32(quint8(input[3])) << 24;
    const qsizetype at = qsizetype(pick % quint32(stored.size()));
    const char was = stored[at];
    const char now = input[4];
    if (was == now)
        return;
    QByteArray bytes = stored;
    bytes[at] = now;

    // Lines are counted from 1, in the file as written. The damaged line is the one that holds
    // the byte; a line end changed joins the next line to it, a new line end splits it in two.
    const int damaged = int(stored.left(at).count('\n')) + 1;
    const bool joined = was == '\n';
    const bool split = now == '\n';
    auto writtenLine = [&](int line) {
        if (line <= damaged)
            return line;
        if (joined)
            return line + 1;
        if (split)
            return line == damaged + 1 ? damaged : line - 1;
        return line;
    };
    auto isDamaged = [&](int line) { return line == damaged || (joined && line == damaged + 1); };

    QMap<int, RegOperation> before; // by line as written
    for (const RegOperation &op : written.operations)
        before.insert(op.line, op);
    // the line of the key line that each line as written comes under
    auto keyLineOf = [&](int line) {
        int k = 0;
        for (auto it = before.cbegin(); it != before.cend() && it.key() <= line; ++it)
            if (it->kind == RegOperation::CreateKey)
                k = it.key();
        return k;
    };

    const RegParseResult read = parseRegFile(bytes, true);
    QMap<int, RegOperation> after; // by line as written
    QMap<int, QString> keyReadFromDamage; // what a damaged key line reads as
    for (const RegOperation &op : read.operations) {
        const int line = writtenLine(op.line);
        if (isDamaged(line)) {
            if (op.kind == RegOperation::CreateKey)
                keyReadFromDamage.insert(line, op.key);
            // a damaged value line is read under its own key or not at all
            else if (before.contains(line) && before[line].kind == RegOperation::SetValue && op.key != before[line].key)
                fail(qPrintable(QStringLiteral("a damaged value line is read under another key: ") + describeOp(op)));
            continue;
        }
        after.insert(line, op);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const int line = it.key();
        if (isDamaged(line))
            continue;
        const RegOperation &w = it.value();
        if (after.contains(line)) {
            RegOperation r = after.value(line);
            const int keyLine = keyLineOf(line);
            // A key line the damage left readable, but as another key, takes its values along.
            if (w.kind == RegOperation::SetValue && isDamaged(keyLine) && keyReadFromDamage.contains(keyLine) &&
                r.key == keyReadFromDamage.value(keyLine))
                r.key = w.key;
            r.line = w.line;
            if (describeOp(r) != describeOp(w))
                fail(qPrintable(QStringLiteral("line %1 reads otherwise than written:\n  %2\n  %3").arg(line).arg(describeOp(w), describeOp(r))));
            continue;
        }
        // Before the damage, and after a whole key line that follows it, every line is read.
        const int keyLine = keyLineOf(line);
        if (line < damaged || (keyLine > damaged && !isDamaged(keyLine)))
            fail(qPrintable(QStringLiteral("line %1 is lost: %2").arg(line).arg(describeOp(w))));
        // Between them a value may be left unread, when the damage may have taken its key line;
        // it is named then.
        const int lineRead = line + (joined ? -1 : split ? 1 : 0);
        if (read.problems.filter(QStringLiteral("vrstica %1: ").arg(lineRead)).isEmpty())
            fail(qPrintable(QStringLiteral("line %1 is left unread without a word: %2").arg(line).arg(describeOp(w))), read.problems);
    }

    // The store on such a file mends it and reads back as it held it.
    storeReadsBackAsHeld(bytes);
}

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

    storeReadsBackAsHeld(bytes);
    oneByteChanged(bytes);
    return 0;
}
