#include "app/BatchOptions.h"
#include "app/BatchRun.h"
#include "ui/Application.h"

#include <QString>
#include <QStringList>

int main(int argc, char **argv)
{
    // Batch mode runs on a core application; it is chosen before any
    // application object exists.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (IsBatchCommandLine(arguments))
        return RunBatch(argc, argv);
    return RunSonicMill(argc, argv);
}
