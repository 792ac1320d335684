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
//
// The tool is plain C++ over TagLib (no Qt): it starts once per output, and
// loading QtCore with ICU would take longer than writing the tags.

#include "LocalFiles.h"
#include "TagFileReader.h"
#include "TagValues.h"
#include "TagWriters.h"
#include "ToolEntry.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

enum ExitCode { Success = 0, NotSaved = 1, BadTagFile = 2, MissingFile = 3 };

int fail(int code, const std::string &line)
{
    PrintErrLine(line);
    return code;
}

// Tags the copy and puts it in place of the original. The rename makes the
// change whole for every reader; the program's output check flushes the
// finished file to disk once the job is done, off the job's path.
int tagThroughCopy(ToolTagFile::Family family, const std::string &target, const TagValues &values)
{
    std::string temp;
    std::string error;
    if (!CopyToTemporary(target, FolderOf(target), "labelwright", &temp, &error))
        return fail(NotSaved, "Cannot write tags to " + target + ": " + error);
    std::vector<std::string> notes;
    bool ok = WriteTags(family, temp, values, &error, &notes);
    if (ok && !ReadsBackAsAudio(temp)) {
        ok = false;
        error = "the tagged file does not read back as audio";
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = SystemError(errno);
    }
    if (!ok)
        ::unlink(temp.c_str());
    KeepOnTermination();
    if (!ok)
        return fail(NotSaved, "Cannot write tags to " + target + ": " + error);
    for (const std::string &note : notes)
        PrintOutLine(note);
    PrintOutLine("Tags written to " + target);
    return Success;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args = ToolArgumentList(argc, argv);
    if (args.size() != 2)
        return fail(BadTagFile, "Usage: labelwright \" \" \"<tag file>\" \"<file>\"");
    SilenceTagLib();
    const std::string &tagPath = args[0];
    const std::string &target = args[1];

    BoundedRead read = ReadBoundedFile(tagPath, LabelwrightReadLimitBytes);
    if (read.problem == ReadProblem::Missing)
        return fail(BadTagFile, "Cannot read the tag file " + tagPath);
    if (read.problem != ReadProblem::None)
        return fail(BadTagFile, "Cannot read the tag file: " +
                                    ReadProblemText(tagPath, read.problem,
                                                    LabelwrightReadLimitBytes, read.errorText));
    const ToolTagFile::Contents tagFile = ToolTagFile::Contents::FromBytes(read.data);
    read.data = std::string();
    ToolTagFile::Family family;
    if (!ToolTagFile::FamilyFromName(tagFile.typeName(), &family))
        return fail(BadTagFile, "The tag file names no known type: \"" + tagFile.typeName() + "\"");
    if (!IsRegularFile(target))
        return fail(MissingFile, "The file to tag does not exist: " + target);

    TagValues values;
    std::string coverError;
    if (!LoadTagValues(tagFile, LabelwrightReadLimitBytes, &values, &coverError))
        PrintOutLine(coverError + "; the other tags are written");
    return tagThroughCopy(family, target, values);
}
