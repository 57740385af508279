#pragma once
// What every test stands on: its own registry file (KQZ_REGISTRY) and data directory, never the
// user's, and a dialog service whose answers the test scripts.

#include "dialogs.h"
#include "guard.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace kqz::test {

// Records every box and answers from a queue. A box without a scripted answer gets its
// default button (or the first) and is recorded as unexpected.
class ScriptedDialogs : public DialogService {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answer(Button b) { m_answers.append(b); }
    // A modal window is handed to the function instead of being shown; it returns the result.
    void onDialog(std::function<int(QDialog *)> f) { m_dialogs.append(std::move(f)); }
    void onFileName(const QString &name) { m_fileNames.append(name); }

    Button ask(const Message &m) override;
    int exec(QDialog *dialog) override;
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override;
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override;
    // The folder picker takes its answers from the same queue as the file names.
    QString existingDirectory(QWidget *, const QString &, const QString &) override;

    // Runs while a box is "open" (before it answers).
    std::function<void(const Message &)> duringAsk;

    QList<Message> messages;      // every box asked, in order
    QStringList texts() const;
    int unexpected = 0;           // boxes and windows that found no scripted answer
    void clear();

private:
    QList<Button> m_answers;
    QList<std::function<int(QDialog *)>> m_dialogs;
    QStringList m_fileNames;
};

// A temporary home for one test: registry file, XDG directories and the data directory.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    QString root() const { return m_dir.path(); }
    QString registryFile() const;
    QString dataDir() const;      // a fresh directory for the database
    ScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
};

// Points the process at a fresh temporary environment before QApplication exists.
void prepareProcess();

// The text of a PDF file page by page, as pdftotext lays it out.
QStringList pdfPages(const QString &pdf);

// The earlier versions of the fitting triggers (the indexes of formerFitTriggers()) as the rows of
// a test's data, in the column "version".
void addEarlierFitTriggerRows();

// The message of the error (kqz::Error) that the call raises, or "<no error>".
QString errorOf(const std::function<void()> &call);

} // namespace kqz::test

#define KQZ_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        kqz::test::prepareProcess();                                                               \
        kqz::GuardedApplication app(argc, argv);                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
