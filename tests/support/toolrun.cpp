/*
 * Runs a command-line program to its end, either keeping its output for a test to compare or only
 * asking whether it succeeded.
 */
#include "toolrun.h"

#include <QFileInfo>
#include <QProcess>

ToolRun runTool(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("%s did not finish normally", qPrintable(QFileInfo(program).fileName()));
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromLocal8Bit(process.readAllStandardError())};
}

bool runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // A program that never started gives false here too. One still running after the 30 seconds is
    // killed when process is destroyed, so it does not outlive the call.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
