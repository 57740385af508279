/*
 * Reads the version page and fetches the installer package. RemoteBuild cuts the build out of the
 * page, and IsNewerBuild weighs it against ours. The dialog shows both versions through
 * NastaviVerziji. On its OK button it downloads the package from the address stored under
 * DirektorijiKey and saves it where the user picks. While the download runs, the HTTP client's
 * progress callback moves the bar through ProgressPosition, and m_downloading keeps a second click
 * and the window's closing away until BtnOKClick is done.
 */
#include "F022KVerzija.h"
#include "help.h"
#include "guard.h"

#include "dialogs.h"
#include "durablefile.h"
#include "registry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kqz {

const QString ProgramVersion = QStringLiteral("9.1.2.0");
const QByteArray VersionHttpAccept = "text/html, */*";
const QByteArray VersionHttpUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
const QString DirektorijiKey = QStringLiteral("\\Software\\KQZ\\Morvik2013\\Direktoriji");

namespace {
// The marker carries the first two parts of our version, so RemoteBuild only finds a build on a
// page that names a 9.1 version.
const QString kMarker = QStringLiteral("value=\"9.1.");
const QString kOurBuild = QStringLiteral("2.0"); // characters 5 to 7 of the version
}

std::optional<QString> RemoteBuild(const QString &page)
{
    const qsizetype at = page.indexOf(kMarker);
    if (at < 0)
        return std::nullopt;
    return page.mid(at + kMarker.size(), 3);
}

bool IsNewerBuild(const QString &remote)
{
    if (remote == QLatin1String("e h"))
        return false;
    // The compare goes by character code, so "2.1" and "3.0" count as newer while "2.0" itself
    // does not.
    return QString::compare(remote, kOurBuild, Qt::CaseSensitive) > 0;
}

// Rounds bytes/10000 half to even and caps at the bar's maximum. 15 000 bytes gives 2, 25 000
// gives 2, 25 001 gives 3, and 9 995 000 (q 999, odd, remainder 5000) already gives 1000.
int ProgressPosition(qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    qint64 q = bytes / 10000;
    const qint64 r = bytes % 10000;
    if (r > 5000 || (r == 5000 && (q % 2) == 1))
        ++q;
    return int(std::min<qint64>(q, 1000));
}

TFrm022KVerzija::TFrm022KVerzija(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Frm022KVerzija"));
    addHelpKey(this);
    setWindowTitle(QStringLiteral("Verzioniranje"));

    memoTekst = new QPlainTextEdit(this);
    memoTekst->setObjectName(QStringLiteral("memoTekst"));
    memoTekst->setReadOnly(true);
    memoTekst->setPlainText(QStringLiteral("Na portalu Osmira vam je na voljo nova verzija programa Morvik2013!\n"
                                           "\n"
                                           "Obstoječa verzija: <old>\n"
                                           "Nova verzija: <new>"));

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The range ends at 1000, the same cap ProgressPosition applies.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    BtnOK = new QPushButton(QStringLiteral("Shrani namestitveni paket"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnZapri = new QPushButton(QStringLiteral("Zapri"), this);
    BtnZapri->setObjectName(QStringLiteral("BtnZapri"));
    BtnZapri->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, [this] { guarded(this, [this] { BtnOKClick(); }); });
    // Zapri calls done directly rather than reject; during a download BtnOKClick has disabled it,
    // so it cannot end the dialog then.
    connect(BtnZapri, &QPushButton::clicked, this, [this] { done(int(Button::Abort)); });

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    IdHTTP1.accept = VersionHttpAccept;
    IdHTTP1.userAgent = VersionHttpUserAgent;
    // The callback goes to IdHTTP1Work, which both lets events through and moves the bar.
    IdHTTP1.onProgress = [this](qint64 received) { IdHTTP1Work(received); };

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnZapri);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memoTekst, 1);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    setFixedSize(440, 260);
}

void TFrm022KVerzija::NastaviVerziji(const QString &oldVersion, const QString &newVersion)
{
    QString text = memoTekst->toPlainText();
    // Once replaced, the placeholders are gone from the text, so a second call leaves the memo
    // unchanged.
    text.replace(QStringLiteral("<old>"), oldVersion, Qt::CaseInsensitive);
    text.replace(QStringLiteral("<new>"), newVersion, Qt::CaseInsensitive);
    memoTekst->setPlainText(text);
}

void TFrm022KVerzija::IdHTTP1Work(qint64 received)
{
    // Letting events through means clicks and Escape reach the dialog mid-download; this is why
    // BtnOKClick and reject both check m_downloading.
    QApplication::processEvents();
    ProgressBar->setValue(ProgressPosition(received));
}

void TFrm022KVerzija::reject()
{
    // Escape or the title bar's close would otherwise end the dialog while BtnOKClick is still
    // waiting on the download.
    if (m_downloading)
        return;
    QDialog::reject();
}

void TFrm022KVerzija::BtnOKClick()
{
    // The progress handler lets clicks through: a second download must not start meanwhile.
    if (m_downloading)
        return;
    m_downloading = true;
    BtnOK->setEnabled(false);
    BtnZapri->setEnabled(false);
    // Restore's destructor clears the flag and re-enables both buttons on every way out of the
    // block: the early return, an exception or the normal end. Its own block makes this happen
    // before done.
    struct Restore {
        TFrm022KVerzija *d;
        ~Restore()
        {
            d->m_downloading = false;
            d->BtnOK->setEnabled(true);
            d->BtnZapri->setEnabled(true);
        }
    };
    {
        Restore restore{this};
        Registry &reg = Registry::instance();
        // Without the key the function returns before done, so the dialog stays open. Without the
        // installerURL value it skips the download yet still closes with Ok.
        if (!reg.keyExists(DirektorijiKey))
            return;
        if (reg.valueExists(DirektorijiKey, QStringLiteral("installerURL"))) {
            try {
                // A missing value reads as empty, and the address is trimmed before the request.
                const QString url = reg.readString(DirektorijiKey, QStringLiteral("installerURL")).value_or(QString());
                const QByteArray package = IdHTTP1.get(QUrl(url.trimmed()));
                // The package is only ever saved; the user installs it.
                const QString file = DialogService::current().saveFileName(this, QString(), QStringLiteral("Setup_Morvik2013.zip"),
                                                                         QStringLiteral("Paket (*.zip)"));
                // An empty name means the save box was cancelled, and the package is dropped
                // without a message; only a failed write raises an error.
                if (!file.isEmpty() && !writeFileWhole(file, package))
                    throw Error(QStringLiteral("Paketa ni mogoče shraniti."));
            } catch (const std::exception &) {
                // After a caught failure and its single message, the dialog still goes on to close
                // with Ok.
                showMessage(MessageKind::Error,
                            QStringLiteral("Pri prenosu datoteke je prišlo do težav!\n\rVerzijo si lahko namestite iz uradne strani ULMO."));
            }
        }
    }
    // Reached alike after a saved package, a cancelled save or a caught failure.
    done(int(Button::Ok));
}

} // namespace kqz
