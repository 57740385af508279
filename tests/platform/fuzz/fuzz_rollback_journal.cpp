// Feeds arbitrary bytes to the reader of a rollback journal found beside a database, at the
// page size the first byte picks, as Tavra reads one before it lets the engine play it in.

#include "rollbackjournal.h"

#include <QByteArray>

using namespace kqz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int pageSize = 512 << (data[0] % 8);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const RollbackJournal j = RollbackJournal::read(bytes, pageSize);
    // Every header and record it names lies inside the bytes.
    for (const qint64 at : j.headers)
        if (at < 0 || at + 28 > bytes.size())
            __builtin_trap();
    if (qint64(j.pages.size()) * (pageSize + 8) > bytes.size())
        __builtin_trap();
    return 0;
}
