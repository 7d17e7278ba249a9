#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// Golden cases: one folder a case below a root, with its input and expected output, each
// case a row of a _data() table.
namespace GoldenCases {

// The cases' folder names in name order. A root without cases ends the test run: a table
// without rows would pass without checking anything.
inline QStringList names(const QString &root)
{
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (names.isEmpty())
        qFatal("no golden cases in %s", qPrintable(root));
    return names;
}

} // namespace GoldenCases
