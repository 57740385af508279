#include "UIzgubljenaMapa.h"

#include "BeriReg.h"
#include "UOrodja.h"

#include "connection.h"
#include "datadirectory.h"
#include "durablefile.h"
#include "dialogs.h"
#include "errors.h"
#include "registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace kqz {

namespace {

const QChar kLost(QChar::ReplacementCharacter);
// Kept copies looked at, newest first, and folders a path with lost letters may match.
constexpr int kCopiesLookedAt = 10;
constexpr int kMatchesFollowed = 64;
// A record longer than this is no record of a directory.
constexpr qsizetype kRecordMaxSize = 65536;

QString keyText(const QString &key) { return QStringLiteral("HKEY_CURRENT_USER\\") + normaliseKeyPath(key); }

// A lost letter, or a run of them, shows as one "?".
QString shown(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) != kLost) {
            out += s.at(i);
            continue;
        }
        out += QLatin1Char('?');
        while (i + 1 < s.size() && s.at(i + 1) == kLost)
            ++i;
    }
    return QDir::toNativeSeparators(out);
}

// Text with lost letters as a pattern: a run of k lost characters (damaged bytes) stands for one
// to k letters.
QRegularExpression lostPattern(const QString &s, bool ignoreCase)
{
    QString re = QStringLiteral("^");
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) != kLost) {
            re += QRegularExpression::escape(QString(s.at(i)));
            continue;
        }
        int run = 1;
        while (i + 1 < s.size() && s.at(i + 1) == kLost) {
            ++i;
            ++run;
        }
        re += QStringLiteral(".{1,%1}").arg(run);
    }
    re += QLatin1Char('$');
    return QRegularExpression(re, ignoreCase ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
}

// The folders on the disk that a path with lost letters may be.
QStringList matchingDirectories(const QString &path)
{
    const QString p = QDir::fromNativeSeparators(path.trimmed());
    if (!p.contains(kLost))
        return QDir::isAbsolutePath(p) && QFileInfo(p).isDir() ? QStringList{QDir::cleanPath(p)} : QStringList();
    if (!p.startsWith(QLatin1Char('/')))
        return {};
    QStringList current{QStringLiteral("/")};
    for (const QString &part : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QStringList next;
        for (const QString &base : std::as_const(current)) {
            const QDir dir(base);
            if (!part.contains(kLost)) {
                if (QFileInfo(dir.filePath(part)).isDir())
                    next << dir.filePath(part);
                continue;
            }
            const QRegularExpression re = lostPattern(part, false);
            for (const QString &entry : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
                if (re.match(entry).hasMatch() && next.size() < kMatchesFollowed)
                    next << dir.filePath(entry);
        }
        current = next;
        if (current.isEmpty())
            break;
    }
    return current;
}

QString unescaped(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size() && (s.at(i + 1) == QLatin1Char('\\') || s.at(i + 1) == QLatin1Char('"')))
            ++i;
        out += s.at(i);
    }
    return out;
}

// The name and the text of a value line that could not be read, as far as they show.
bool splitLostLine(const QString &line, QString &name, QString &text)
{
    qsizetype eq = line.indexOf(QLatin1String("\"=\""));
    qsizetype nameEnd = eq, textStart = eq + 3;
    if (eq < 0) {
        eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        nameEnd = eq;
        textStart = eq + 1;
    }
    name = line.left(nameEnd).trimmed();
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    // what damage left before the name (a zeroed block ending there) is not part of it
    if (const qsizetype quote = name.lastIndexOf(QLatin1Char('"')); quote >= 0)
        name.remove(0, quote + 1);
    text = line.mid(textStart).trimmed();
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')) && !text.endsWith(QLatin1String("\\\"")))
        text.chop(1);
    name = unescaped(name);
    text = unescaped(text);
    return true;
}

class Iskanje {
public:
    Iskanje(const QString &programKey, const QString &target)
        : m_program(normaliseKeyPath(programKey)), m_target(QFileInfo(target).canonicalFilePath())
    {
        m_programName = m_program.section(QLatin1Char('\\'), -1);
        m_programParent = m_program.section(QLatin1Char('\\'), 0, -2);
    }

    QList<NajdenaMapa> found;

    void storeFile(const QString &file, bool keptCopy)
    {
        QByteArray bytes;
        if (!Registry::readFileBounded(file, bytes))
            return;
        const RegParseResult r = parseRegFile(bytes, true);
        const QString where = QDir::toNativeSeparators(file);
        for (const RegLostLine &l : r.lost) {
            QString name, text;
            if (!splitLostLine(l.text, name, text))
                continue;
            if (!l.key.isEmpty() && !programLike(l.key) && !utilityKey(l.key))
                continue;
            const QString setting = settingNamed(name, l.key);
            if (setting.isEmpty())
                continue;
            consider(setting, text,
                     keptCopy ? QStringLiteral("vrstica %1 poškodovane datoteke z nastavitvami, shranjene kot %2").arg(l.line).arg(where)
                              : QStringLiteral("vrstica %1 datoteke z nastavitvami %2, ki je ni bilo mogoče prebrati").arg(l.line).arg(where));
        }
        for (const RegOperation &op : r.operations) {
            if (op.kind != RegOperation::SetValue || (op.value.type != RegType::String && op.value.type != RegType::ExpandString))
                continue;
            if (!programLike(op.key) && !(utilityKey(op.key) && keptCopy))
                continue;
            const QString setting = settingNamed(op.value.name, op.key);
            if (setting.isEmpty())
                continue;
            consider(setting, op.value.text,
                     keptCopy ? QStringLiteral("poškodovana datoteka z nastavitvami, shranjena kot %1").arg(where)
                              : QStringLiteral("ključ %1 v datoteki z nastavitvami").arg(keyText(op.key)));
        }
    }

    void utilities()
    {
        Registry &reg = Registry::instance();
        for (const QString &key : {ObnovaKey + QStringLiteral("\\Podatki"), PluvoKey + QStringLiteral("\\Podatki")})
            for (const QString &name : reg.valueNames(key))
                if (name.startsWith(QLatin1String("Morvik2013"), Qt::CaseInsensitive))
                    consider(QStringLiteral("%1 v ključu %2").arg(name, keyText(key)), reg.readString(key, name).value_or(QString()),
                             QStringLiteral("podatkovna mapa, ki je vpisana za programa Tavra in Pluvo"));
    }

private:
    // The program key, a key below it, or the program key under a name with one letter damaged
    // (another year's key, such as last year's, is none).
    bool programLike(const QString &key) const
    {
        const QString k = normaliseKeyPath(key);
        if (k.compare(m_program, Qt::CaseInsensitive) == 0 || k.startsWith(m_program + QLatin1Char('\\'), Qt::CaseInsensitive))
            return true;
        if (!k.startsWith(m_programParent + QLatin1Char('\\'), Qt::CaseInsensitive))
            return false;
        const QString name = k.mid(m_programParent.size() + 1).section(QLatin1Char('\\'), 0, 0);
        if (name.size() != m_programName.size())
            return false;
        static const QRegularExpression year(QStringLiteral("^morvik\\d{4}$"), QRegularExpression::CaseInsensitiveOption);
        if (year.match(name).hasMatch())
            return false;
        int differ = 0;
        for (qsizetype i = 0; i < name.size(); ++i)
            differ += name.at(i).toLower() != m_programName.at(i).toLower();
        return differ == 1;
    }

    static bool utilityKey(const QString &key)
    {
        const QString k = normaliseKeyPath(key);
        return k.compare(normaliseKeyPath(ObnovaKey + QStringLiteral("\\Podatki")), Qt::CaseInsensitive) == 0 ||
               k.compare(normaliseKeyPath(PluvoKey + QStringLiteral("\\Podatki")), Qt::CaseInsensitive) == 0;
    }

    // The setting a value of this name (perhaps with lost letters) in this key (empty when not
    // known) is, with its key; empty when it names no data directory.
    QString settingNamed(const QString &name, const QString &key) const
    {
        const QRegularExpression re = lostPattern(name, true);
        const bool utility = key.isEmpty() ? false : utilityKey(key);
        auto in = [&](const QString &canonical) { return keyText(key.isEmpty() ? canonical : key); };
        if (!utility && re.match(QStringLiteral("PATH")).hasMatch())
            return QStringLiteral("PATH v ključu %1").arg(in(m_program + QStringLiteral("\\Alias")));
        if (!utility && re.match(QStringLiteral("Podatki")).hasMatch())
            return QStringLiteral("Podatki v ključu %1").arg(in(m_program + QStringLiteral("\\Direktoriji")));
        if ((utility || key.isEmpty()) && re.match(QStringLiteral("Morvik2013")).hasMatch())
            return QStringLiteral("Morvik2013 v ključu %1").arg(in(ObnovaKey + QStringLiteral("\\Podatki")));
        return QString();
    }

    void consider(const QString &setting, const QString &pointed, const QString &source)
    {
        for (const QString &dir : matchingDirectories(pointed)) {
            const QString canonical = QFileInfo(dir).canonicalFilePath();
            if (canonical.isEmpty() || canonical == m_target || !HoldsDatabase(canonical))
                continue;
            bool known = false;
            for (const NajdenaMapa &f : std::as_const(found))
                known = known || QFileInfo(f.mapa).canonicalFilePath() == canonical;
            if (!known)
                found.append({setting, shown(pointed), source, QDir::toNativeSeparators(QDir::cleanPath(dir))});
        }
    }

    QString m_program;
    QString m_programName;
    QString m_programParent;
    QString m_target;
};

} // namespace

bool HoldsDatabase(const QString &directory)
{
    return !directory.isEmpty() && QFileInfo(QDir(directory).filePath(databaseFileName())).isFile();
}

QList<NajdenaMapa> PoisciIzgubljeneMape(const QString &programKey, const QString &target)
{
    Registry &reg = Registry::instance();
    Iskanje search(programKey, target);
    const QStringList copies = reg.keptCopies().mid(0, kCopiesLookedAt);
    // What this start's damage left, when the file could not be mended, then the kept copies.
    search.storeFile(reg.filePath(), false);
    for (const QString &copy : copies)
        search.storeFile(copy, true);
    search.utilities();
    return search.found;
}

namespace {

// The directory a setting lost to damage pointed at, when it holds a database and the settings
// now give one that does not.
QString IzgubljenaMapa(TBeriReg &settings, const QString &programKey)
{
    if (HoldsDatabase(settings.PATH))
        return settings.PATH;
    const QList<NajdenaMapa> found = PoisciIzgubljeneMape(programKey, settings.PATH);
    if (found.isEmpty())
        return settings.PATH;

    Registry &reg = Registry::instance();
    const QString aliasKey = programKey + QStringLiteral("\\Alias");
    const QString target = QDir::toNativeSeparators(settings.PATH);
    QString text = reg.valueExists(aliasKey, QStringLiteral("PATH"))
                       ? QStringLiteral("V podatkovni mapi\n%1\n(nastavitev PATH v ključu %2) ni podatkovne baze.").arg(target, keyText(aliasKey))
                       : QStringLiteral("V datoteki z nastavitvami ni nastavitve PATH v ključu %1, zato bi program ustvaril novo, prazno "
                                        "podatkovno bazo v mapi\n%2")
                             .arg(keyText(aliasKey), target);
    const NajdenaMapa &first = found.first();
    text += QStringLiteral("\n\nNastavitev %1 je kazala na mapo\n%2\n(%3).").arg(first.nastavitev, first.kazala, first.vir);
    text += QStringLiteral("\nPodatkovna baza je v mapi\n%1").arg(first.mapa);
    if (found.size() > 1) {
        QStringList others;
        for (qsizetype i = 1; i < found.size(); ++i)
            others << found.at(i).mapa;
        text += QStringLiteral("\nPodatkovna baza je tudi v mapah:\n") + others.join(QLatin1Char('\n'));
    }
    text += QStringLiteral("\n\nAli naj program odpre podatke v mapi\n%1\nin nastavitev PATH zapiše znova?\n"
                           "Da: program odpre te podatke.\nNe: izberete drugo mapo.\nPrekliči: program se konča in ničesar ne spremeni.")
                .arg(first.mapa);

    QString chosen;
    while (chosen.isEmpty()) {
        const Button b = askUser(MessageKind::Confirmation, text, {Button::Yes, Button::No, Button::Cancel}, Button::Yes,
                                 QStringLiteral("Podatkovna mapa"));
        if (b == Button::Yes) {
            chosen = QDir::fromNativeSeparators(first.mapa);
        } else if (b == Button::No) {
            const QString dir = DialogService::current().existingDirectory(nullptr, QStringLiteral("Izberite podatkovno mapo"),
                                                                            QFileInfo(QDir::fromNativeSeparators(first.mapa)).absolutePath());
            if (!dir.isEmpty() && QDir::isAbsolutePath(dir))
                chosen = QDir::cleanPath(dir);
        } else {
            throw SilentAbort();
        }
    }
    if (!reg.writeString(aliasKey, QStringLiteral("PATH"), QDir::toNativeSeparators(chosen)))
        showMessage(MessageKind::Warning, QStringLiteral("Nastavitve PATH ni bilo mogoče zapisati: %1\nProgram zdaj odpre podatke v mapi\n%2\n"
                                                         "ob naslednjem zagonu pa bo znova vprašal.")
                                              .arg(reg.lastError(), QDir::toNativeSeparators(chosen)));
    settings.PATH = chosen;
    return chosen;
}

// Where the settings give another directory than the one the user last worked in, and that one
// still holds its database: the user chooses. Empty when there is nothing to ask.
QString ZadnjaAliNastavljena(TBeriReg &settings, const QString &programKey)
{
    const QString last = ZadnjaMapa();
    if (last.isEmpty() || SameDirectory(last, settings.PATH) || !HoldsDatabase(last))
        return QString();

    Registry &reg = Registry::instance();
    const QString aliasKey = programKey + QStringLiteral("\\Alias");
    const QString target = QDir::toNativeSeparators(settings.PATH);
    const QString lastShown = QDir::toNativeSeparators(last);
    QString text = reg.valueExists(aliasKey, QStringLiteral("PATH"))
                       ? QStringLiteral("Nastavitev PATH v ključu %1 kaže na podatkovno mapo\n%2").arg(keyText(aliasKey), target)
                       : QStringLiteral("V datoteki z nastavitvami ni nastavitve PATH v ključu %1, zato nastavitve kažejo na privzeto "
                                        "podatkovno mapo\n%2")
                             .arg(keyText(aliasKey), target);
    text += HoldsDatabase(settings.PATH) ? QStringLiteral("\nv kateri je druga podatkovna baza.")
                                         : QStringLiteral("\nv kateri ni podatkovne baze, zato bi program v njej ustvaril novo, prazno bazo.");
    text += QStringLiteral("\n\nNazadnje ste delali s podatki v mapi\n%1\n\nAli naj program odpre podatke v mapi, v kateri ste delali "
                           "nazadnje, in nastavitev PATH zapiše znova?\nDa: program odpre podatke v mapi\n%1\nNe: program odpre "
                           "podatke v mapi\n%2\nPrekliči: program se konča in ničesar ne spremeni.")
                .arg(lastShown, target);
    const Button b = askUser(MessageKind::Confirmation, text, {Button::Yes, Button::No, Button::Cancel}, Button::Yes,
                             QStringLiteral("Podatkovna mapa"));
    if (b == Button::Cancel)
        throw SilentAbort();
    if (b == Button::No)
        return settings.PATH;
    if (!reg.writeString(aliasKey, QStringLiteral("PATH"), lastShown))
        showMessage(MessageKind::Warning, QStringLiteral("Nastavitve PATH ni bilo mogoče zapisati: %1\nProgram zdaj odpre podatke v mapi\n%2\n"
                                                         "ob naslednjem zagonu pa bo znova vprašal.")
                                              .arg(reg.lastError(), lastShown));
    settings.PATH = last;
    return last;
}

} // namespace

QString ZadnjaMapaFile()
{
    const QString named = qEnvironmentVariable("KQZ_LAST_DATA");
    if (!named.isEmpty())
        return named;
    // A settings file of its own (a test, a second installation, another user's file in a shared
    // folder) has its record beside it, named after it: two settings files in one folder never
    // share one. A record of the one name that all settings files of a folder once shared may be
    // another's, and is not read.
    if (!qEnvironmentVariable("KQZ_REGISTRY").isEmpty()) {
        const QFileInfo settings(Registry::defaultFilePath());
        return settings.absolutePath() + QLatin1Char('/') + settings.fileName() + QStringLiteral(".zadnja-mapa");
    }
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/KQZ/morvik2013-zadnja-mapa");
}

QString ZadnjaMapa()
{
    QByteArray bytes;
    // A record that another user put at its name, or a link there, is not this user's.
    if (!Registry::readFileBounded(ZadnjaMapaFile(), bytes, nullptr, true) || bytes.size() > kRecordMaxSize)
        return QString();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString dir = utf8.decode(bytes);
    // A damaged record is no record: never a guess at a directory.
    if (utf8.hasError() || dir.isEmpty() || !QDir::isAbsolutePath(dir))
        return QString();
    for (const QChar c : dir)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return dir;
}

bool ZapisiZadnjoMapo(const QString &directory, QString *why)
{
    const QString dir = QDir::cleanPath(QDir::fromNativeSeparators(directory));
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) {
        if (why)
            *why = QStringLiteral("Pot do mape ni popolna.");
        return false;
    }
    if (ZadnjaMapa() == dir)
        return true;
    const QString file = ZadnjaMapaFile();
    const QString folder = QFileInfo(file).absolutePath();
    // Only a folder made here is made private; one that was there (the shared folder of a
    // settings file named by KQZ_REGISTRY, /tmp) keeps its rights: others may need them.
    if (!QFileInfo(folder).isDir() && !makePrivateDirectory(folder)) {
        if (why)
            *why = QStringLiteral("Mape %1 ni mogoče ustvariti.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return writePrivateFileWhole(file, dir.toUtf8() + '\n', why, LinkAtName::Replace);
}

QString NeZapomniMapeText(const QString &directory, const QString &why)
{
    return QStringLiteral("Program si ne bo zapomnil, da ste delali s podatki v mapi\n%1\nker zapisa o tem ni mogoče shraniti v "
                          "datoteko\n%2\n%3\n\nČe se nastavitev PATH izgubi ali spremeni, program ob naslednjem zagonu ne bo mogel "
                          "preveriti, ali odpira podatke, s katerimi ste delali nazadnje.")
        .arg(QDir::toNativeSeparators(directory), QDir::toNativeSeparators(ZadnjaMapaFile()), why);
}

QString PreveriPodatkovnoMapo(TBeriReg &settings, const QString &programKey)
{
    Registry &reg = Registry::instance();
    // Where the program worked before this start: the utilities' area follows it from there.
    const QStringList before{ZadnjaMapa(), settings.PATH};
    QString dir;
    try {
        dir = ZadnjaAliNastavljena(settings, programKey);
        if (dir.isEmpty())
            dir = IzgubljenaMapa(settings, programKey);
    } catch (const SilentAbort &) {
        reg.dropHeldWrites();
        throw;
    }
    // The utilities' data directory, where the settings have none yet or it named the directory
    // the program worked in before: the one settled now.
    if (reg.holdingWrites())
        RegisterUtilityAreas(settings, before);
    if (reg.holdingWrites() && !reg.releaseHeldWrites() && settings.Shranjevanje.isEmpty())
        showMessage(MessageKind::Warning, NiShranjevanjaText(reg.lastError()));
    return dir;
}

} // namespace kqz
