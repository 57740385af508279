#pragma once
// A display for a benchmark's windows, so that they do the display work a user's windows do: the
// display that DISPLAY names, or an Xvfb of the benchmark's own when there is none. The
// offscreen platform is no display: its windows are exposed without being drawn anywhere.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kqz::bench {

class WindowDisplay {
public:
    WindowDisplay() = default;
    WindowDisplay(const WindowDisplay &) = delete;
    WindowDisplay &operator=(const WindowDisplay &) = delete;
    ~WindowDisplay()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            if (!m_xvfb.waitForFinished(5000)) {
                m_xvfb.kill();
                m_xvfb.waitForFinished();
            }
        }
    }

    // The display named by DISPLAY, or else a new Xvfb's (a screen of the size a user's is);
    // false with the reason when there is neither.
    bool open(QString *error)
    {
        m_name = qEnvironmentVariable("DISPLAY");
        if (!m_name.isEmpty())
            return true;
        // Xvfb picks a free display itself and writes its number to the descriptor named
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        m_xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start();
        if (!m_xvfb.waitForStarted(10000)) {
            *error = QStringLiteral("Xvfb could not be started: ") + m_xvfb.errorString();
            return false;
        }
        QByteArray out;
        while (!out.contains('\n') && m_xvfb.waitForReadyRead(20000))
            out += m_xvfb.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("Xvfb named no display");
            return false;
        }
        m_name = QLatin1Char(':') + QString::number(number);
        m_own = true;
        return true;
    }

    QString name() const { return m_name; }
    bool own() const { return m_own; }

    // A child's windows go to this display.
    void applyTo(QProcessEnvironment &env) const
    {
        env.insert(QStringLiteral("DISPLAY"), m_name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

private:
    QProcess m_xvfb;
    QString m_name;
    bool m_own = false;
};

} // namespace kqz::bench
