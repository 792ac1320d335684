// picturepull: the first embedded picture of an audio file.
//
//   picturepull " " " " "<source>"                      prints its extension
//   picturepull " " " " "<source>" "<destination base>"  also writes it to
//                                                         base + "." + extension
//
// The extension ("jpg", "png", "bmp", "gif") comes from the picture's own
// bytes. The first picture in one of these formats counts; a file without one
// (or one that cannot be read) prints nothing at all, since the caller takes
// any first line for the picture type. Exit code 0 unless writing the picture
// fails.
//
// Plain C++ over TagLib (no Qt): it may start once per file.

#include "ImageFormat.h"
#include "PictureFinder.h"
#include "ToolEntry.h"
#include "common/PosixFiles.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

enum ExitCode { Success = 0, WriteFailed = 1, BadArguments = 2 };

bool firstKnownPicture(const std::string &source, std::string *picture, ImageKind *kind)
{
    for (std::string &candidate : EmbeddedPictures(source)) {
        *kind = DetectImageKind(candidate);
        if (*kind != ImageKind::Unknown) {
            *picture = std::move(candidate);
            return true;
        }
    }
    return false;
}

// The mode a file written at path gets: that of the file it replaces, or what
// the process's umask leaves of rw-rw-rw-.
mode_t newFileMode(const std::string &path)
{
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The picture is written whole or not at all: into a new file beside path,
// synced and renamed over it once complete.
bool writePicture(const std::string &path, const std::string &picture)
{
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = PosixFiles::WriteAll(fd, picture.data(), static_cast<long long>(picture.size())) &&
              ::fchmod(fd, newFileMode(path)) == 0;
    if (ok)
        ::fsync(fd); // as far as the file system can; a failure here is no reason to stop
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args = ToolArgumentList(argc, argv);
    if (args.empty() || args.size() > 2) {
        PrintErrLine("Usage: picturepull \" \" \" \" \"<source>\" [\"<destination base>\"]");
        return BadArguments;
    }
    SilenceTagLib();

    std::string picture;
    ImageKind kind = ImageKind::Unknown;
    if (!firstKnownPicture(args[0], &picture, &kind))
        return Success;
    const std::string extension = ImageExtension(kind);
    if (args.size() == 2) {
        const std::string destination = args[1] + '.' + extension;
        if (!writePicture(destination, picture)) {
            PrintErrLine("Cannot write the picture to " + destination);
            return WriteFailed;
        }
    }
    PrintOutLine(extension);
    return Success;
}
