#pragma once
// The FTP medium of the archive stream: the archive is one file on an FTP server, sent with
// STOR and read with RETR over a passive data connection. The data connection goes to the
// server of the control connection, whatever address the PASV reply names, and no command
// line can carry a CR or LF from the settings.

#include "ArchiveStream.h"
#include "errors.h"
#include "tcpclient.h"

namespace kqz {

class TUFTPException : public Error {
public:
    explicit TUFTPException(QString message) : Error(std::move(message), QStringLiteral("TUFTPException")) {}
};

class TU_FTP {
public:
    TU_FTP();
    // Shuts down and closes both connections.
    ~TU_FTP();
    TU_FTP(const TU_FTP &) = delete;
    TU_FTP &operator=(const TU_FTP &) = delete;

    // Each raises TUFTPException on failure.
    void Connect(const QString &host, int port, const QString &user, const QString &password);
    void OpenWrite(const QString &name);
    void OpenRead(const QString &path);
    qint64 Send(const char *buffer, qint64 count);
    // Until count bytes came or ReceiveTimeoutMs passed since the call.
    qint64 Receive(char *buffer, qint64 count);
    // Ends the transfer and checks the server's word on it.
    void CloseTransfer();

    int ReplyCode() const { return m_code; }
    const QString &ReplyText() const { return m_text; }

    int ReceiveTimeoutMs = 5000;
    // How long the server may take to answer a command or to accept a connection.
    int ReplyTimeoutMs = 30000;

private:
    void checkLine(const QString &text) const;
    int command(const QString &line);
    int readReply();
    bool readLine(QByteArray &line, qint64 &budget);
    void Passive();

    TcpConnection m_control;
    TcpConnection m_data;
    int m_code = 0;
    QString m_text;
};

class TFTPMedium final : public TArchiveMedium {
public:
    // Raises the FTP error "Cannot create a FTP connection" when any step fails.
    TFTPMedium(const TFTPConnection &connection, bool writing, const QString &path);
    ~TFTPMedium() override;
    void writeBuffer(const char *buffer) override;
    void readBuffer(char *buffer) override;
    void finish() override;

private:
    bool m_open = true;
    TU_FTP m_ftp;
};

} // namespace kqz
