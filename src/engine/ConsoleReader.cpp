#include "engine/ConsoleReader.h"

namespace {
constexpr int TabWidth = 8;
// What a line costs the memory budget beyond its characters (the string's
// header and the list's slot), so that a flood of empty lines is bounded too.
constexpr qsizetype LineOverhead = 32;
} // namespace

QVector<HandedLine> ConsoleReader::feed(const QByteArray &chunk)
{
    QVector<HandedLine> handed;
    const QString text = m_decoder(chunk);
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = units[i];
        if (QChar::isSurrogate(c)) {
            // The decoder only gives whole pairs; anything else is shown as
            // the replacement character.
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
            else
                c = QChar::ReplacementCharacter;
        }
        switch (c) {
        case U'\n':
            handed.append({currentText(), m_currentHanded});
            m_line.clear();
            m_pos = 0;
            m_text.clear();
            m_textStale = false;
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
            for (int t = 0; t < TabWidth; ++t)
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

// Writes one character at the write position: over the old text, at the end
// while the line has room, or nowhere once it is full.
void ConsoleReader::put(char32_t c)
{
    if (m_pos < m_line.size()) {
        if (m_line[m_pos] != c) {
            m_line[m_pos] = c;
            m_textStale = true;
        }
    } else if (m_line.size() < MaxLineLength) {
        m_line.push_back(c);
        m_textStale = true;
    }
    ++m_pos;
}

const QString &ConsoleReader::currentText()
{
    if (m_textStale) {
        m_text = QString::fromUcs4(m_line.data(), qsizetype(m_line.size()));
        m_textStale = false;
    }
    return m_text;
}

// --- CapturedOutput ---

void CapturedOutput::setSpoolFile(const QString &path)
{
    m_spool.reset();
    m_spoolPath = path;
    clear();
}

bool CapturedOutput::openSpool()
{
    m_spool.reset();
    m_spoolBytes = 0;
    m_spoolLines = 0;
    if (m_spoolPath.isEmpty())
        return false;
    // Unbuffered: each batch is one write whose result is known at once.
    auto file = std::make_unique<QFile>(m_spoolPath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    m_spool = std::move(file);
    return true;
}

void CapturedOutput::add(const HandedLine &line)
{
    if (line.continuesPrevious && m_hasLast) {
        m_last = line.text;
        return;
    }
    if (m_hasLast)
        commit(m_last);
    m_last = line.text;
    m_hasLast = true;
}

// A line that can no longer be replaced.
void CapturedOutput::commit(const QString &text)
{
    m_tail.append(text);
    if (m_tail.size() > TailLines)
        m_tail.removeFirst();
    m_memory.append(text);
    m_memoryCost += text.size() + LineOverhead;
    if (m_spool) {
        if (m_memory.size() >= SpoolBatchLines || m_memoryCost >= SpoolBatchCharacters)
            writeBatch();
    } else {
        keepWithinBudget();
    }
}

void CapturedOutput::writeBatch()
{
    if (!m_spool || m_memory.isEmpty())
        return;
    QByteArray bytes;
    bytes.reserve(m_memoryCost);
    for (const QString &text : std::as_const(m_memory)) {
        bytes += text.toUtf8();
        bytes += '\n';
    }
    if (m_spool->write(bytes) == bytes.size()) {
        m_spoolBytes += bytes.size();
        m_spoolLines += m_memory.size();
        m_memory.clear();
        m_memoryCost = 0;
        return;
    }
    // The file takes no more (disk full, removed folder): what it holds stays
    // the spooled part, a batch written in part is cut off again, and the
    // capture goes on in memory within its budget.
    m_spool->resize(m_spoolBytes);
    m_spool.reset();
    keepWithinBudget();
}

void CapturedOutput::keepWithinBudget()
{
    while (m_memoryCost > MemoryBudget && !m_memory.isEmpty()) {
        m_memoryCost -= m_memory.first().size() + LineOverhead;
        m_memory.removeFirst();
        ++m_dropped;
    }
}

QStringList CapturedOutput::lines() const
{
    return spooled().readAll();
}

QStringList CapturedOutput::tail(int n) const
{
    if (n <= 0)
        return {};
    QStringList last = m_tail;
    if (m_hasLast)
        last.append(m_last);
    return last.mid(qMax<qsizetype>(0, last.size() - n));
}

SpooledLines CapturedOutput::spooled() const
{
    SpooledLines out;
    if (m_spoolLines > 0) {
        out.spoolPath = m_spoolPath;
        out.spoolBytes = m_spoolBytes;
        out.spoolLines = m_spoolLines;
    }
    if (m_dropped > 0)
        out.lines.append(NotKeptLinesText(m_dropped));
    out.lines += m_memory;
    if (m_hasLast)
        out.lines.append(m_last);
    return out;
}

qsizetype CapturedOutput::linesInMemory() const
{
    return m_memory.size() + m_tail.size() + (m_hasLast ? 1 : 0);
}

void CapturedOutput::clear()
{
    m_memory.clear();
    m_memoryCost = 0;
    m_dropped = 0;
    m_tail.clear();
    m_last.clear();
    m_hasLast = false;
    // Opened afresh rather than cut to nothing: should the file have been
    // removed with its folder meanwhile, a new one takes its place (or the
    // capture stays in memory), instead of writing on into a removed file.
    openSpool();
}
