#pragma once
// The standard message and confirmation boxes. Each puts the screen cursor back as it was.

#include "dialogs.h"

namespace kqz {

Button ConfirmCancelEntry();
Button ConfirmRecordDelete();
void ShowError(const QString &text);
void ShowFieldEmpty(const QString &label);
void ShowBadFieldValue();

} // namespace kqz
