#pragma once
// Permissions to insert, save and delete: all granted.

class QWidget;

namespace kqz {

inline bool MayInsert(QWidget *) { return true; }
inline bool MaySave() { return true; }
inline bool MayDelete(QWidget *) { return true; }

} // namespace kqz
