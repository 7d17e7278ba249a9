#include "asmexport.h"
#include "modes.h"
#include "toolsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <cstdio>

namespace {

// Returns the exit code so that a caller can report and leave in one statement. The usage text
// follows the reason on the same line, so the reason should be a whole sentence.
int wrongUsage(const QString &reason)
{
    printError(reason
               + QStringLiteral(" Aufruf: menu2asm MENÜDATEI [-o ASMDATEI], menu2asm --check DATEI [DATEI], "
                                "menu2asm --walk DATEI, menu2asm --recover ASMDATEI -o MENÜDATEI"));
    return exitWrongUsage;
}

// Output that did not reach standard output (a full disk, a full device) is a refusal, not
// a success: a build that reads the findings or screens would miss them unwarned.
int checkedOutput(int exitCode)
{
    if (standardOutputWritten())
        return exitCode;
    tellStandardOutputLost();
    return exitRefused;
}

// An allocation failure anywhere in a mode, on a huge or hostile input, is a refusal like any
// other instead of the end of the program.
template <typename Mode>
int exitCodeOrRefusal(Mode &&mode)
{
    int exitCode = exitRefused;
    const Outcome outcome = ::refusedWhenOutOfMemory([&] {
        exitCode = mode();
        return Outcome::success();
    });
    if (!outcome) {
        printError(outcome.message());
        return checkedOutput(exitRefused);
    }
    return checkedOutput(exitCode);
}

// As Qt's showHelp and showVersion print them, but with the output checked.
int printed(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return checkedOutput(0);
}

// Accepts widths from 1 to 999 and heights from 1 to 99 without sign or leading zero: "20x4" gives
// 20 and 4, while "020x4" and "100x100" are refused. On refusal size keeps its old value.
bool parseDisplay(const QString &text, DisplaySize &size)
{
    // At most three digits reach toInt(), so the conversions below cannot overflow and need no
    // check of their own.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^([1-9][0-9]{0,2})x([1-9][0-9]{0,1})$")).match(text);
    if (!match.hasMatch())
        return false;
    size = {match.captured(1).toInt(), match.captured(2).toInt()};
    return true;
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
                       "der Endung; -o - schreibt sie auf die Standardausgabe.\n"
                       "Mit --check, --walk und --recover liest menu2asm die Tabellen so, wie das Gerät sie "
                       "liest, aus einer Assemblerdatei oder aus dem, was der Export einer Menüdatei schreibt."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Schreibt die Assemblerdatei (bei --recover die "
                                                         "Menüdatei) nach ASMDATEI; „-“ ist die Standardausgabe."),
                                          QStringLiteral("ASMDATEI"));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Prüft die Tabellen, wie das Gerät sie durchläuft: eine Zeile je Befund, Exit-Code 1 bei "
                       "einem Fehler. Mit Menüdatei und Assemblerdatei auch, ob diese veraltet ist."));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("Mit --check: warnt vor Texten, die breiter als N Zeichen sind."),
        QStringLiteral("N"));
    const QCommandLineOption walkOption(QStringLiteral("walk"),
                                        QStringLiteral("Zeigt das Menü, wie das Gerät es anzeigt."));
    const QCommandLineOption displayOption(QStringLiteral("display"),
                                           QStringLiteral("Mit --walk: Größe der Anzeige, etwa 20x4 (Vorgabe) oder "
                                                          "16x2."),
                                           QStringLiteral("SPALTENxZEILEN"), QStringLiteral("20x4"));
    const QCommandLineOption keysOption(QStringLiteral("keys"),
                                        QStringLiteral("Mit --walk: drückt die Tasten (up, down, enter, back) der "
                                                       "Reihe nach und zeigt jede Anzeige."),
                                        QStringLiteral("TASTEN"));
    const QCommandLineOption recoverOption(QStringLiteral("recover"),
                                           QStringLiteral("Baut aus den Tabellen einer Assemblerdatei eine "
                                                          "Menüdatei (mit -o)."));
    const QCommandLineOption charsetOption(
        QStringLiteral("zeichensatz"),
        QStringLiteral("Der Zeichensatz der Anzeige: 1252 (Vorgabe, die Bytes der Menüdatei), a00 oder a02 (die "
                       "Zeichen-ROMs eines HD44780), für die jedes Zeichen als Code der Anzeige geschrieben, "
                       "geprüft, gezeigt und zurückgelesen wird."),
        QStringLiteral("ZEICHENSATZ"), QStringLiteral("1252"));
    parser.addOptions(
        {outputOption, checkOption, widthOption, walkOption, displayOption, keysOption, recoverOption, charsetOption});
    parser.addPositionalArgument(QStringLiteral("DATEI"), QStringLiteral("Die Menüdatei, etwa Menü.txt; bei "
                                                                         "--check, --walk und --recover auch "
                                                                         "eine Assemblerdatei."));

    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return wrongUsage(parser.errorText());
        const QString dashes = unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        return wrongUsage(QStringLiteral("Unbekannte Option „%1%2“.").arg(dashes, unknown.first()));
    }
    // The options Qt adds to every program mean nothing to menu2asm: --help-all is --help.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all")))
        return printed(parser.helpText());
    if (parser.isSet(versionOption))
        return printed(QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n');

    const int modes = int(parser.isSet(checkOption)) + int(parser.isSet(walkOption)) + int(parser.isSet(recoverOption));
    if (modes > 1)
        return wrongUsage(QStringLiteral("Nur eine von --check, --walk und --recover ist möglich."));
    if (parser.isSet(widthOption) && !parser.isSet(checkOption))
        return wrongUsage(QStringLiteral("--width gilt nur mit --check."));
    if ((parser.isSet(displayOption) || parser.isSet(keysOption)) && !parser.isSet(walkOption))
        return wrongUsage(QStringLiteral("--display und --keys gelten nur mit --walk."));
    if (parser.isSet(outputOption) && parser.value(outputOption).isEmpty())
        return wrongUsage(QStringLiteral("Der Option „-o“ fehlt der Name der Ausgabedatei."));
    if (parser.isSet(outputOption) && (parser.isSet(checkOption) || parser.isSet(walkOption)))
        return wrongUsage(QStringLiteral("-o gilt nicht mit --check und --walk."));

    const std::optional<DisplayCharset> charset = DisplayCharsets::fromName(parser.value(charsetOption));
    if (!charset)
        return wrongUsage(
            QStringLiteral("--zeichensatz braucht 1252, a00 oder a02, nicht „%1“.").arg(parser.value(charsetOption)));
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return wrongUsage(QStringLiteral("Die Menüdatei fehlt."));
    const int maxFiles = parser.isSet(checkOption) ? 2 : 1;
    if (files.size() > maxFiles)
        return wrongUsage(
            QStringLiteral("Höchstens %1 Datei(en) sind möglich, nicht %2.").arg(maxFiles).arg(files.size()));

    if (parser.isSet(checkOption)) {
        int width = 0;
        if (parser.isSet(widthOption)) {
            bool number = false;
            width = parser.value(widthOption).toInt(&number);
            if (!number || width <= 0)
                return wrongUsage(
                    QStringLiteral("--width braucht eine Zahl über 0, nicht „%1“.").arg(parser.value(widthOption)));
        }
        return exitCodeOrRefusal([&] { return runCheck(files, width, *charset); });
    }
    if (parser.isSet(walkOption)) {
        DisplaySize size;
        if (!parseDisplay(parser.value(displayOption), size))
            return wrongUsage(QStringLiteral("--display braucht SPALTENxZEILEN wie 20x4, nicht „%1“.")
                                  .arg(parser.value(displayOption)));
        std::optional<std::vector<MenuWalk::Key>> keys;
        if (parser.isSet(keysOption)) {
            keys.emplace();
            QString unknown;
            if (!parseKeys(parser.value(keysOption), *keys, unknown))
                return wrongUsage(
                    QStringLiteral("Unbekannte Taste „%1“; bekannt sind up, down, enter und back.").arg(unknown));
        }
        return exitCodeOrRefusal([&] { return runWalk(files.first(), size, keys, *charset); });
    }
    if (parser.isSet(recoverOption)) {
        if (!parser.isSet(outputOption))
            return wrongUsage(QStringLiteral("--recover braucht -o mit der neuen Menüdatei."));
        return exitCodeOrRefusal([&] { return runRecover(files.first(), parser.value(outputOption), *charset); });
    }
    const QString asmFile = parser.isSet(outputOption) ? parser.value(outputOption) : asmFileName(files.first());
    return exitCodeOrRefusal([&] { return runConvert(files.first(), asmFile, *charset); });
}
