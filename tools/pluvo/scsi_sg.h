#pragma once
// Linux: SCSI commands through the generic SCSI driver's SG_IO request. Every device the
// driver lists (/sys/class/scsi_generic/sgN) has its address host:channel:target:lun; adapter
// k of ScsiHost is the k-th host number in ascending order.

#include "scsi.h"

#include <QString>
#include <optional>
#include <vector>

struct sg_io_hdr;

namespace kqz {

// One generic SCSI device: takes an SG_IO request as ioctl(fd, SG_IO, &hdr) does (0 or -1).
class SgDevice {
public:
    virtual ~SgDevice() = default;
    virtual int sgIo(sg_io_hdr &hdr) = 0;
};

struct SgAddress {
    int host = 0;
    int channel = 0;
    int target = 0;
    int lun = 0;
};

class SgIoHost final : public ScsiHost {
public:
    struct Node {
        SgAddress address;
        // Opens the device when it is first used; null when it cannot be opened.
        std::function<std::unique_ptr<SgDevice>()> open;
    };
    explicit SgIoHost(std::vector<Node> nodes);
    ~SgIoHost() override;

    int adapterCount() const override;
    bool execute(int adapter, int target, int lun, ScsiCommand &command) override;

private:
    std::vector<Node> m_nodes;
    std::vector<std::unique_ptr<SgDevice>> m_open;
    std::vector<int> m_hosts;
};

// The devices the kernel's generic SCSI driver lists; nothing when the driver is not there.
std::optional<std::vector<SgIoHost::Node>> systemSgNodes();

} // namespace kqz
