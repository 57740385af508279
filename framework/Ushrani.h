#pragma once
// Remembers the screen cursor around a message box.

#include "errors.h"

namespace kqz {

class EShrani : public Error {
public:
    explicit EShrani(QString message) : Error(std::move(message), QStringLiteral("EShrani")) {}
};

// The screen cursor: the application's override cursor (-1 when none is set).
int ScreenCursor();
void SetScreenCursor(int shape);

class TShrani {
public:
    void SaveCursor();
    void RestoreCursor();

private:
    int m_cursor = -1;
    bool m_saved = false;
};

} // namespace kqz
