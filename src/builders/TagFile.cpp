#include "builders/TagFile.h"

#include "common/BoundedFile.h"

#include <QFileInfo>

const QString TagFile::InfoSection = QStringLiteral("taginfo");
const QString TagFile::TagSection = QStringLiteral("tag");
const QString TagFile::TypeKey = QStringLiteral("type");
const QString TagFile::EscapedSuffix = QStringLiteral(".escaped");

namespace
{

struct FamilyName {
    TagFamily family;
    const char *name;
};

const FamilyName kFamilies[] = {
    {TagFamily::Mp4, "mp4"},     {TagFamily::Id3v2, "id3v2"}, {TagFamily::Ogg, "ogg"},
    {TagFamily::Wma, "wma"},     {TagFamily::Alac, "alac"},   {TagFamily::Flac, "flac"},
    {TagFamily::Apev2, "apev2"}, {TagFamily::Wav, "wav"},
};

struct FieldKey {
    TagField field;
    const char *key;
};

// Writing order.
const FieldKey kFields[] = {
    {TagField::Title, "Title"},
    {TagField::Artist, "Artist"},
    {TagField::Album, "Album"},
    {TagField::Genre, "Genre"},
    {TagField::Date, "Date"},
    {TagField::TrackNo, "TrackNo"},
    {TagField::TrackTotal, "TrackTotal"},
    {TagField::WriteTag, "writetag"},
    {TagField::Tool, "tool"},
    {TagField::DiscNo, "DiscNo"},
    {TagField::DiscTotal, "DiscTotal"},
    {TagField::Comment, "Comment"},
    {TagField::AlbumArtist, "AlbumArtist"},
    {TagField::Composer, "Composer"},
    {TagField::NameSort, "NameSort"},
    {TagField::ArtistSort, "ArtistSort"},
    {TagField::AlbumArtistSort, "AlbumArtistSort"},
    {TagField::AlbumSort, "AlbumSort"},
    {TagField::AlbumGain, "REPLAYGAIN_ALBUM_GAIN"},
    {TagField::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK"},
    {TagField::TrackGain, "REPLAYGAIN_TRACK_GAIN"},
    {TagField::TrackPeak, "REPLAYGAIN_TRACK_PEAK"},
    {TagField::Cover, "Cover"},
};

bool hasLineBreak(const QString &value)
{
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
}

// What the INI layer gives back for a value written as it is.
QString plainRoundTrip(const QString &value)
{
    return IniFile::unquoteValue(IniFile::quoteValue(value));
}

} // namespace

QString TagFamilyName(TagFamily family)
{
    for (const FamilyName &f : kFamilies) {
        if (f.family == family)
            return QLatin1String(f.name);
    }
    return {};
}

bool TagFamilyFromName(const QString &name, TagFamily *family)
{
    for (const FamilyName &f : kFamilies) {
        if (name.trimmed().compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) {
            *family = f.family;
            return true;
        }
    }
    return false;
}

QList<TagField> TagFile::fieldsInWritingOrder()
{
    QList<TagField> fields;
    for (const FieldKey &f : kFields)
        fields.append(f.field);
    return fields;
}

QString TagFile::keyName(TagField field)
{
    for (const FieldKey &f : kFields) {
        if (f.field == field)
            return QLatin1String(f.key);
    }
    return {};
}

TagFile::TagFile(const QString &path, qint64 limitBytes)
{
    const BoundedFileRead read = ReadBoundedFile(path, limitBytes);
    if (read.problem != BoundedFileProblem::Missing && read.problem != BoundedFileProblem::None)
        m_readProblem = BoundedFileProblemText(path, read.problem, limitBytes, read.errorText);
    m_ini = IniFile::fromBytes(read.data, path);
}

TagFile TagFile::fromText(const QString &text)
{
    TagFile file;
    file.m_ini = IniFile::fromText(text);
    return file;
}

bool TagFile::exists() const
{
    return QFileInfo(m_ini.path()).isFile();
}

QString TagFile::typeName() const
{
    return m_ini.readString(InfoSection, TypeKey);
}

void TagFile::setType(TagFamily family)
{
    setTypeName(TagFamilyName(family));
}

void TagFile::setTypeName(const QString &name)
{
    m_ini.writeString(InfoSection, TypeKey, name);
}

bool TagFile::hasValue(TagField field) const
{
    return m_ini.hasKey(TagSection, keyName(field));
}

QString TagFile::value(TagField field) const
{
    const QString key = keyName(field);
    const QString plain = m_ini.readString(TagSection, key);
    const QString escapedKey = key + EscapedSuffix;
    if (!m_ini.hasKey(TagSection, escapedKey))
        return plain;
    const QString full = unescapeLineBreaks(m_ini.readString(TagSection, escapedKey));
    return plainRoundTrip(full) == plain ? full : plain;
}

void TagFile::setValue(TagField field, const QString &value)
{
    const QString key = keyName(field);
    m_ini.writeString(TagSection, key, value);
    const QString escapedKey = key + EscapedSuffix;
    if (hasLineBreak(value))
        m_ini.writeString(TagSection, escapedKey, escapeLineBreaks(value));
    else
        m_ini.deleteKey(TagSection, escapedKey);
}

bool TagFile::writeTag() const
{
    return m_ini.readBool(TagSection, keyName(TagField::WriteTag), false);
}

void TagFile::setWriteTag(bool on)
{
    setValue(TagField::WriteTag, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TagFile::save() const
{
    return m_ini.save();
}

QString TagFile::escapeLineBreaks(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out.append(QLatin1String("\\\\"));
        else if (c == QLatin1Char('\r'))
            out.append(QLatin1String("\\r"));
        else if (c == QLatin1Char('\n'))
            out.append(QLatin1String("\\n"));
        else
            out.append(c);
    }
    return out;
}

QString TagFile::unescapeLineBreaks(const QString &escaped)
{
    QString out;
    out.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= escaped.size()) {
            out.append(c);
            continue;
        }
        const QChar next = escaped.at(i + 1);
        if (next == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        else if (next == QLatin1Char('r'))
            out.append(QLatin1Char('\r'));
        else if (next == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else {
            out.append(c); // not an escape: kept as written
            continue;
        }
        ++i;
    }
    return out;
}
