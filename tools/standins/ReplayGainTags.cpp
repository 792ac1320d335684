/*
 * Turns ReplayGain numbers into text and stores them in an audio file's tags. WriteReplayGain
 * lists the fields, copies the file block by block, lets TagLib edit and save the copy, and
 * commits it as the last step. The source at path is only read before that, and a step that fails
 * returns false with its message in error.
 */
#include "ReplayGainTags.h"

#include "PartialOutput.h"

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/tpropertymap.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

TagLib::String utf8(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

struct Field {
    const char *name; // the lower-case freeform name; upper case for the property
    // Points at the caller's string, so the ReplayGainValues must outlive the list of fields.
    const QString *value;
};

bool writeFields(TagLib::File *file, const QList<Field> &fields, QString *error)
{
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
        TagLib::MP4::Tag *tag = mp4->tag();
        if (!tag) {
            *error = QStringLiteral("the MP4 file has no tag to write into");
            return false;
        }
        for (const Field &f : fields)
            tag->setItem(utf8(QStringLiteral("----:com.apple.iTunes:") + QLatin1String(f.name)),
                         TagLib::StringList(utf8(*f.value)));
        return true;
    }
    // setProperties replaces the whole set, so the new fields are merged into the existing ones;
    // starting from an empty map would drop the title and other tags.
    TagLib::PropertyMap properties = file->properties();
    for (const Field &f : fields)
        properties.replace(utf8(QString::fromLatin1(f.name).toUpper()),
                           TagLib::StringList(utf8(*f.value)));
    // TagLib returns the properties the format could not store. Only a refusal of one of our
    // fields counts as a failure.
    const TagLib::PropertyMap refused = file->setProperties(properties);
    for (const Field &f : fields) {
        if (refused.contains(utf8(QString::fromLatin1(f.name).toUpper()))) {
            *error = QStringLiteral("this file's tag cannot hold ReplayGain values");
            return false;
        }
    }
    return true;
}

bool copyFile(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    QFile out(to);
    // NewOnly makes the open fail when the target already exists, so nothing is overwritten.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("cannot copy the file for tagging");
        return false;
    }
    while (!in.atEnd()) {
        // Copies up to 1 MiB at a time: a 2.5 MiB file takes three rounds. An empty block before
        // the end means a read error, and without this check the loop might not end.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() || out.write(block) != block.size()) {
            *error = QStringLiteral("cannot copy the file for tagging");
            return false;
        }
    }
    out.setPermissions(in.permissions());
    return true;
}

} // namespace

// Two decimals, always with a point: -6.478 becomes "-6.48 dB".
QString FormatGain(double db)
{
    return QString::number(db, 'f', 2) + QStringLiteral(" dB");
}

QString FormatPeak(double peak)
{
    return QString::number(peak, 'f', 6);
}

bool WriteReplayGain(const QString &path, const ReplayGainValues &values, bool keepTimestamp, QString *error)
{
    QList<Field> fields = {{"replaygain_track_gain", &values.trackGain},
                           {"replaygain_track_peak", &values.trackPeak}};
    // The album gain decides for both album fields; an album peak without a gain is not written.
    if (!values.albumGain.isEmpty())
        fields += {{"replaygain_album_gain", &values.albumGain}, {"replaygain_album_peak", &values.albumPeak}};

    const QDateTime modified = QFileInfo(path).lastModified();
    // The copy keeps the extension: TagLib picks the format by it.
    PartialOutput copy(path, QLatin1Char('.') + QFileInfo(path).suffix());
    if (!copyFile(path, copy.path(), error))
        return false;
    {
        // The block ends the FileRef's life, which closes TagLib's handle before the time is set
        // and the copy is committed.
        TagLib::FileRef ref(QFile::encodeName(copy.path()).constData());
        if (ref.isNull() || !ref.file() || !ref.file()->isValid()) {
            *error = QStringLiteral("TagLib cannot read this file");
            return false;
        }
        if (!writeFields(ref.file(), fields, error))
            return false;
        if (!ref.file()->save()) {
            *error = QStringLiteral("TagLib cannot save this file");
            return false;
        }
    }
    // Saving the tags changes the copy's modification time, so the old one is put back only after
    // the save.
    if (keepTimestamp) {
        QFile tagged(copy.path());
        if (tagged.open(QIODevice::ReadWrite))
            tagged.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return copy.commit(error);
}
