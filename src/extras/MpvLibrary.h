#pragma once

#include <QString>

#include <mpv/client.h>

// libmpv, loaded the first time a player is made. Linked to the program it
// would load some ninety more libraries at every start (the batch mode's
// and the window's), and every tool the program starts would be forked from
// that larger process; only the preview player needs it.
struct MpvApi {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_set_property_string) setPropertyString = nullptr;
    decltype(&::mpv_get_property) getProperty = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
};

// The library's functions, loaded once (thread-safe); nullptr when the
// library or one of its functions is missing, with the reason in *why.
const MpvApi *LoadMpv(QString *why = nullptr);
