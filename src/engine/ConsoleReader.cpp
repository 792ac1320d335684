#include "engine/ConsoleReader.h"

namespace {
constexpr int TabWidth = 8;
}

QVector<HandedLine> ConsoleReader::feed(const QByteArray &chunk)
{
    QVector<HandedLine> handed;
    const QString text = m_decoder(chunk);
    for (char32_t c : text.toUcs4()) {
        switch (c) {
        case U'\n':
            handed.append({currentText(), m_currentHanded});
            m_line.clear();
            m_pos = 0;
            m_currentHanded = false;
            break;
        case U'\r':
            m_pos = 0;
            break;
        case U'\b':
            if (m_pos > 0)
                --m_pos;
            break;
        case U'\t':
            for (int i = 0; i < TabWidth; ++i)
                put(U' ');
            break;
        case 0:
        case 7:
            put(U' ');
            break;
        default:
            put(c);
            break;
        }
    }
    handed.append({currentText(), m_currentHanded});
    m_currentHanded = true;
    return handed;
}

// Writes one character at the write position: over the old text, or at the end.
void ConsoleReader::put(char32_t c)
{
    if (m_pos < m_line.size())
        m_line[m_pos] = c;
    else
        m_line.push_back(c);
    ++m_pos;
}

QString ConsoleReader::currentText() const
{
    return QString::fromUcs4(m_line.data(), qsizetype(m_line.size()));
}

void CapturedOutput::add(const HandedLine &line)
{
    if (line.continuesPrevious && !m_lines.isEmpty())
        m_lines.last() = line.text;
    else
        m_lines.append(line.text);
}
