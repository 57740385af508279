#pragma once
// The current user and firm: this program has none, so every answer is empty.

#include <QString>

namespace kqz {

inline QString CurrentFirmName() { return QString(); }
inline QString CurrentUserName() { return QString(); }
inline int CurrentUserId() { return 0; }
inline QString CurrentUserPassword() { return QString(); }

} // namespace kqz
