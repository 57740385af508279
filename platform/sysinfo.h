#pragma once
// What the operating system tells about the machine.

#include <QtGlobal>

namespace kqz {

// The total physical memory in bytes; 0 when the system does not say.
quint64 physicalMemoryBytes();

} // namespace kqz
