#pragma once

#include <QString>

// Whether the two paths name one and the same existing file, however they are written:
// relative or absolute, through symbolic links, or as two hard links of one file.
bool isSameFile(const QString &path, const QString &otherPath);
