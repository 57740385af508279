/*
 * Implements the scripted dialog service and the per-test environment. ScriptedDialogs installs
 * itself as the program's dialog service while it lives. It serves three queues in order: answers
 * for message boxes, functions for modal windows, and names for the file and folder pickers. Every
 * box is recorded, and calls that find nothing scripted are counted in unexpected. TestEnvironment
 * and prepareProcess point the registry and XDG variables at temporary directories; the smaller
 * helpers run pdftotext and catch kqz::Error.
 */
#include "testenv.h"

#include "errors.h"

#include <QDir>
#include <QProcess>
#include <QUuid>

namespace kqz::test {

ScriptedDialogs::ScriptedDialogs() { DialogService::install(this); }

// The destructor installs null, so no service remains after the object is gone.
ScriptedDialogs::~ScriptedDialogs() { DialogService::install(nullptr); }

Button ScriptedDialogs::ask(const Message &m)
{
    // The box is recorded and duringAsk runs before the answer is chosen, so the hook sees
    // scripted boxes too. Without a queued answer, a box with several buttons or a confirmation is
    // counted, then answered with its default, else its first button, else None. For example, a
    // one-button box that is not a confirmation is answered with that button and not counted.
    messages.append(m);
    if (duringAsk)
        duringAsk(m);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (m.buttons.size() > 1 || m.kind == MessageKind::Confirmation)
        ++unexpected;
    if (m.defaultButton != Button::None)
        return m.defaultButton;
    return m.buttons.isEmpty() ? Button::None : m.buttons.first();
}

int ScriptedDialogs::exec(QDialog *dialog)
{
    // A modal window with no function queued is rejected and counted. Each queued function is used
    // once, in the order queued.
    if (m_dialogs.isEmpty()) {
        ++unexpected;
        return QDialog::Rejected;
    }
    auto f = m_dialogs.takeFirst();
    return f(dialog);
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &, const QString &, const QString &)
{
    // The save and open pickers share one queue and answer an empty name, uncounted, when it runs
    // out. The folder picker counts that case.
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &, const QString &, const QString &)
{
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

QString ScriptedDialogs::existingDirectory(QWidget *, const QString &, const QString &)
{
    if (m_fileNames.isEmpty()) {
        ++unexpected;
        return QString();
    }
    return m_fileNames.takeFirst();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Message &m : messages)
        out << m.text;
    return out;
}

void ScriptedDialogs::clear()
{
    // duringAsk is kept; only the records, the queues and the count are reset.
    messages.clear();
    m_answers.clear();
    m_dialogs.clear();
    m_fileNames.clear();
    unexpected = 0;
}

TestEnvironment::TestEnvironment()
{
    // Only config and share are created; state is named but not made. The variables stay set after
    // this environment is destroyed, until another environment or prepareProcess sets them again.
    QDir().mkpath(m_dir.path() + QStringLiteral("/config"));
    QDir().mkpath(m_dir.path() + QStringLiteral("/share"));
    qputenv("KQZ_REGISTRY", registryFile().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", (m_dir.path() + QStringLiteral("/state")).toLocal8Bit());
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::registryFile() const { return m_dir.path() + QStringLiteral("/registry.ini"); }

QString TestEnvironment::dataDir() const
{
    // The name is data- plus the first eight hex digits of a fresh UUID, so each call gives a new
    // directory.
    const QString d = m_dir.path() + QStringLiteral("/data-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(d);
    return d;
}

void prepareProcess()
{
    // Offscreen lets widgets be built without a display. base is static, so its directory is made
    // once and lasts until the process ends.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never the user's store, even before a test sets up its own.
    static QTemporaryDir base;
    qputenv("KQZ_REGISTRY", (base.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (base.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (base.path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", (base.path() + QStringLiteral("/state")).toLocal8Bit());
}

void addEarlierFitTriggerRows()
{
    // The rows give "version" the values 0 to 4, in order.
    QTest::addColumn<int>("version");
    QTest::newRow("text fields only") << 0;
    QTest::newRow("types listed") << 1;
    QTest::newRow("types tested") << 2;
    QTest::newRow("values compared, without -2^63") << 3;
    QTest::newRow("one update trigger") << 4;
}

QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A failure to start or exit cleanly, or a wait past 60 seconds, yields a single entry holding
    // pdftotext's error output.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError())};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The output is split on form feeds. A trailing piece that is empty or blank after the last
    // one is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString errorOf(const std::function<void()> &call)
{
    // Only kqz::Error is caught; any other exception passes to the caller.
    try {
        call();
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace kqz::test
