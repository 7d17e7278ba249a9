#include "export/asmexport.h"
#include "menufile/menufile.h"
#include "model/menutree.h"
#include "textfile/textfilewriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

// Exit codes that build scripts can tell apart.
constexpr int exitRefused = 1;
constexpr int exitWrongUsage = 2;

void printError(const QString &message)
{
    std::fprintf(stderr, "menu2asm: %s\n", message.toLocal8Bit().constData());
}

int wrongUsage(const QString &reason)
{
    printError(reason + QStringLiteral(" Aufruf: menu2asm MENUFILE [-o ASMFILE]"));
    return exitWrongUsage;
}

// The same bytes as the editor's "export" writes for the tree of the menu file.
Outcome convert(const QString &menuFile, const QString &asmFile)
{
    MenuTree tree;
    QString lastKey;
    if (Outcome read = readMenuFile(menuFile, tree, lastKey); !read)
        return read;
    QByteArray asmBytes;
    if (Outcome encoded = encodeAsmFile(tree, asmBytes); !encoded)
        return encoded;
    return writeFileAtomically(asmFile, asmBytes);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("menu2asm"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MENU2ASM_VERSION));

    // Qt's own texts of the help and of the parser's errors, in German where installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Schreibt die Assemblertabellen des Menüs einer Menüdatei, wie der Menüeditor mit "
                       "„export“. Ohne -o steht die Assemblerdatei neben der Menüdatei, mit „.asm“ statt "
                       "der Endung."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Schreibt die Assemblerdatei nach ASMFILE."),
                                          QStringLiteral("ASMFILE"));
    parser.addOption(outputOption);
    parser.addPositionalArgument(QStringLiteral("MENUFILE"), QStringLiteral("Die Menüdatei, etwa Menü.txt."));

    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return wrongUsage(parser.errorText());
        const QString dashes = unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        return wrongUsage(QStringLiteral("Unbekannte Option „%1%2“.").arg(dashes, unknown.first()));
    }
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();

    const QStringList menuFiles = parser.positionalArguments();
    if (menuFiles.isEmpty())
        return wrongUsage(QStringLiteral("Die Menüdatei fehlt."));
    if (menuFiles.size() > 1)
        return wrongUsage(QStringLiteral("Nur eine Menüdatei ist möglich, nicht %1.").arg(menuFiles.size()));
    if (parser.isSet(outputOption) && parser.value(outputOption).isEmpty())
        return wrongUsage(QStringLiteral("Der Option „-o“ fehlt der Name der Assemblerdatei."));

    const QString menuFile = menuFiles.first();
    const QString asmFile = parser.isSet(outputOption) ? parser.value(outputOption) : asmFileName(menuFile);
    if (Outcome converted = convert(menuFile, asmFile); !converted) {
        printError(converted.message());
        return exitRefused;
    }
    return 0;
}
