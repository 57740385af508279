/*
 * Keeps one log file in one of four states. CreateNew truncates it (Writing), and Append opens it
 * at its end (Appending). InsertAt copies the whole file into a temporary copy beside it, rewrites
 * the first n−1 lines, and leaves the rest pending in the copy (Inserting). WriteLine then writes
 * between the two parts, and Append or Close copies the pending rest back. Failures raise
 * ELogFileError naming the step and the path.
 */
#include "LogFile.h"

#include "codepage.h"
#include "durablefile.h"

#include <QFileInfo>

namespace kqz {

TLogFile::TLogFile(const QString &path) : m_path(path) {}

TLogFile::~TLogFile()
{
    try {
        Close();
    } catch (...) {
    }
}

void TLogFile::fail(const QString &what) const { throw ELogFileError(QStringLiteral("I/O error ") + what + QStringLiteral(" ") + m_path); }

void TLogFile::openLog(QIODevice::OpenMode mode)
{
    // Closed first, so the file can be reopened in a new mode from any state.
    m_log.close();
    m_log.setFileName(m_path);
    // The log is Pluvo's own file: never written through a link put at its name, and a FIFO
    // there is refused rather than waited on.
    if (!openOwnFile(m_log, mode))
        fail(QStringLiteral("opening"));
}

void TLogFile::dropCopy() { m_copy.reset(); }

void TLogFile::copyPending()
{
    if (!m_copy)
        return;
    char buffer[32768];
    for (;;) {
        const qint64 n = m_copy->read(buffer, sizeof buffer);
        if (n < 0)
            fail(QStringLiteral("reading the copy of"));
        if (n == 0)
            break;
        if (m_log.write(buffer, n) != n)
            fail(QStringLiteral("writing"));
    }
    // The copy has been written back in full; dropping it lets QTemporaryFile remove it.
    dropCopy();
}

void TLogFile::CreateNew()
{
    // An insertion in progress is ended without its pending lines.
    dropCopy();
    openLog(QIODevice::WriteOnly | QIODevice::Truncate);
    m_state = Writing;
}

void TLogFile::Append()
{
    // From Writing or Appending the open file is kept as it is. From Inserting the pending lines
    // are written back first, and new lines follow them.
    if (m_state == Closed) {
        openLog(QIODevice::WriteOnly | QIODevice::Append);
    } else if (m_state == Inserting) {
        copyPending();
    }
    m_state = Appending;
}

void TLogFile::InsertAt(int n)
{
    // A second insertion first puts the first one's pending lines back, since m_copy is replaced
    // below.
    if (m_state == Inserting)
        Close();
    m_log.close();
    // Created beside the log, in its directory.
    m_copy = std::make_unique<QTemporaryFile>(QFileInfo(m_path).absolutePath() + QStringLiteral("/COPYTMP.XXXXXX.TMP"));
    if (!m_copy->open())
        fail(QStringLiteral("creating a copy of"));
    {
        QFile source(m_path);
        // What a link at the log's name leads to is not the log: it is not copied, and the link
        // gives way to the log.
        if (!isLink(m_path) && source.exists()) {
            if (!openOwnFileForReading(source))
                fail(QStringLiteral("reading"));
            char buffer[32768];
            for (;;) {
                const qint64 r = source.read(buffer, sizeof buffer);
                if (r < 0)
                    fail(QStringLiteral("reading"));
                if (r == 0)
                    break;
                if (m_copy->write(buffer, r) != r)
                    fail(QStringLiteral("writing a copy of"));
            }
        }
    }
    // Rewound so the lines are read back from the start.
    if (!m_copy->flush() || !m_copy->seek(0))
        fail(QStringLiteral("writing a copy of"));
    openLog(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int i = 1; i < n && !m_copy->atEnd(); ++i) {
        const QByteArray line = m_copy->readLine();
        if (m_log.write(line) != line.size())
            fail(QStringLiteral("writing"));
    }
    m_state = Inserting;
}

void TLogFile::WriteLine(const QString &text)
{
    // Lines written while closed are dropped without error.
    if (m_state == Closed)
        return;
    const QByteArray line = toCp1250(text) + "\r\n";
    if (m_log.write(line) != line.size())
        fail(QStringLiteral("writing"));
}

int TLogFile::CountLines()
{
    if (m_state == Closed)
        return -1;
    // Flushed so the file read below holds everything written so far. While inserting, the pending
    // lines are not in it yet.
    if (!m_log.flush())
        fail(QStringLiteral("writing"));
    QFile f(m_path);
    if (!openOwnFileForReading(f))
        fail(QStringLiteral("reading"));
    int lines = 0;
    // last starts as LF, so an empty file counts 0 lines. "a\nb" counts one LF plus an
    // unterminated line, 2; "a\nb\n" also counts 2.
    char last = '\n';
    char buffer[32768];
    for (;;) {
        const qint64 n = f.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (qint64 i = 0; i < n; ++i)
            lines += buffer[i] == '\n';
        last = buffer[n - 1];
    }
    return lines + (last != '\n' ? 1 : 0);
}

void TLogFile::Close()
{
    if (m_state == Inserting)
        copyPending();
    const State was = m_state;
    // Set to Closed before the flush, so a failing flush still leaves the log closed, and a
    // repeated Close neither flushes nor fails.
    m_state = Closed;
    if (was != Closed && m_log.isOpen() && !m_log.flush()) {
        m_log.close();
        fail(QStringLiteral("closing"));
    }
    m_log.close();
}

} // namespace kqz
