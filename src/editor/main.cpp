#include "editoricon.h"
#include "mainwindow.h"
#include "menucommands.h"
#include "menufilechoice.h"
#include "translations.h"
#include "windowplace.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr int exitRefused = 1;
#ifdef MENUEDITOR_SYSTEM_INSTALL
constexpr ProgramInstall programInstall = ProgramInstall::SystemPrefix;
#else
constexpr ProgramInstall programInstall = ProgramInstall::OwnFolder;
#endif
constexpr int exitWrongUsage = 2;

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Where the menu file goes when the program's folder may not be written.
QString dataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// --help, --version and --list-commands are answered before the window system is asked for, so that they
// work without a display.
std::optional<int> answerWithoutWindow(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    switch (parseEditorArguments(arguments).request) {
    case EditorArguments::Request::Help:
        print(stdout, editorHelpText(dataDirectory(), programInstall));
        return 0;
    case EditorArguments::Request::Version:
        print(stdout, editorVersionText());
        return 0;
    case EditorArguments::Request::ListCommands:
        print(stdout, MenuCommands::listing());
        return 0;
    default:
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The data folder, ~/.local/share/menueditor on Linux, is named after the program.
    QCoreApplication::setApplicationName(QStringLiteral("menueditor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MENUEDITOR_VERSION));
    if (const std::optional<int> answered = answerWithoutWindow(argc, argv))
        return *answered;

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("menueditor"));
    QApplication::setWindowIcon(editorIcon());
    installGermanTranslations(app);

    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    const EditorArguments arguments = parseEditorArguments(QCoreApplication::arguments().mid(1));
    if (arguments.request == EditorArguments::Request::WrongUsage) {
        print(stderr, QStringLiteral("menueditor: %1 Aufruf: menueditor [DATEI|ORDNER]\n").arg(arguments.problem));
        return exitWrongUsage;
    }
    QString menuFile;
    if (Outcome chosen = chooseMenuFile(arguments.path, QCoreApplication::applicationDirPath(), dataDirectory(),
                                        menuFile, programInstall);
        !chosen) {
        print(stderr, QStringLiteral("menueditor: %1\n").arg(chosen.message()));
        return exitRefused;
    }

    // A menu file or folder named is the user's to edit: its menu is loaded at once.
    MainWindow window(MenuFilePath{menuFile},
                      arguments.path ? MainWindow::StartUpLoad::MenuFile : MainWindow::StartUpLoad::None);
    // Where the window manager puts it when no place of the last run can be used.
    (new WindowPlaceKeeper(&window, QStringLiteral("Fenster")))->restore();
    window.show();
    window.restorePreview();
    return app.exec();
}
