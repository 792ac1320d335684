// SonicMill's stand-in for console tools Debian does not ship. One program, copied
// under each tool's name; it acts on the name it is called by.

#include "EncodeReport.h"
#include "Standins.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace {

using Entry = std::function<int(StandinConsole &, const QStringList &)>;

struct Role {
    const char *name;
    Entry run;
};

const Role Roles[] = {
    {"fdkaac", RunFdkAac},
    {"fhgaacenc", RunFhgAac},
    {"neroAacEnc", RunNeroAac},
    {"qaac", RunQaac},
    {"WMAEncode", RunWmaEncode},
    {"dcaenc", RunDcaEnc},
    {"CUETools.FLACCL.cmd", RunFlaccl},
    {"ttaenc", RunTtaEnc},
    {"aacgain", RunAacGain},
    {"mac", RunMissingTool},
    {"takc", RunMissingTool},
    {"lossywav", RunMissingTool},
};

} // namespace

int main(int argc, char *argv[])
{
    // The name as called, not the resolved executable: symbolic links work too.
    const QString name = QFileInfo(QFile::decodeName(argc > 0 ? argv[0] : "")).fileName();
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    for (const Role &role : Roles) {
        if (name == QLatin1String(role.name)) {
            StandinConsole console(name);
            return role.run(console, args);
        }
    }
    QStringList names;
    for (const Role &role : Roles)
        names << QLatin1String(role.name);
    std::fprintf(stderr, "%s: SonicMill's tool stand-in; call it by one of these names: %s\n",
                 qPrintable(name), qPrintable(names.join(QStringLiteral(", "))));
    return ExitUsage;
}
