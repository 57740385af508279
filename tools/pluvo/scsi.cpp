/*
 * Sends SCSI commands through a host supplied by a factory or, on Linux, through the kernel's
 * generic SCSI devices. openScsiHost asks the factory first; only when none is set does it list
 * /sys/class/scsi_generic and build an SgIoHost from the nodes found. SgIoHost maps each adapter
 * index to a distinct host number, opens a node's device on its first command and keeps it in
 * m_open at the node's own index. Each command then goes to that device as one SG_IO header.
 * Elsewhere only the factory can give a host.
 */
#include "scsi.h"

#ifdef __linux__
#include "scsi_sg.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <scsi/sg.h>
#include <set>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace kqz {

namespace {
// A function-local static is built on first use, so the factory exists whenever setScsiHostFactory
// or openScsiHost is first called.
std::function<std::unique_ptr<ScsiHost>()> &hostFactory()
{
    static std::function<std::unique_ptr<ScsiHost>()> factory;
    return factory;
}
} // namespace

void setScsiHostFactory(std::function<std::unique_ptr<ScsiHost>()> factory) { hostFactory() = std::move(factory); }

#ifdef __linux__

namespace {

class SystemSgDevice final : public SgDevice {
public:
    explicit SystemSgDevice(int fd) : m_fd(fd) {}
    // The device owns its descriptor: it is closed when the SgIoHost that holds the device is
    // destroyed.
    ~SystemSgDevice() override { ::close(m_fd); }
    int sgIo(sg_io_hdr &hdr) override
    {
        int rc;
        // A request cut off by a signal is sent again; any other failure returns -1 to execute.
        do
            rc = ::ioctl(m_fd, SG_IO, &hdr);
        while (rc < 0 && errno == EINTR);
        return rc;
    }

private:
    int m_fd;
};

} // namespace

// m_open gets one empty slot per node, so index i of m_nodes and of m_open names the same device.
// The set sorts and drops duplicates: nodes on hosts 3, 0, 3 give m_hosts {0, 3}, so adapter 1
// means host 3.
SgIoHost::SgIoHost(std::vector<Node> nodes) : m_nodes(std::move(nodes)), m_open(m_nodes.size())
{
    std::set<int> hosts;
    for (const Node &n : m_nodes)
        hosts.insert(n.address.host);
    m_hosts.assign(hosts.begin(), hosts.end());
}

SgIoHost::~SgIoHost() = default;

int SgIoHost::adapterCount() const { return int(m_hosts.size()); }

bool SgIoHost::execute(int adapter, int target, int lun, ScsiCommand &command)
{
    // An adapter index outside m_hosts and a CDB that is empty or longer than 16 bytes are refused
    // before any device is opened.
    if (adapter < 0 || adapter >= int(m_hosts.size()) || command.cdb.isEmpty() || command.cdb.size() > 16)
        return false;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const SgAddress &a = m_nodes[i].address;
        // Only channel 0 is searched: a device on another channel is never matched.
        if (a.host != m_hosts[size_t(adapter)] || a.channel != 0 || a.target != target || a.lun != lun)
            continue;
        // A node whose open failed keeps its empty slot and is tried again on its next command.
        if (!m_open[i] && m_nodes[i].open)
            m_open[i] = m_nodes[i].open();
        if (!m_open[i])
            return false;
        sg_io_hdr hdr{};
        hdr.interface_id = 'S';
        hdr.dxfer_direction = command.direction == ScsiDirection::In ? SG_DXFER_FROM_DEV
            : command.direction == ScsiDirection::Out                ? SG_DXFER_TO_DEV
                                                                      : SG_DXFER_NONE;
        hdr.cmd_len = static_cast<unsigned char>(command.cdb.size());
        hdr.cmdp = reinterpret_cast<unsigned char *>(command.cdb.data());
        // Without a data phase the caller's buffer and length are not passed: null and 0 go
        // instead.
        hdr.dxferp = command.direction == ScsiDirection::None ? nullptr : command.data;
        hdr.dxfer_len = command.direction == ScsiDirection::None ? 0 : unsigned(command.length);
        // Cleared first, so sense bytes the device does not write this time read as zero instead
        // of what the last command left.
        command.sense.fill(0);
        hdr.sbp = command.sense.data();
        hdr.mx_sb_len = static_cast<unsigned char>(command.sense.size());
        hdr.timeout = unsigned(command.timeoutMs);
        if (m_open[i]->sgIo(hdr) < 0)
            return false;
        // Lost on the way: the adapter or the driver failed, not the target. The low three
        // bits of driver_status are the driver's error; 0x08 only says that sense data came.
        if (hdr.host_status != 0 || (hdr.driver_status & 0x07) != 0)
            return false;
        command.status = hdr.status;
        // The count the driver reports is capped at the 14 bytes of the sense array.
        command.senseLength = std::min<int>(hdr.sb_len_wr, int(command.sense.size()));
        return true;
    }
    // No node has this adapter, target and lun.
    return false;
}

std::optional<std::vector<SgIoHost::Node>> systemSgNodes()
{
    const QDir cls(QStringLiteral("/sys/class/scsi_generic"));
    if (!cls.exists())
        return std::nullopt;
    std::vector<SgIoHost::Node> nodes;
    for (const QString &name : cls.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        // The device link ends in host:channel:target:lun.
        const QStringList parts = QFileInfo(cls.filePath(name + QStringLiteral("/device"))).canonicalFilePath().section(QLatin1Char('/'), -1).split(QLatin1Char(':'));
        if (parts.size() != 4)
            continue;
        SgIoHost::Node n;
        n.address = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
        const QByteArray path = "/dev/" + name.toLatin1();
        // The path is captured by value, so the node can open its /dev entry after this function
        // has returned.
        n.open = [path]() -> std::unique_ptr<SgDevice> {
            const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                return nullptr;
            return std::make_unique<SystemSgDevice>(fd);
        };
        nodes.push_back(std::move(n));
    }
    return nodes;
}

std::unique_ptr<ScsiHost> openScsiHost()
{
    // A factory that is set is used even where the system's driver exists.
    if (hostFactory())
        return hostFactory()();
    auto nodes = systemSgNodes();
    if (!nodes)
        return nullptr;
    return std::make_unique<SgIoHost>(std::move(*nodes));
}

#else

std::unique_ptr<ScsiHost> openScsiHost()
{
    if (hostFactory())
        return hostFactory()();
    return nullptr;
}

#endif

} // namespace kqz
