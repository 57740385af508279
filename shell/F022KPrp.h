#pragma once
// The carry-over of last year's data: when this year's persons register is empty and last
// year's installation holds persons, the dialog offers to copy its payers and taxpayers (and,
// as a hidden option, its VIR.DAT income rows) into this year's database. Every person is
// checked; what is refused or copied with doubts goes to the error list and to the log
// "PrepisMorvik2013.log".
//
// Last year's database is opened read-only as the connection "StaraBaza" and is never written.
// The persons and the income rows the user chose are one transaction of this year's database,
// and the report and the log follow it: a copy that cannot be finished (last year's file
// damaged or cut short, this year's database failing, the program stopped) leaves this year's
// database as it was, so the offer comes back at the next start. Carried in parts, a stop
// between them would leave the persons without their rows for good: the offer comes only while
// the register is empty.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace kqz {

// Last year's installation: the key and value that name its data directory.
extern const QString StaraVerzijaKey;   // "\Software\KQZ\Morvik2012\Direktoriji"
extern const QString StaraBazaIme;      // "StaraBaza"
extern const QString PrepisLogFileName; // "PrepisMorvik2013.log"

class TFrm022KPrp : public QDialog {
    Q_OBJECT
public:
    // Counts the rows of this year's persons register (see NovihOseb).
    explicit TFrm022KPrp(QWidget *owner = nullptr);
    ~TFrm022KPrp() override;

    QPlainTextEdit *Memo1 = nullptr;
    QLabel *Label1 = nullptr;
    QCheckBox *CBPosebe = nullptr;
    QCheckBox *CBViri = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnZapri = nullptr;

    // Last year's data directory (DBStara's directory).
    QString DBStara;
    // Set by OdpriStaroBazo when last year's persons table cannot be used.
    bool StaraBazaNeuporabna = false;

    // Rows of this year's persons register; -1 when it cannot be read.
    qint64 NovihOseb() const { return m_newPersons; }
    // Rows of last year's persons table, counted by OdpriStaroBazo.
    qint64 StarihOseb() const { return m_oldPersons; }

    QString StatusPanel(int index) const;

    // Opens last year's database and counts its persons; sets StaraBazaNeuporabna on failure.
    void OdpriStaroBazo();
    // Closes last year's database (any way the dialog closes).
    void ZapriStaroBazo();

    // "Prepiši označene podatke".
    void BtnOKClick();
    // The two copies; each appends its lines to the log. Raise Error when the copy cannot be
    // done at all (nothing of that part is kept then). The persons' copy leaves its report in
    // the error list, to be shown once the copy is kept (PrikaziPorocilo).
    void PrepisiPosebe(QStringList &log);
    void PrepisiVire(QStringList &log);

    // Whether this year's tax offices hold the key (the value as last year's row stored it).
    bool ObstajaIzpostava(const QVariant &key) const;
    // This year's income kind key for last year's; none when the kind has no successor.
    static std::optional<int> PretvoriVrstoDohodka(const QVariant &oldKind);

    // Where the log went at the last copy; empty when none was written.
    QString LogFile() const { return m_logFile; }

public slots:
    void done(int result) override;

private:
    // Shows the persons' report that the error list holds, then empties the list.
    void PrikaziPorocilo();
    void setStatusPanel(int index, const QString &text);
    void startProgress(qint64 maximum);
    void stepProgress();
    QString writeLog(const QStringList &log);

    QList<QLabel *> m_panels;
    qint64 m_newPersons = -1;
    qint64 m_oldPersons = 0;
    qint64 m_progress = 0;
    QString m_logFile;
};

// The main window's offer, made once when it is first activated: shows the dialog when this
// year's persons register is empty, last year's key names a directory and last year's persons
// table holds at least one row. Anything missing or unreadable: no offer and no message.
void PrenesiStarePodatke(QWidget *owner);

} // namespace kqz
