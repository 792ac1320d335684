// Stands for a run while it lives and after it is killed:
//   runjournal_helper <temporary folder> window|batch [<path>...]
// writes this process's run journal naming the paths, either into the
// temporary folder itself (as the window's run does) or into a
// "batch-<pid>" folder it makes there with a scratch file (as a batch run
// does), prints "ready", and waits until it is killed or its standard
// input closes.
#include "engine/RunJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QString folder = args.at(1);
    if (args.at(2) == QLatin1String("batch")) {
        folder += QLatin1Char('/') + BatchWorkFolderName(::getpid());
        QDir().mkpath(folder);
        QFile scratch(folder + QStringLiteral("/scratch.wav"));
        if (!scratch.open(QIODevice::WriteOnly))
            return 1;
    }
    if (!WriteRunJournal(folder, args.mid(3)))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    char byte = 0;
    while (::read(0, &byte, 1) > 0) {
    }
    return 0;
}
