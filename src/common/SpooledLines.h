#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Lines of text whose older part may live in a spool file rather than in
// memory: the first spoolBytes bytes of spoolPath hold spoolLines lines
// (UTF-8, each ended by a line feed), and lines follow them. A list held
// wholly in memory converts to it implicitly. Copies are cheap: the spooled
// part is only named, and read when asked for.
struct SpooledLines {
    QString spoolPath;
    qint64 spoolBytes = 0;
    qint64 spoolLines = 0;
    QStringList lines;

    SpooledLines() = default;
    SpooledLines(QStringList inMemory) : lines(std::move(inMemory)) {}

    bool isEmpty() const { return spoolLines == 0 && lines.isEmpty(); }

    // Hands the spooled part over in order, in blocks that end at a line end
    // (so each is whole UTF-8 lines, each ended by a line feed). Gives the
    // number of lines handed over: fewer than spoolLines when the file was
    // removed or cut short meanwhile.
    qint64 readSpool(const std::function<void(const QByteArray &block)> &take) const;

    // Every line in order, the spooled ones decoded from the file. Lines the
    // file no longer holds are stood for by one NotKeptLinesText line.
    QStringList readAll() const;
};

// "[... N earlier lines not kept ...]": the line that stands for lines a
// bounded capture let go.
QString NotKeptLinesText(qint64 count);
