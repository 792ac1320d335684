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

#include "ImageFormat.h"
#include "PictureFinder.h"
#include "ToolMain.h"

#include <QSaveFile>

namespace
{

enum ExitCode { Success = 0, WriteFailed = 1, BadArguments = 2 };

bool firstKnownPicture(const QString &source, QByteArray *picture, ImageKind *kind)
{
    for (const QByteArray &candidate : EmbeddedPictures(source)) {
        *kind = DetectImageKind(std::string_view(candidate.constData(), size_t(candidate.size())));
        if (*kind != ImageKind::Unknown) {
            *picture = candidate;
            return true;
        }
    }
    return false;
}

bool writePicture(const QString &path, const QByteArray &picture)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size() &&
           file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = ToolArguments(argc, argv);
    if (args.isEmpty() || args.size() > 2) {
        PrintError(
            QStringLiteral("Usage: picturepull \" \" \" \" \"<source>\" [\"<destination base>\"]"));
        return BadArguments;
    }
    SilenceTagLib();

    QByteArray picture;
    ImageKind kind = ImageKind::Unknown;
    if (!firstKnownPicture(args.at(0), &picture, &kind))
        return Success;
    const QString extension = QString::fromLatin1(ImageExtension(kind));
    if (args.size() == 2) {
        const QString destination = args.at(1) + QLatin1Char('.') + extension;
        if (!writePicture(destination, picture)) {
            PrintError(QStringLiteral("Cannot write the picture to ") + destination);
            return WriteFailed;
        }
    }
    PrintLine(extension);
    return Success;
}
