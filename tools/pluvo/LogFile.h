#pragma once
// The archive engine's text log. It creates the log anew or appends to it, and it can insert
// lines in front of lines already in the file: the backup puts its summary ahead of the lines it
// wrote while it ran. Insertion works through a temporary copy beside the log. Lines are written
// in code page 1250 with CR LF.

#include "errors.h"

#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace kqz {

class ELogFileError : public Error {
public:
    explicit ELogFileError(QString message) : Error(std::move(message), QStringLiteral("EInOutError")) {}
};

class TLogFile {
public:
    enum State { Closed, Writing, Appending, Inserting };

    explicit TLogFile(const QString &path);
    // Closes as Close() does; errors are not reported from here.
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    void CreateNew();
    void Append();
    // Lines written afterwards stand after the first n - 1 lines and before the rest.
    void InsertAt(int n);
    void WriteLine(const QString &text);
    // -1 when closed.
    int CountLines();
    // Puts pending lines back after an insertion and closes everything.
    void Close();

    State state() const { return m_state; }
    QString path() const { return m_path; }

private:
    void openLog(QIODevice::OpenMode mode);
    void copyPending();
    void dropCopy();
    [[noreturn]] void fail(const QString &what) const;

    QString m_path;
    QFile m_log;
    std::unique_ptr<QTemporaryFile> m_copy;
    State m_state = Closed;
};

} // namespace kqz
