#pragma once
// Tavra's repair dialog: the registered data areas, each repaired table by table with the
// database engine's repair, a result line per table and the engine's findings, written into
// two report files at the end of a run.

#include "tablerepair.h"

#include <QDialog>
#include <QHash>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kqz {

class DataDirectoryLock;

// The tables of Morvik2013's database, as a repair rebuilds them.
QList<TableRepair::KnownTable> knownTables();

class TFRM015TVRA : public QDialog {
    Q_OBJECT
public:
    explicit TFRM015TVRA(QWidget *parent = nullptr);
    ~TFRM015TVRA() override;

    int ShowRepair();
    // Removes what rebuilds cut off by a kill left in the registered areas.
    void RemoveUnfinishedRebuilds();
    void BBIzvediClick();
    void BBPrekliciClick();

    // Pluvo's executable: beside Tavra's own.
    QString PluvoPath;
    // Where OBNOVAR.TXT and OBNOVAP.TXT are written: beside the executable, or the shared
    // directory when that cannot be written.
    QString ReportDirectory;
    // "_" + the program's first command-line parameter, or empty: the suffix of its registry key.
    QString Pripona;

    QLabel *Label1 = nullptr;
    QLabel *LIzbira = nullptr;
    QListWidget *CLBIzbira = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TS1 = nullptr;
    QWidget *TS2 = nullptr;
    QListWidget *LBRezultati = nullptr;
    QListWidget *LBPodrobnosti = nullptr;
    QGroupBox *GBStatus = nullptr;
    QProgressBar *PBNapredovanje = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *LTabela = nullptr;
    QLabel *LStatus = nullptr;
    QLabel *LPrekini = nullptr;
    QPushButton *BBIzvedi = nullptr;
    QPushButton *BBPreklici = nullptr;

signals:
    void finishedRun();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void T1RepairProgress(qint64 record, int percent);
    void T1RepairLog(const QString &message);
    void repairArea(const QString &directory);
    void repairTable(TableRepair &t1, const QString &directory, const QString &table);
    bool writeReport(const QString &fileName, const QListWidget *list) const;
    void addResult(const QString &line);
    void logError(const std::exception &e);
    QString successLine(const TableRepair::Loss &loss) const;
    void noteLoss(const TableRepair &t1, const TableRepair::Loss &loss);
    static TableRepair::Loss lossOfTables(const TableRepair &t1, const QStringList &tables);
    // Keeps the names of the tables of which nothing tells whether every row was kept.
    void noteUnverified(const TableRepair &t1, const QStringList &tables);
    void writePendingOutcome(const TableRepair &t1, const QString &directory);
    void reportCutOffRun(const QString &directory);
    QString endMessage() const;
    QString endMessageOfRepair() const;

    bool m_prekini = false;
    bool m_ustavljeno = false;   // the cancel button stopped a reading of the pages: the run ends
    bool m_napaka = false;
    bool m_running = false;
    int m_tabela = 0;
    int m_vrstica = 0;
    qint64 m_izgubljeno = 0;     // rows lost in the run
    bool m_neznano = false;      // rows lost that cannot be counted
    bool m_nepreverjeno = false; // the schema was lost: nothing tells how many rows there were
    QStringList m_nepreverjeneTabele; // the tables of which that holds
    bool m_nicNiOstalo = false;  // a database of which nothing could be kept
    bool m_zavrnjeno = false;    // statements of a file's schema were not run
    QStringList m_okvarjene;     // where the damaged files were kept
    bool m_zamenjano = false;    // a rebuilt file was put in place, or a journal set aside
    QStringList m_tujiDnevniki;  // journals of other files set aside
    QStringList m_tujiZapisi;    // write-ahead logs of other databases set aside
    QStringList m_neuporabne;    // why a database could not be read at all
    QStringList m_nerazveljavljeni; // journals of unfinished writes that could not be undone
    qint64 m_okrnjeno = 0;       // rows kept without part of their values
    QHash<QString, QByteArray> m_earlierOutcome; // by area: what a run cut off after its rebuild left untold
};

extern TFRM015TVRA *FRM015TVRA;

} // namespace kqz
