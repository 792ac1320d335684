#include "common/SpooledLines.h"

#include <QFile>

namespace
{

constexpr qint64 ReadBlockSize = 1024 * 1024;

} // namespace

qint64 SpooledLines::readSpool(const std::function<void(const QByteArray &block)> &take) const
{
    if (spoolLines == 0 || spoolBytes <= 0)
        return 0;
    QFile file(spoolPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 handed = 0;
    qint64 left = spoolBytes;
    QByteArray carry; // the start of a line that goes on in the next block
    while (left > 0) {
        QByteArray block = file.read(qMin(left, ReadBlockSize));
        if (block.isEmpty())
            break;
        left -= block.size();
        const qsizetype end = block.lastIndexOf('\n');
        if (end < 0) {
            carry += block;
            continue;
        }
        QByteArray whole = carry + block.left(end + 1);
        carry = block.mid(end + 1);
        handed += whole.count('\n');
        take(whole);
    }
    return qMin(handed, spoolLines);
}

QStringList SpooledLines::readAll() const
{
    QStringList all;
    const qint64 read = readSpool([&all](const QByteArray &block) {
        QString text = QString::fromUtf8(block);
        text.chop(1); // the block's last line feed
        all += text.split(QLatin1Char('\n'));
    });
    if (read < spoolLines)
        all.append(NotKeptLinesText(spoolLines - read));
    all += lines;
    return all;
}

QString NotKeptLinesText(qint64 count)
{
    return QStringLiteral("[... ") + QString::number(count) +
           QStringLiteral(" earlier lines not kept ...]");
}
