#pragma once
// The environment of a benchmark's child process: the program's registry file, settings and
// data directory all under one directory of the benchmark's own.

#include <QProcessEnvironment>
#include <QString>

namespace kqz::bench {

inline QProcessEnvironment environmentOf(const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KQZ_REGISTRY"), dir + QStringLiteral("/registry.ini"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), dir);
    return env;
}

} // namespace kqz::bench
