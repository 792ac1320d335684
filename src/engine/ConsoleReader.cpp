#include "engine/ConsoleReader.h"

QVector<HandedLine> ConsoleReader::feed(const QByteArray &chunk)
{
    QVector<HandedLine> handed;
    const QString text = m_decoder(chunk);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\n':
            handed.append({m_line, m_currentHanded});
            m_line.clear();
            m_pos = 0;
            m_currentHanded = false;
            continue;
        case '\r':
            m_pos = 0;
            continue;
        case '\b':
            if (m_pos > 0)
                --m_pos;
            continue;
        case '\t':
            for (int i = 0; i < 8; ++i) {
                if (m_pos < m_line.size())
                    m_line[m_pos] = QLatin1Char(' ');
                else
                    m_line.append(QLatin1Char(' '));
                ++m_pos;
            }
            continue;
        case 0:
        case 7:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
        if (m_pos < m_line.size())
            m_line[m_pos] = c;
        else
            m_line.append(c);
        ++m_pos;
    }
    handed.append({m_line, m_currentHanded});
    m_currentHanded = true;
    return handed;
}

void CapturedOutput::add(const HandedLine &line)
{
    if (line.continuesPrevious && !m_lines.isEmpty())
        m_lines.last() = line.text;
    else
        m_lines.append(line.text);
}
