#include "common/IniFile.h"

#include "common/BoundedFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>

namespace
{

// True when something other than a regular file (after links) is at path.
bool occupiedByOther(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    const BoundedFileRead read = ReadBoundedFile(path, MaxFileBytes);
    if (read.problem == BoundedFileProblem::None)
        parseBytes(read.data);
    else
        m_keepExisting = read.problem != BoundedFileProblem::Missing;
}

QString IniFile::unusableReason(const QString &path)
{
    const BoundedFileRead read = ReadBoundedFile(path, MaxFileBytes);
    if (read.problem == BoundedFileProblem::Missing)
        return QString();
    return BoundedFileProblemText(path, read.problem, MaxFileBytes, read.errorText);
}

IniFile IniFile::fromBytes(const QByteArray &data, const QString &path)
{
    IniFile ini;
    ini.m_path = path;
    ini.parseBytes(data);
    return ini;
}

void IniFile::parseBytes(const QByteArray &data)
{
    QString text;
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        auto encoding =
            data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder decoder(encoding);
        text = decoder(data.mid(2));
    } else {
        text = QString::fromUtf8(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
    }
    parse(text);
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString &text)
{
    m_lines.clear();
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList rawLines = normalized.split(QLatin1Char('\n'));
    for (int i = 0; i < rawLines.size(); ++i) {
        const QString &raw = rawLines.at(i);
        if (i == rawLines.size() - 1 && raw.isEmpty())
            break; // the final line end
        Line line;
        line.text = raw;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const int close = trimmed.indexOf(QLatin1Char(']'));
            if (close > 0) {
                line.isSection = true;
                line.section = trimmed.mid(1, close - 1).trimmed();
            }
        } else if (!trimmed.startsWith(QLatin1Char(';'))) {
            const int eq = raw.indexOf(QLatin1Char('='));
            if (eq > 0)
                line.key = raw.left(eq).trimmed();
        }
        m_lines.append(line);
    }
}

int IniFile::findSection(const QString &section) const
{
    const QString wanted = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).isSection &&
            m_lines.at(i).section.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerIndex) const
{
    int i = headerIndex + 1;
    while (i < m_lines.size() && !m_lines.at(i).isSection)
        ++i;
    return i;
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const QString wanted = key.trimmed();
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (!line.key.isEmpty() && line.key.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::unquoteValue(const QString &raw)
{
    const QString value = raw.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

QString IniFile::quoteValue(const QString &rawValue)
{
    // A line break would end the line and let the rest read as a key of its
    // own, so it is stored as a blank.
    QString value = rawValue;
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (value.isEmpty())
        return value;
    const QChar first = value.front();
    const bool enclosed = value.size() >= 2 &&
                          (first == QLatin1Char('"') || first == QLatin1Char('\'')) &&
                          value.back() == first;
    const bool padded = value.front().isSpace() || value.back().isSpace();
    if (enclosed || padded)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const int index = findKey(section, key);
    if (index < 0)
        return defaultValue;
    const QString &text = m_lines.at(index).text;
    return unquoteValue(text.mid(text.indexOf(QLatin1Char('=')) + 1));
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList result;
    for (const Line &line : m_lines) {
        if (line.isSection)
            result.append(line.section);
    }
    return result;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    const int header = findSection(section);
    if (header < 0)
        return result;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (!m_lines.at(i).key.isEmpty())
            result.append(m_lines.at(i).key);
    }
    return result;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Line line;
    line.key = key.trimmed();
    line.text = line.key + QLatin1Char('=') + quoteValue(value);

    const int existing = findKey(section, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty()) {
            Line blank;
            m_lines.append(blank);
        }
        Line head;
        head.isSection = true;
        head.section = section.trimmed();
        head.text = QLatin1Char('[') + head.section + QLatin1Char(']');
        m_lines.append(head);
        m_lines.append(line);
        return;
    }
    // After the section's last non-blank line, so a blank separator stays last.
    int insertAt = sectionEnd(header);
    while (insertAt > header + 1 && m_lines.at(insertAt - 1).text.trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, line);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const int index = findKey(section, key);
    if (index >= 0)
        m_lines.removeAt(index);
}

void IniFile::eraseSection(const QString &section)
{
    const int header = findSection(section);
    if (header >= 0)
        m_lines.remove(header, sectionEnd(header) - header);
}

QString IniFile::toText() const
{
    QString text;
    for (const Line &line : m_lines) {
        text.append(line.text);
        text.append(QLatin1String("\r\n"));
    }
    return text;
}

bool IniFile::save() const
{
    if (m_path.isEmpty() || m_keepExisting || occupiedByOther(m_path))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(toText().toUtf8());
    return file.commit();
}
