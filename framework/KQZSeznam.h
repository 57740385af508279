#pragma once
// The list printing of a list window: it makes the column report when it first prints or
// previews, keeps it, and hands it the issuer, the title, the subtitle lines and the data.

#include <QObject>
#include <QStringList>
#include <memory>

namespace kqz {

class DataSet;
class TRPT000SXXX;

class TKQZSeznam : public QObject {
    Q_OBJECT
public:
    explicit TKQZSeznam(QObject *owner = nullptr);
    ~TKQZSeznam() override;

    QString Lokacija;
    QString Naslov;
    // Writing keeps a copy of the lines given.
    const QStringList &PodNaslov() const { return m_podNaslov; }
    void SetPodNaslov(const QStringList &lines) { m_podNaslov = lines; }
    DataSet *DSData = nullptr;
    // The fields in the order the list shows them (empty: the dataset's visible fields).
    QStringList Stolpci;

    void PreviewList();
    void PrintList();
    // The report, once made.
    TRPT000SXXX *Report() const { return m_report.get(); }

private:
    TRPT000SXXX &prepare();

    QStringList m_podNaslov;
    std::unique_ptr<TRPT000SXXX> m_report;
};

// Fills the list windows' printing hook: their print commands print or preview through the
// list printing each window keeps.
void InstallKQZSeznam();

} // namespace kqz
