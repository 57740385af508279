#pragma once
// Readers of the program's own that give way to its writes (the check of the whole file).

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace kqz {

// While it is registered, a statement of any other connection of this process on the same file
// that finds the file locked interrupts the reader at once and goes on, so that the write never
// waits for it. The reader's statement then ends early (interrupted, or with a result cut
// short): gaveWay() says that what it read does not count. Register it after the connection
// opened and drop it before the connection closes.
class GivingWayReader {
public:
    explicit GivingWayReader(const QSqlDatabase &reader);
    ~GivingWayReader();
    GivingWayReader(const GivingWayReader &) = delete;
    GivingWayReader &operator=(const GivingWayReader &) = delete;
    bool gaveWay() const;

    struct Entry;

private:
    std::unique_ptr<Entry> m_entry;
};

// What the user reads when the database file is locked although the program's own reader gave
// way and no other program of this computer is seen to hold the lock (a program on another
// computer that shares the file, or one the system does not show).
QString unexplainedLockText(const QString &databaseFile);

} // namespace kqz
