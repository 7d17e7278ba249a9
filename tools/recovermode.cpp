#include "modes.h"
#include "toolsupport.h"

#include "asmtablesreader.h"
#include "tablerecovery.h"
#include "samefile.h"

#include <QDir>

int runRecover(const QString &asmFile, const QString &menuFile, DisplayCharset charset)
{
    const auto refused = [&](const QString &message) {
        printError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(asmFile), message));
        return exitRefused;
    };
    if (isSameFile(asmFile, menuFile))
        return refused(QStringLiteral("Die neue Menüdatei wäre die Assemblerdatei selbst; sie bleibt, wie sie ist."));
    QByteArray bytes;
    if (Outcome read = readInputFile(asmFile, bytes); !read) {
        printError(read.message());
        return exitRefused;
    }
    if (!looksLikeAsmFile(bytes))
        return refused(QStringLiteral("Das ist keine Assemblerdatei; sie beginnt weder mit „;“ noch mit "
                                      "„MenueEntrys:“."));
    DeviceTables tables;
    if (Outcome read = readDeviceTables(bytes, tables); !read)
        return refused(read.message());
    tables.charset = charset;
    QByteArray recovered;
    QStringList notes;
    if (Outcome rebuilt = recoverMenuFile(tables, recovered, notes); !rebuilt)
        return refused(rebuilt.message());
    if (Outcome written = writeOutput(menuFile, recovered); !written) {
        printError(written.message());
        return exitRefused;
    }
    for (const QString &note : notes)
        printError(note);
    return 0;
}
