#include "menufilechoice.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isHelpOption(const QString &argument)
{
    return argument == u"-h" || argument == u"--help" || argument == u"-?";
}

bool isVersionOption(const QString &argument)
{
    return argument == u"-v" || argument == u"--version";
}

bool isListCommandsOption(const QString &argument)
{
    return argument == u"--list-commands";
}

bool isOption(const QString &argument)
{
    return argument.size() > 1 && argument.startsWith(u'-');
}

Outcome refused(const QString &message)
{
    return Outcome::failure(message);
}

Outcome menuFileNamedBy(const QString &path, QString &menuFile)
{
    if (path.isEmpty())
        return refused(QStringLiteral("Der Name der Menüdatei ist leer."));
    const QFileInfo named(path);
    const QString cleaned = QDir::cleanPath(named.absoluteFilePath());
    const QString absolute = QDir::toNativeSeparators(cleaned);
    if (named.isDir()) {
        const QString inFolder = menuFileIn(cleaned);
        if (QFileInfo(inFolder).isDir())
            return refused(QStringLiteral("„%1“ ist ein Ordner und kann keine Menüdatei sein.").arg(inFolder));
        menuFile = inFolder;
        return Outcome::success();
    }
    if (!named.exists()) {
        if (path.endsWith(u'/') || path.endsWith(QDir::separator()))
            return refused(QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(absolute));
        const QFileInfo folder(QFileInfo(cleaned).absolutePath());
        if (!folder.isDir())
            return refused(QStringLiteral("Die Menüdatei „%1“ kann es nicht geben: den Ordner „%2“ gibt es nicht.")
                               .arg(absolute, QDir::toNativeSeparators(folder.absoluteFilePath())));
    }
    menuFile = absolute;
    return Outcome::success();
}

} // namespace

EditorArguments parseEditorArguments(const QStringList &arguments)
{
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    const QStringList options = end < 0 ? arguments : arguments.first(end);
    for (const QString &argument : options) {
        if (isHelpOption(argument))
            return {EditorArguments::Request::Help, {}, {}};
        if (isVersionOption(argument))
            return {EditorArguments::Request::Version, {}, {}};
        if (isListCommandsOption(argument))
            return {EditorArguments::Request::ListCommands, {}, {}};
    }

    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i == end)
            continue;
        const QString &argument = arguments.at(i);
        if ((end < 0 || i < end) && isOption(argument))
            return {EditorArguments::Request::WrongUsage, {}, QStringLiteral("Unbekannte Option „%1“.").arg(argument)};
        paths.append(argument);
    }
    if (paths.size() > 1)
        return {EditorArguments::Request::WrongUsage,
                {},
                QStringLiteral("Nur eine Menüdatei oder ein Ordner ist möglich, nicht %1.").arg(paths.size())};
    if (paths.isEmpty())
        return {EditorArguments::Request::Edit, std::nullopt, {}};
    return {EditorArguments::Request::Edit, paths.first(), {}};
}

QString editorHelpText(const QString &dataDirectory, ProgramInstall install)
{
    const QString withoutPath =
        install == ProgramInstall::SystemPrefix
            ? QStringLiteral("Ohne Angabe ist es „Menü.txt“ in %1.\n")
            : QStringLiteral("Ohne Angabe ist es „Menü.txt“ neben dem Programm, wenn dessen Ordner beschrieben werden\n"
                             "darf, sonst „Menü.txt“ in %1.\n");
    return QStringLiteral("Aufruf: menueditor [DATEI|ORDNER]\n"
                          "\n"
                          "Der Menüeditor baut das Textmenü eines Geräts als Baum, hält es in einer Menüdatei und\n"
                          "exportiert es als Assemblerdatei mit den Tabellen, die das Gerät durchläuft. Die\n"
                          "Assemblerdatei steht neben der Menüdatei und heißt wie sie, mit „.asm“ statt der Endung.\n"
                          "\n"
                          "  DATEI    die Menüdatei, beim Start geladen; gibt es sie noch nicht, legt\n"
                          "           „speichern“ sie an\n"
                          "  ORDNER   die Menüdatei „Menü.txt“ in diesem Ordner, beim Start geladen\n"
                          "\n"
                          "%1"
                          "\n"
                          "Optionen:\n"
                          "  -h, --help     zeigt diese Hilfe\n"
                          "  -v, --version  zeigt die Version\n")
        .arg(withoutPath.arg(QDir::toNativeSeparators(dataDirectory)));
}

QString editorVersionText()
{
    return QStringLiteral("Menüeditor " MENUEDITOR_VERSION "\n");
}

Outcome chooseMenuFile(const std::optional<QString> &path, const QString &programDirectory,
                       const QString &dataDirectory, QString &menuFile, ProgramInstall install)
{
    if (path)
        return menuFileNamedBy(*path, menuFile);
    if (install == ProgramInstall::OwnFolder && QFileInfo(programDirectory).isWritable()) {
        menuFile = menuFileIn(programDirectory);
        return Outcome::success();
    }
    // Made now, so that the first "speichern" finds it; where it cannot be made, that
    // "speichern" names the cause.
    QDir().mkpath(dataDirectory);
    menuFile = menuFileIn(dataDirectory);
    return Outcome::success();
}
