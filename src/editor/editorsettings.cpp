#include "editorsettings.h"

#include <QSettings>

std::unique_ptr<QSettings> editorSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("menueditor"),
                                       QStringLiteral("menueditor"));
}
