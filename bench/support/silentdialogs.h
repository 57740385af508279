#pragma once
// A dialog service for the benchmarks: nothing may wait for a user, every box answers OK and
// every window is cancelled.

#include "dialogs.h"

namespace kqz::bench {

class SilentDialogs : public DialogService {
public:
    Button ask(const Message &) override { return Button::Ok; }
    int exec(QDialog *) override { return 2; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace kqz::bench
