#include "U022Vrste.h"

#include "errors.h"

namespace kqz {

const QList<KindFile> &KindFiles()
{
    static const QList<KindFile> files = {
        {"VIR.DAT", 0},      {"VIRPOVP.DAT", 1},   {"VIROPR.DAT", 2},   {"VIR5200.DAT", 3},   {"VIRPN2.DAT", 4},
        {"VIRAPS.DAT", 6},   {"VIRVDC.DAT", 7},    {"VIROBR.DAT", 8},   {"VIRODIV.DAT", 9},   {"VIR5900.DAT", 10},
        {"VIRINVA.DAT", 11}, {"VIRIFI.DAT", 13},   {"VIRPON.DAT", 14},  {"VIR6600.DAT", 15},  {"VIROPRKM.DAT", 16},
        {"VIRSUB.DAT", 17},  {"VIRSKUPKM.DAT", 18},
    };
    return files;
}

int KindCode(const QString &file)
{
    for (const KindFile &k : KindFiles())
        if (file == QLatin1String(k.file))
            return k.code;
    return -1;
}

namespace {
template <typename Row>
const Row *findRow(const QHash<QString, Row> &rows, const QString &key)
{
    const auto it = rows.constFind(key);
    return it == rows.constEnd() ? nullptr : &*it;
}
} // namespace

KindTable &KindTable::instance()
{
    static KindTable table;
    return table;
}

void KindTable::addKind(KindRow row)
{
    row.code = KindCode(row.file);
    if (row.code < 0)
        throw Error(QStringLiteral("Not a delivery file: %1").arg(row.file));
    if (!row.list || !row.entry || !row.criterion || !row.query || !row.writer || !row.PocistiKriterij || !row.SetPrikaziZavezanca)
        throw Error(QStringLiteral("The kind %1 lacks its windows, query or criterion operations").arg(row.file));
    m_kinds.insert(row.file, std::move(row));
}

const KindRow *KindTable::kind(const QString &file) const { return findRow(m_kinds, file); }

void KindTable::addRegister(RegisterRow row)
{
    if (!row.list || !row.entry)
        throw Error(QStringLiteral("The register %1 lacks its windows").arg(row.name));
    m_registers.insert(row.name, std::move(row));
}

const RegisterRow *KindTable::registerRow(const QString &name) const { return findRow(m_registers, name); }

void KindTable::addReport(ReportRow row)
{
    if (!row.query || !row.preview)
        throw Error(QStringLiteral("The report %1 lacks its query or preview").arg(row.name));
    m_reports.insert(row.name, std::move(row));
}

const ReportRow *KindTable::report(const QString &name) const { return findRow(m_reports, name); }

void KindTable::clear()
{
    m_kinds.clear();
    m_registers.clear();
    m_reports.clear();
    delivery = DeliveryWindows();
    importWindow = nullptr;
    withdrawal = nullptr;
}

} // namespace kqz
