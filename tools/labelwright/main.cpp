// labelwright: writes the values of a tag file into an audio file.
//
//   labelwright " " "<tag file>" "<file>"
//
// The tag file's "type" names the tag family; each value goes to its natural
// place in that format, empty values are not written, the encoder's name only
// when "writetag" is 1, and the picture "Cover" names as front cover. The
// tags are written into a copy beside the file, which replaces the original
// only once TagLib has saved it and it reads back as audio: a failure leaves
// the original bytes. Exit code 0 only when the file was saved; otherwise one
// line says why.

#include "common/BoundedFile.h"

#include "FileCopy.h"
#include "TagValues.h"
#include "TagWriters.h"
#include "ToolMain.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace
{

enum ExitCode { Success = 0, NotSaved = 1, BadTagFile = 2, MissingFile = 3 };

int fail(int code, const QString &line)
{
    PrintError(line);
    return code;
}

// Tags the copy and puts it in place of the original.
int tagThroughCopy(TagFamily family, const QString &target, const TagValues &values)
{
    QString temp;
    QString error;
    if (!CopyToTemporary(target, FolderOf(target), QStringLiteral("labelwright"), false, &temp,
                         &error))
        return fail(NotSaved, QStringLiteral("Cannot write tags to ") + target +
                                  QStringLiteral(": ") + error);
    QStringList notes;
    bool ok = WriteTags(family, temp, values, &error, &notes);
    if (ok && !ReadsBackAsAudio(temp)) {
        ok = false;
        error = QStringLiteral("the tagged file does not read back as audio");
    }
    if (ok && !FlushToDisk(temp)) {
        ok = false;
        error = QStringLiteral("the tagged file cannot be flushed to disk");
    }
    if (ok && std::rename(QFile::encodeName(temp).constData(),
                          QFile::encodeName(target).constData()) != 0) {
        ok = false;
        error = SystemError(errno);
    }
    if (!ok)
        QFile::remove(temp);
    KeepOnTermination();
    if (!ok)
        return fail(NotSaved, QStringLiteral("Cannot write tags to ") + target +
                                  QStringLiteral(": ") + error);
    for (const QString &note : notes)
        PrintLine(note);
    PrintLine(QStringLiteral("Tags written to ") + target);
    return Success;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = ToolArguments(argc, argv);
    if (args.size() != 2)
        return fail(BadTagFile,
                    QStringLiteral("Usage: labelwright \" \" \"<tag file>\" \"<file>\""));
    SilenceTagLib();
    const QString &tagPath = args.at(0);
    const QString &target = args.at(1);

    const qint64 limit = MegabytesToBytes(LabelwrightReadLimitMb);
    const TagFile tagFile(tagPath, limit);
    if (!tagFile.readProblem().isEmpty())
        return fail(BadTagFile,
                    QStringLiteral("Cannot read the tag file: ") + tagFile.readProblem());
    if (!tagFile.exists())
        return fail(BadTagFile, QStringLiteral("Cannot read the tag file ") + tagPath);
    TagFamily family;
    if (!TagFamilyFromName(tagFile.typeName(), &family))
        return fail(BadTagFile, QStringLiteral("The tag file names no known type: \"") +
                                    tagFile.typeName() + QStringLiteral("\""));
    if (!QFileInfo(target).isFile())
        return fail(MissingFile, QStringLiteral("The file to tag does not exist: ") + target);

    TagValues values;
    QString coverError;
    if (!LoadTagValues(tagFile, limit, &values, &coverError))
        PrintLine(coverError + QStringLiteral("; the other tags are written"));
    return tagThroughCopy(family, target, values);
}
