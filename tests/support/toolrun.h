#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A command-line program of the project (menu2asm and the tests' helpers), run to its end.
struct ToolRun
{
    int exitCode = -1;
    QByteArray standardOutput;
    QString standardError; // in the local encoding, as the program wrote it

    QString outputText() const { return QString::fromLocal8Bit(standardOutput); }
};

// Runs program in workingDirectory (the current one when empty) and waits for it; a program
// that does not end, or ends by a signal, ends the test run, since no row can judge it.
ToolRun runTool(const QString &program, const QStringList &arguments, const QString &workingDirectory = QString());

// Runs a system program (mount, umount) with its output discarded and its errors shown;
// whether it ended by itself with exit code 0 within 30 seconds.
bool runQuietly(const QString &program, const QStringList &arguments);
