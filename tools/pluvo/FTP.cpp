/*
 * An FTP client over two TCP connections: the control connection carries command lines and
 * replies, the data connection the file's bytes. Calls go in order: Connect (greeting, login,
 * binary type), then OpenWrite or OpenRead (passive data connection, then STOR or RETR), then Send
 * or Receive, then CloseTransfer. m_code and m_text hold the last reply, and 999 stands for a
 * missing or malformed one. TFTPMedium drives this for the archive stream: its constructor
 * connects and opens, each buffer is one full-size transfer, finish ends the transfer with errors
 * reported, and the destructor ends it quietly when finish was not reached.
 */
#include "FTP.h"

#include <QRegularExpression>

namespace kqz {

namespace {

// A reply longer than this is no FTP server's.
constexpr qint64 kMaxReply = 64 * 1024;

} // namespace

TU_FTP::TU_FTP() = default;

TU_FTP::~TU_FTP()
{
    m_data.shutdown();
    m_data.close();
    m_control.shutdown();
    m_control.close();
}

// A CR or LF would end the command line early and let the remaining text reach the server as a
// further command.
void TU_FTP::checkLine(const QString &text) const
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        throw TUFTPException(QStringLiteral("CR or LF in an FTP command refused"));
}

// Reads byte by byte so no byte after the line's LF is taken from the control connection. CR is
// dropped and LF ends the line. It returns false on timeout, a closed connection or an exhausted
// budget, which is shared across all lines of one reply.
bool TU_FTP::readLine(QByteArray &line, qint64 &budget)
{
    line.clear();
    for (;;) {
        char c;
        if (budget <= 0 || m_control.receive(&c, 1, ReplyTimeoutMs) != 1)
            return false;
        --budget;
        if (c == '\n')
            return true;
        if (c != '\r')
            line.append(c);
    }
}

int TU_FTP::readReply()
{
    // 999 means failure to every caller, which all test for particular success codes; it stays
    // when no line arrives.
    m_code = 999;
    m_text.clear();
    qint64 budget = kMaxReply;
    QByteArray line;
    if (!readLine(line, budget))
        return m_code;
    auto codeOf = [](const QByteArray &l) {
        bool ok = false;
        const int c = l.left(3).toInt(&ok);
        // "220 Ready" gives 220; "abc" or "099" gives 999, since the first fails toInt and the
        // second is below 100.
        return ok && l.size() >= 3 && c >= 100 && c <= 999 ? c : 999;
    };
    m_code = codeOf(line);
    // Skips the code and its separator: "227 Entering Passive Mode (...)" leaves text starting at
    // "Entering". For a reply of several lines only the first line's text is kept.
    m_text = QString::fromUtf8(line.mid(4));
    // A reply of several lines ends with the line that holds its code and a blank.
    if (line.size() > 3 && line[3] == '-') {
        const QByteArray end = line.left(3) + ' ';
        for (;;) {
            if (!readLine(line, budget)) {
                // A reply cut off by timeout, a closed connection or the 64 KiB budget counts as
                // failed, even though its first line carried a code.
                m_code = 999;
                break;
            }
            if (line.startsWith(end) || (line.size() == 3 && line == end.left(3)))
                break;
        }
    }
    return m_code;
}

int TU_FTP::command(const QString &line)
{
    checkLine(line);
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // On a partial send no reply is read, since the server may not have the full line.
    if (m_control.send(bytes.constData(), bytes.size()) != bytes.size()) {
        m_code = 999;
        return m_code;
    }
    return readReply();
}

void TU_FTP::Connect(const QString &host, int port, const QString &user, const QString &password)
{
    checkLine(user);
    checkLine(password);
    switch (m_control.connectTo(host, port, ReplyTimeoutMs)) {
    case TcpConnection::ConnectResult::Connected: break;
    case TcpConnection::ConnectResult::Unresolved: throw TUFTPException(QStringLiteral("Couldn't resolve hostname ") + host);
    case TcpConnection::ConnectResult::Failed: throw TUFTPException(QStringLiteral("Couldnt open output socket"));
    }
    // 120: ready in a while; the greeting follows.
    for (int i = 0; readReply() == 120 && i < 10; ++i) {
    }
    if (m_code < 200 || m_code > 299)
        throw TUFTPException(QStringLiteral("Greeting resulted in ") + QString::number(m_code));
    const int u = command(QStringLiteral("USER ") + user);
    // 331 or 332 asks for the password, while 230 means logged in without one. PASS succeeds with
    // 230 or 202.
    if (u == 331 || u == 332) {
        const int p = command(QStringLiteral("PASS ") + password);
        if (p != 230 && p != 202)
            throw TUFTPException(QStringLiteral("PASS resulted in ") + QString::number(p));
    } else if (u != 230) {
        throw TUFTPException(QStringLiteral("USER resulted in ") + QString::number(u));
    }
    // Binary type, so archive bytes pass unchanged.
    const int t = command(QStringLiteral("TYPE I"));
    if (t != 200)
        throw TUFTPException(QStringLiteral("TYPE I resulted in ") + QString::number(t));
}

void TU_FTP::Passive()
{
    if (command(QStringLiteral("PASV")) != 227)
        throw TUFTPException(QStringLiteral("FTP") + m_text);
    static const QRegularExpression numbers(QStringLiteral("\\((\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)\\)"));
    const QRegularExpressionMatch m = numbers.match(m_text);
    // The port is p1*256+p2 from "(h1,h2,h3,h4,p1,p2)": (…,19,137) gives 19*256+137 = 5001. No
    // match gives 0, which is refused below.
    const int port = m.hasMatch() ? m.captured(5).toInt() * 256 + m.captured(6).toInt() : 0;
    // The server named in the reply is not trusted: the data goes to the one we talk to.
    if (port <= 0 || port > 65535 || !m_data.connectToPeerOf(m_control, port, ReplyTimeoutMs))
        throw TUFTPException(QStringLiteral("Data connection could not be opened"));
}

void TU_FTP::OpenWrite(const QString &name)
{
    checkLine(name);
    Passive();
    const int t = command(QStringLiteral("TYPE I"));
    if (t != 200)
        throw TUFTPException(QStringLiteral("TYPE I resulted in ") + QString::number(t));
    // 125 and 150 both mean the server is starting the transfer on the data connection.
    const int s = command(QStringLiteral("STOR ") + name);
    if (s != 125 && s != 150)
        throw TUFTPException(QStringLiteral("STOR resulted in ") + QString::number(s));
}

void TU_FTP::OpenRead(const QString &path)
{
    checkLine(path);
    // "/backup/dan1.arh" gives CWD /backup and RETR dan1.arh; "/x" gives CWD / and RETR x. A path
    // without a slash skips CWD, and mid(0) keeps it whole.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const QString dir = slash == 0 ? QStringLiteral("/") : path.left(slash);
        const int c = command(QStringLiteral("CWD ") + dir);
        if (c != 250 && c != 200)
            throw TUFTPException(QStringLiteral("CWD resulted in ") + QString::number(c));
    }
    Passive();
    const int t = command(QStringLiteral("TYPE I"));
    if (t != 200)
        throw TUFTPException(QStringLiteral("TYPE I resulted in ") + QString::number(t));
    const int r = command(QStringLiteral("RETR ") + path.mid(slash + 1));
    if (r != 125 && r != 150)
        throw TUFTPException(QStringLiteral("RETR resulted in ") + QString::number(r));
}

// Returns the count actually sent, which writeBuffer compares with the full size.
qint64 TU_FTP::Send(const char *buffer, qint64 count) { return m_data.send(buffer, count); }

qint64 TU_FTP::Receive(char *buffer, qint64 count) { return m_data.receive(buffer, count, ReceiveTimeoutMs); }

void TU_FTP::CloseTransfer()
{
    // The data connection is closed before the final reply is read, since its closing is what ends
    // a STOR's file for the server.
    m_data.shutdown();
    m_data.close();
    const int c = readReply();
    if (c != 226 && c != 250)
        throw TUFTPException(QStringLiteral("Close file resulted in ") + QString::number(c));
}

// ---------------------------------------------------------------------------------------------

TFTPMedium::TFTPMedium(const TFTPConnection &connection, bool writing, const QString &path)
{
    QString name = path;
    // "arh\dan1.arh" becomes "arh/dan1.arh", so OpenRead splits the directory from the name.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    try {
        m_ftp.Connect(connection.HostName, connection.Port, connection.UserName, connection.Password);
        if (writing)
            m_ftp.OpenWrite(name);
        else
            m_ftp.OpenRead(name);
    } catch (const TUFTPException &) {
        // Every failing step ends with one message. On this throw, m_ftp's destructor still closes
        // both connections.
        throw EUB_FTPError(QStringLiteral("Cannot create a FTP connection"));
    }
}

TFTPMedium::~TFTPMedium()
{
    // After finish the transfer's final reply has been read, so none is read again here.
    if (!m_open)
        return;
    try {
        m_ftp.CloseTransfer();
    } catch (const TUFTPException &) {
        // A transfer that was given up: the operation has failed already or read all it needed.
    }
}

void TFTPMedium::writeBuffer(const char *buffer)
{
    // Any short send is reported as a full disk on the far side.
    if (m_ftp.Send(buffer, kArchiveBufferSize) != kArchiveBufferSize)
        throw EUB_DiskFullError(QStringLiteral("Disk full during write of archive"));
}

void TFTPMedium::readBuffer(char *buffer)
{
    // A block that does not arrive whole within ReceiveTimeoutMs counts as the archive ending
    // early.
    if (m_ftp.Receive(buffer, kArchiveBufferSize) != kArchiveBufferSize)
        throw EUB_BackupReadError(QStringLiteral("Early end of file detected"));
}

void TFTPMedium::finish()
{
    // Cleared first, so a finish that fails is not retried by the destructor.
    m_open = false;
    try {
        m_ftp.CloseTransfer();
    } catch (const TUFTPException &e) {
        throw EUB_FTPError(e.message());
    }
}

} // namespace kqz
