#pragma once

#include "app/PlatformActions.h"

// Powers off, restarts or ends the session through systemd-logind on the
// system bus. Each call returns false when logind refuses or is not there.
class LogindPowerActions : public PowerActions
{
public:
    bool powerOff() override;
    bool reboot() override;
    bool logOff() override;
};
