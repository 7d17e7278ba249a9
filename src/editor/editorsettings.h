#pragma once

#include <QtGlobal>

#include <memory>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

// The editor's settings between runs, ~/.config/menueditor/menueditor.ini (under
// $XDG_CONFIG_HOME when that is set): where the windows stood, the preview's choices.
std::unique_ptr<QSettings> editorSettings();
