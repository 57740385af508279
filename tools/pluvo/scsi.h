#pragma once
// SCSI commands to the devices of the machine's host adapters: one command at a time, with its
// data phase and sense data. On Linux the generic SCSI driver carries them (SG_IO, scsi_sg.h).
// Tests put an emulated host in place of the system's.

#include <QByteArray>
#include <array>
#include <functional>
#include <memory>

namespace kqz {

enum class ScsiDirection { None, In, Out };

struct ScsiCommand {
    QByteArray cdb;
    ScsiDirection direction = ScsiDirection::None;
    char *data = nullptr;
    int length = 0;
    int timeoutMs = 60000;

    // The answer: the target's status byte and, with CHECK CONDITION, its sense data.
    int status = 0;
    std::array<quint8, 14> sense{};
    int senseLength = 0;
};

inline constexpr int kScsiGood = 0x00;
inline constexpr int kScsiCheckCondition = 0x02;

class ScsiHost {
public:
    virtual ~ScsiHost() = default;
    // Host adapters with at least one device.
    virtual int adapterCount() const = 0;
    // False when there is no device at that address or the command did not come back from it.
    virtual bool execute(int adapter, int target, int lun, ScsiCommand &command) = 0;
};

// The system's SCSI host; null when the system has no generic SCSI driver.
std::unique_ptr<ScsiHost> openScsiHost();
// Replaces the system's host for openScsiHost (tests); an empty function restores it.
void setScsiHostFactory(std::function<std::unique_ptr<ScsiHost>()> factory);

} // namespace kqz
