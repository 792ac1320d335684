#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "ui/Application.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {
// "--help" and "--version" answer on the terminal: they need no display, so
// batch mode's parser answers them on a core application.
bool AsksHelpOrVersion(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QStringLiteral("--"))
            return false;
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h") ||
            argument == QStringLiteral("--version"))
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    // Batch mode runs on a core application; it is chosen before any
    // application object exists.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (IsBatchCommandLine(arguments) || AsksHelpOrVersion(arguments))
        return RunBatch(argc, argv);
    // A stray option (mistyped, or one of batch mode's without --batch) is a
    // bad command line: no window opens.
    const QString stray = FirstStrayOption(arguments, QDir::currentPath());
    if (!stray.isEmpty()) {
        const QByteArray text = StrayOptionError(stray).toLocal8Bit() + '\n';
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        return 2;
    }
    return RunSonicMill(argc, argv);
}
