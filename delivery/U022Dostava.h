#pragma once
// The delivery writers by their files, created once at start-up.

#include <QString>

class QObject;

namespace kqz {

class TDM022Pisec;

// Creates every delivery writer (data modules) owned by `owner`.
void UstvariPisce(QObject *owner);
// The writer of a delivery file ("VIR.DAT"); nullptr while the file has none.
TDM022Pisec *Pisec(const QString &file);

} // namespace kqz
