#include "extras/MpvLibrary.h"

#include <dlfcn.h>

namespace {

// The soname of the libmpv whose header the program is built against.
constexpr char MpvSoname[] = "libmpv.so.2";

struct Loaded {
    MpvApi api;
    QString error;
    bool ok = false;
};

template <typename T> bool bind(void *module, const char *name, T &target)
{
    target = reinterpret_cast<T>(dlsym(module, name));
    return target != nullptr;
}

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
    const bool all = bind(module, "mpv_create", api.create) &&
                     bind(module, "mpv_initialize", api.initialize) &&
                     bind(module, "mpv_terminate_destroy", api.terminateDestroy) &&
                     bind(module, "mpv_error_string", api.errorString) &&
                     bind(module, "mpv_set_option_string", api.setOptionString) &&
                     bind(module, "mpv_set_property", api.setProperty) &&
                     bind(module, "mpv_set_property_string", api.setPropertyString) &&
                     bind(module, "mpv_get_property", api.getProperty) &&
                     bind(module, "mpv_command", api.command) &&
                     bind(module, "mpv_wait_event", api.waitEvent);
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
