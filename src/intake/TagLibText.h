#pragma once

// Text conversions shared by the TagLib readers of the intake. Only the .cpp
// files that already use TagLib include this header.

#include <QString>
#include <QStringList>
#include <taglib/tstring.h>
#include <taglib/tstringlist.h>

namespace TagLibText
{

// Several values of one field (two artists of one frame or comment field)
// are joined by this separator, the one the tag tools write; a "/" would read
// as part of a name ("AC/DC").
inline const QString ValueSeparator = QStringLiteral("; ");

inline QString toQt(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

inline QString joined(const TagLib::StringList &values)
{
    QStringList out;
    for (const TagLib::String &v : values)
        out.append(toQt(v));
    return out.join(ValueSeparator);
}

} // namespace TagLibText
