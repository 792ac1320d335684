// The web site's replies to the update check of any bytes: the version file
// as the start-up check and the window read it, and the component list.
#include "app/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), int(size));
    ReplyLines(reply);
    const std::optional<int> startup = StartupVersionNumber(reply);
    if (startup && *startup < 0)
        __builtin_trap(); // digits only
    WindowVersionNumber(reply);
    ParseComponentLines(QString::fromUtf8(reply));
    return 0;
}
