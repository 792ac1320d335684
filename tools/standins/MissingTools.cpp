/*
 * Answers for tools that have no substitute here: it looks up the console's tool name in a table,
 * prints how to get the real tool and fails. The arguments are ignored and no file is touched.
 */
#include "Standins.h"

#include "EncodeReport.h"

namespace {

struct MissingTool {
    const char *name;
    const char *product;
    const char *format;
    const char *howToGet;
};

// Nothing on Debian 12 writes these formats, so there is nothing to stand in with.
const MissingTool MissingTools[] = {
    {"mac", "Monkey's Audio", "APE",
     "build mac from the Monkey's Audio SDK (monkeysaudio.com) and put it on PATH"},
    {"takc", "TAK", "TAK",
     "it exists for Windows only (thbeck.de); put a takc wrapper that runs Takc.exe under Wine on PATH"},
    {"lossywav", "lossyWAV", "lossyWAV",
     "build lossywav from its source (hydrogenaud.io wiki, lossyWAV) and put it on PATH"},
};

} // namespace

int RunMissingTool(StandinConsole &console, const QStringList &)
{
    for (const MissingTool &tool : MissingTools) {
        if (console.toolName() != QLatin1String(tool.name))
            continue;
        // The three texts go in through one arg() call, which fills all places in a single pass,
        // so a percent sign within a text would not be taken for a place.
        console.message(QStringLiteral("%1 is not installed and nothing here can write %2 files; "
                                       "no output written. To get it: %3.")
                            .arg(QLatin1String(tool.product), QLatin1String(tool.format),
                                 QLatin1String(tool.howToGet)));
        return ExitFailed;
    }
    // A name outside the table fails as well, without a message.
    return ExitFailed;
}
