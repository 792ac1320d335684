#include "extras/MpvLibrary.h"

#include "common/LibrarySymbol.h"

namespace {

// The soname of the libmpv whose header the program is built against.
constexpr char MpvSoname[] = "libmpv.so.2";

struct Loaded {
    MpvApi api;
    QString error;
    bool ok = false;
};

Loaded load()
{
    Loaded loaded;
    void *module = dlopen(MpvSoname, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        loaded.error = QStringLiteral("the playback library (") + QLatin1String(MpvSoname) +
                       QStringLiteral(") could not be loaded: ") + QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    MpvApi &api = loaded.api;
    const bool all = BindSymbol(module, "mpv_create", api.create) &&
                     BindSymbol(module, "mpv_initialize", api.initialize) &&
                     BindSymbol(module, "mpv_terminate_destroy", api.terminateDestroy) &&
                     BindSymbol(module, "mpv_error_string", api.errorString) &&
                     BindSymbol(module, "mpv_set_option_string", api.setOptionString) &&
                     BindSymbol(module, "mpv_set_property", api.setProperty) &&
                     BindSymbol(module, "mpv_set_property_string", api.setPropertyString) &&
                     BindSymbol(module, "mpv_get_property", api.getProperty) &&
                     BindSymbol(module, "mpv_command", api.command) &&
                     BindSymbol(module, "mpv_wait_event", api.waitEvent);
    if (!all) {
        loaded.error = QStringLiteral("the playback library (") + QLatin1String(MpvSoname) +
                       QStringLiteral(") lacks a function the player needs");
        return loaded;
    }
    // Kept loaded for the program's life: players come and go.
    loaded.ok = true;
    return loaded;
}

} // namespace

const MpvApi *LoadMpv(QString *why)
{
    static const Loaded loaded = load();
    if (!loaded.ok) {
        if (why)
            *why = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}
