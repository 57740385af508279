#pragma once
// Pluvo's archive and restore dialog: one window in two modes. In archive mode the user checks
// the registered programs whose data directories go into a new archive named after the day's
// date; in restore mode an archive is written back to the places it came from. The engine runs
// on this thread; its events keep the window alive and let the cancel button stop it.

#include "UBackPro.h"

#include <QDate>
#include <QDialog>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kqz {

class DataDirectoryLock;

class TFRM015XArhiv : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Archive, Restore };

    explicit TFRM015XArhiv(QWidget *parent = nullptr);
    ~TFRM015XArhiv() override;

    int ShowArchive();
    int ShowRestore();

    void BBIzvediClick();
    void BBPrekliciClick();
    void BBPrebrskajClick();
    int IzvediArhiviraj(const QStringList &include, QString baseName);
    int IzvediRestavriraj(const QString &path);

    // "A" + month, day and the year's last two digits.
    static QString ArchiveName(const QDate &date);
    // The base name itself when no archive of that name lies at the location, else the base
    // name with its last two characters replaced by 02, 03, ... 99, 100, ...
    static QString FreeArchiveName(const QString &location, const QString &baseName, bool spanned);

    Mode mode() const { return m_mode; }
    bool cancelRequested() const { return m_prekini; }
    // The day the archive is named after; invalid: today.
    QDate Datum;
    // "_" + the program's first command-line parameter, or empty: the suffix of its registry
    // values and key.
    QString Pripona;

    QLabel *Label1 = nullptr;
    QLineEdit *ELokacija = nullptr;
    QPushButton *BBPrebrskaj = nullptr;
    QLabel *LIzbira = nullptr;
    QListWidget *CLBIzbira = nullptr;
    QGroupBox *GBStatus = nullptr;
    QProgressBar *PBNapredovanje = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *LDisketa = nullptr;
    QLabel *LStatus = nullptr;
    QLabel *LPrekini = nullptr;
    QPushButton *BBIzvedi = nullptr;
    QPushButton *BBPreklici = nullptr;
    std::unique_ptr<TUBackPro> UBackPro1;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void UBackPro1StartFileScan(const QString &dirName, TReaction &reaction);
    void UBackPro1ScanNextFile(const QString &fileName, TReaction &reaction);
    void UBackPro1EndFileScan(const QString &dirName, TReaction &reaction);
    void UBackPro1Warning(int typeOfWarning, const QString &atFile, TReaction &reaction);
    void UBackPro1NextDisk(int diskNo, TReaction &reaction);
    void UBackPro1Statistic(const TBackupStatistic &stat, bool &cancel);
    void scanEvent(const QString &status, TReaction &reaction);
    void setCancelCloses(bool closes);
    QString podatkiKey() const;

    Mode m_mode = Mode::Archive;
    bool m_prekini = false;
    bool m_cancelCloses = true;
    bool m_running = false;
    QString m_lokacija;
    QString m_imeArhiva;
    int m_disk = 1;
    std::vector<std::unique_ptr<DataDirectoryLock>> m_locks;
};

extern TFRM015XArhiv *FRM015XArhiv;

} // namespace kqz
