/*
 * Starts a program whose standard channels and input are shared with the calling process, blocks
 * until it ends and answers its exit code.
 */
#include "UProcess.h"

#include "errors.h"

#include <QProcess>

namespace kqz {

int WinExecAndWait32(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments, QIODevice::NotOpen);
    if (!process.waitForStarted(-1))
        throw Error(QStringLiteral("Failed to execute program.  Error Code %1").arg(int(process.error())));
    process.waitForFinished(-1);
    // A crashed program answers -1, whatever code it left.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace kqz
