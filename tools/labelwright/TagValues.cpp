/*
 * Gathers what goes into the audio file from a parsed tag file and formats or parses its number
 * pairs. LoadTagValues copies the texts first and reads the cover last, so a cover that fails
 * still leaves the texts usable. The pair functions serve formats that store "n/total" as text,
 * while ParseNumberPair serves those that need integers.
 */
#include "TagValues.h"

#include "LocalFiles.h"
#include "UnicodeText.h"

namespace
{

std::string pair(const std::string &number, const std::string &total)
{
    if (number.empty())
        return {};
    // A number that already holds a slash wins over the separate total: "3/12" with total "15"
    // stays "3/12".
    if (total.empty() || number.find('/') != std::string::npos)
        return number;
    return number + '/' + total;
}

bool parseTrimmed(std::string_view text, int *value)
{
    return ToolTagFile::ParseInteger(UnicodeText::Trimmed(text), value);
}

} // namespace

std::string TagValues::trackPair() const
{
    return pair(text(Field::TrackNo), text(Field::TrackTotal));
}

std::string TagValues::discPair() const
{
    return pair(text(Field::DiscNo), text(Field::DiscTotal));
}

bool ParseNumberPair(const std::string &number, const std::string &total, int *n, int *of)
{
    const std::size_t slash = number.find('/');
    const std::string_view whole(number);
    if (!parseTrimmed(slash == std::string::npos ? whole : whole.substr(0, slash), n))
        return false;
    // Here a separate total wins over the one after the slash: "3/12" with total "15" gives 3 and
    // 15. A total that is missing or not a number becomes 0 and is no failure.
    const std::string_view totalText = total.empty() && slash != std::string::npos
                                           ? whole.substr(slash + 1)
                                           : std::string_view(total);
    if (!parseTrimmed(totalText, of))
        *of = 0;
    return true;
}

bool LoadTagValues(const ToolTagFile::Contents &file, std::int64_t limitBytes, TagValues *values,
                   std::string *error)
{
    for (int i = 0; i < ToolTagFile::FieldCount; ++i) {
        const Field field = Field(i);
        if (field == Field::WriteTag || field == Field::Cover)
            continue;
        // Without writetag the text stays empty, so has(Field::Tool) is false and the writers can
        // treat the name as absent.
        if (field == Field::Tool && !file.writeTag())
            continue;
        values->texts[std::size_t(i)] = file.value(field);
    }
    const std::string coverPath = file.value(Field::Cover);
    if (coverPath.empty())
        return true;
    BoundedRead cover = ReadBoundedFile(coverPath, limitBytes);
    switch (cover.problem) {
    case ReadProblem::None:
        break;
    case ReadProblem::NotRegular:
    case ReadProblem::TooLarge:
        *error = "Artwork skipped: " + ReadProblemText(coverPath, cover.problem, limitBytes);
        return false;
    default:
        *error = "Cannot read the cover picture " + coverPath + ": " + cover.errorText;
        return false;
    }
    values->cover = std::move(cover.data);
    values->coverKind = DetectImageKind(values->cover);
    if (values->cover.empty()) {
        *error = "The cover picture is empty: " + coverPath;
        return false;
    }
    return true;
}
