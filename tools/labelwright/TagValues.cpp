#include "TagValues.h"

#include "common/BoundedFile.h"

namespace
{

QString pair(const QString &number, const QString &total)
{
    if (number.isEmpty())
        return {};
    if (total.isEmpty() || number.contains(QLatin1Char('/')))
        return number;
    return number + QLatin1Char('/') + total;
}

} // namespace

QString TagValues::trackPair() const
{
    return pair(text(TagField::TrackNo), text(TagField::TrackTotal));
}

QString TagValues::discPair() const
{
    return pair(text(TagField::DiscNo), text(TagField::DiscTotal));
}

bool ParseNumberPair(const QString &number, const QString &total, int *n, int *of)
{
    const int slash = number.indexOf(QLatin1Char('/'));
    bool ok = false;
    *n = (slash < 0 ? number : number.left(slash)).trimmed().toInt(&ok);
    if (!ok)
        return false;
    const QString totalText = total.isEmpty() && slash >= 0 ? number.mid(slash + 1) : total;
    bool totalOk = false;
    *of = totalText.trimmed().toInt(&totalOk);
    if (!totalOk)
        *of = 0;
    return true;
}

bool LoadTagValues(const TagFile &file, qint64 limitBytes, TagValues *values, QString *error)
{
    for (TagField field : TagFile::fieldsInWritingOrder()) {
        if (field == TagField::WriteTag || field == TagField::Cover)
            continue;
        if (field == TagField::Tool && !file.writeTag())
            continue;
        const QString text = file.value(field);
        if (!text.isEmpty())
            values->texts.insert(field, text);
    }
    const QString coverPath = file.value(TagField::Cover);
    if (coverPath.isEmpty())
        return true;
    const BoundedFileRead cover = ReadBoundedFile(coverPath, limitBytes);
    switch (cover.problem) {
    case BoundedFileProblem::None:
        break;
    case BoundedFileProblem::NotRegular:
    case BoundedFileProblem::TooLarge:
        *error = QStringLiteral("Artwork skipped: ") +
                 BoundedFileProblemText(coverPath, cover.problem, limitBytes);
        return false;
    default:
        *error = QStringLiteral("Cannot read the cover picture ") + coverPath +
                 QStringLiteral(": ") + cover.errorText;
        return false;
    }
    values->cover = cover.data;
    values->coverKind = DetectImageKind(values->cover);
    if (values->cover.isEmpty()) {
        *error = QStringLiteral("The cover picture is empty: ") + coverPath;
        return false;
    }
    return true;
}
