#include "extras/MergeTags.h"

#include "app/GeneralSettings.h"
#include "builders/Artwork.h"
#include "builders/TagStage.h"

#include <QFile>

namespace {

// Splits at ";" where it is not doubled; ";;" gives a ";".
QStringList splitParts(const QString &text)
{
    QStringList parts;
    QString part;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(';')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char(';')) {
                part += c;
                ++i;
                continue;
            }
            parts << part;
            part.clear();
            continue;
        }
        part += c;
    }
    parts << part;
    return parts;
}

// An empty box (or one of blanks alone) writes no tag; a date only as the
// complete date it begins with.
QString tagText(const QString &value)
{
    return CustomTagText(value);
}

} // namespace

bool ParseMergeTags(const QString &text, MergeTagValues *values, QString *error)
{
    MergeTagValues parsed = *values;
    for (const QString &part : splitParts(text)) {
        if (part.trimmed().isEmpty())
            continue;
        const int equals = int(part.indexOf(QLatin1Char('=')));
        if (equals < 0) {
            *error = QStringLiteral("--merge-tags: \"") + part +
                     QStringLiteral("\" is not KEY=VALUE.");
            return false;
        }
        const QString key = part.left(equals).trimmed().toLower();
        const QString value = part.mid(equals + 1);
        if (key == QLatin1String("title"))
            parsed.title = value;
        else if (key == QLatin1String("artist"))
            parsed.artist = value;
        else if (key == QLatin1String("album"))
            parsed.album = value;
        else if (key == QLatin1String("genre"))
            parsed.genre = value;
        else if (key == QLatin1String("date"))
            parsed.date = value;
        else if (key == QLatin1String("artwork"))
            parsed.artworkPath = value;
        else {
            *error = QStringLiteral("--merge-tags: unknown key \"") + part.left(equals) +
                     QStringLiteral("\". Give Title, Artist, Album, Genre, Date or Artwork.");
            return false;
        }
    }
    parsed.useValues = true;
    *values = parsed;
    return true;
}

QString MergeTagToolName(TEncoderType kind)
{
    switch (kind) {
    case etOpus:
        return QStringLiteral("OpusEnc");
    case etFFmpegALAC:
        return QStringLiteral("RefALAC");
    default:
        return TagToolEncoderName(kind);
    }
}

std::optional<TagFamily> MergeTagFamily(TEncoderType kind)
{
    if (kind == etMPC)
        return TagFamily::Apev2;
    return CodecTagFamily(kind);
}

bool WriteMergeTagFile(const QString &path, TEncoderType kind, const GeneralSettings &general,
                       const MergeTagValues &tags)
{
    if (QFile::exists(path) && !QFile::remove(path))
        return false;
    TagFile file(path);
    if (const std::optional<TagFamily> family = MergeTagFamily(kind))
        file.setType(*family);
    if (general.copyTags) {
        file.setValue(TagField::Title, tagText(tags.title));
        file.setValue(TagField::Artist, tagText(tags.artist));
        file.setValue(TagField::Album, tagText(tags.album));
        file.setValue(TagField::Genre, tagText(tags.genre));
        file.setValue(TagField::Date, CustomTagDate(tags.date));
        file.setWriteTag(general.writeWithTagTool);
        if (general.writeWithTagTool)
            file.setValue(TagField::Tool, MergeTagToolName(kind));
    }
    file.setValue(TagField::Cover, ArtworkIsEmbedded(general) ? tags.artworkPath : QString());
    return file.save();
}
