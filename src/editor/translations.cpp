/*
 * Loads Qt's German qtbase texts from the first of two directories that yields them and installs
 * them application-wide.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installGermanTranslations(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    const QString directories[] = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
    };
    // Qt's own directory comes first; the one beside the executable is only the fallback.
    for (const QString &directory : directories) {
        if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                             directory)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    // Neither load succeeded, so the translator need not linger as the application's child.
    delete translator;
    return false;
}
