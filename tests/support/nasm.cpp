/*
 * Has NASM assemble a source by way of two files in a temporary folder of its own, so that no call
 * meets another's output and the files go when the result is returned.
 */
#include "nasm.h"

#include "testfiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace Nasm {

QString program()
{
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("nasm"));
    return path;
}

Result assemble(const QByteArray &source)
{
    Result result;
    QTemporaryDir directory;
    const QString sourceFile = directory.filePath(QStringLiteral("menu.asm"));
    const QString binaryFile = directory.filePath(QStringLiteral("menu.bin"));
    TestFiles::writeBytes(sourceFile, source);
    QProcess process;
    process.start(program(),
                  {QStringLiteral("-f"), QStringLiteral("bin"), QStringLiteral("-o"), binaryFile, sourceFile});
    // False as well when nasm could not be started, as with an empty program(), so a missing NASM
    // ends in this message too, with ok still false.
    if (!process.waitForFinished(60000)) {
        result.messages = QStringLiteral("nasm did not finish");
        return result;
    }
    result.messages = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (result.ok)
        result.binary = TestFiles::readBytes(binaryFile);
    return result;
}

} // namespace Nasm
