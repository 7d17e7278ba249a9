#pragma once

class QCoreApplication;

// The editor speaks German whatever the system's language: Qt's own texts, such as the
// context menu of a text field and the buttons of a message, come from Qt's German
// translations. Returns false when they are not installed; Qt's English texts stay then.
bool installGermanTranslations(QCoreApplication &application);
