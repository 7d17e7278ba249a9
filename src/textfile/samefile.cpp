/*
 * Asks the file system whether two paths lead to one file; a failed lookup counts as no.
 */
#include "samefile.h"

#include <filesystem>
#include <system_error>

bool isSameFile(const QString &path, const QString &otherPath)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(path.toStdU16String()),
                                                  std::filesystem::path(otherPath.toStdU16String()), error);
    return !error && same;
}
