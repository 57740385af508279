#pragma once
// The new-version dialog, which downloads the installer package and saves it where the user
// says, and the rules by which the version page is read.

#include "http.h"

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace kqz {

// The version of this program.
extern const QString ProgramVersion;        // "9.1.2.0"
// The request headers of both version-page and installer requests.
extern const QByteArray VersionHttpAccept;    // "text/html, */*"
extern const QByteArray VersionHttpUserAgent; // "Mozilla/3.0 (compatible; Indy Library)"
// The key of the three addresses.
extern const QString DirektorijiKey;        // "\Software\KQZ\Morvik2013\Direktoriji"

// The build that the version page names: the three characters after the first
// 'value="9.1.' (fewer when the page ends). Without the marker the page names none.
std::optional<QString> RemoteBuild(const QString &page);
// Whether that build is newer than ours: compared character by character with "2.0", as the
// page has always been read; "e h" never is.
bool IsNewerBuild(const QString &remote);
// The progress bar's position for the bytes received: tenths of a thousandth of 10 000 000,
// halves to the even neighbour, full from 10 000 000 on.
int ProgressPosition(qint64 bytes);

class TFrm022KVerzija : public QDialog {
    Q_OBJECT
public:
    explicit TFrm022KVerzija(QWidget *parent = nullptr);

    QPlainTextEdit *memoTekst = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnZapri = nullptr;
    QLabel *Label1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    HttpClient IdHTTP1;

    // Puts the versions into the memo ("<old>" and "<new>", in any case).
    void NastaviVerziji(const QString &oldVersion, const QString &newVersion);

    void BtnOKClick();
    // Progress of the download: lets waiting window messages through, then moves the bar.
    void IdHTTP1Work(qint64 received);

    bool Downloading() const { return m_downloading; }

public slots:
    // The window stays while the package is arriving.
    void reject() override;

private:
    bool m_downloading = false;
};

} // namespace kqz
