#include "ToolMain.h"

#include <QFile>

#include <cstdio>
#include <taglib/tdebuglistener.h>

QStringList ToolArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QFile::decodeName(argv[i]));
    while (!args.isEmpty() && args.first().trimmed().isEmpty())
        args.removeFirst();
    return args;
}

static void printTo(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void PrintLine(const QString &line)
{
    printTo(stdout, line);
}

void PrintError(const QString &line)
{
    printTo(stderr, line);
}

namespace
{
class SilentListener : public TagLib::DebugListener
{
public:
    void printMessage(const TagLib::String &) override {}
};
} // namespace

void SilenceTagLib()
{
    static SilentListener listener;
    TagLib::setDebugListener(&listener);
}
