#pragma once

#include "editorstate.h"
#include "outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

// The editor's command line: menueditor [DATEI|ORDNER], --help, --version, and
// --list-commands, which prints the popup's items for scripts that drive the editor.
struct EditorArguments
{
    enum class Request { Edit, Help, Version, ListCommands, WrongUsage };
    Request request = Request::Edit;
    // With Edit: the file or folder named, if one is.
    std::optional<QString> path;
    // With WrongUsage: what is wrong, in German.
    QString problem;
};

// The arguments after the program's name. A request for help, the version or the list of
// commands wins over
// anything else on the line, so it is answered even beside options of Qt's own.
EditorArguments parseEditorArguments(const QStringList &arguments);

// How the program is installed: into a folder of its own (./dev.sh start, a portable
// install), which may hold the menu file, or into a system prefix (the package, in /usr/bin),
// which never does, even where the program may write there (as root). The build says which.
enum class ProgramInstall { OwnFolder, SystemPrefix };

// What --help prints; dataDirectory is where the menu file goes when the program's folder
// may not hold it.
QString editorHelpText(const QString &dataDirectory, ProgramInstall install = ProgramInstall::OwnFolder);
QString editorVersionText();

// The menu file the editor works on. For a file, that file, also one that is not there yet
// as long as its folder is; for a folder, "Menü.txt" in it. Without a path, "Menü.txt"
// beside the program where it is installed into a folder of its own that may be written (a
// portable or per-user install), and otherwise in dataDirectory, which is made for it. A path
// that cannot be a menu file, a folder or a file in a folder that is not there, is refused
// with a German message.
Outcome chooseMenuFile(const std::optional<QString> &path, const QString &programDirectory,
                       const QString &dataDirectory, QString &menuFile,
                       ProgramInstall install = ProgramInstall::OwnFolder);
