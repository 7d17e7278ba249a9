#include <cerrno>
#include <cstdlib>
#include <cstring>

// Preloaded into a program for a test, this makes every sync of a file fail as a file system
// that reports a full disk or an I/O error only there does (network and FUSE file systems):
// with ENOSPC when SYNC_FAILURE says so, else with EIO.
namespace {

int failure()
{
    const char *which = std::getenv("SYNC_FAILURE");
    errno = which && std::strcmp(which, "ENOSPC") == 0 ? ENOSPC : EIO;
    return -1;
}

} // namespace

extern "C" int fsync(int)
{
    return failure();
}

extern "C" int fdatasync(int)
{
    return failure();
}
