#include "textfilewriter.h"

#include <QDir>
#include <QSaveFile>

Outcome writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    const QString shownPath = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::failure(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                                    .arg(shownPath, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Outcome::failure(QStringLiteral("Die Datei „%1“ konnte nicht vollständig geschrieben werden: %2")
                                    .arg(shownPath, file.errorString()));
    return Outcome::success();
}
