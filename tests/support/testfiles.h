#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Files that tests read and write; a file that cannot be read or written ends the test run.
namespace TestFiles {

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A UTF-8 text file as its lines; the line end of the last line is optional.
inline QStringList readLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(readBytes(path)).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace TestFiles
