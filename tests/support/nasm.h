#pragma once

#include <QByteArray>
#include <QString>

// NASM, which the tests run to see what an assembler makes of the exported tables.
namespace Nasm {

// The path of nasm, or empty when it is not installed.
QString program();

struct Result
{
    bool ok = false;   // exit code 0
    QString messages;  // what NASM said on stderr: errors and warnings
    QByteArray binary; // the flat binary of -f bin
};

// Assembles source (bytes of a source file) with -f bin.
Result assemble(const QByteArray &source);

} // namespace Nasm
