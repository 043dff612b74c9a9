#pragma once
// A marker for a screen that carries the native advert panel: the panel is shown while the
// marker is enabled, and hidden when any marker is disabled.

#include "platform/behaviour.h"
#include "platform/fields.h"

class ShowNativeAdvance : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();

private:
    void on_enable() override;
    void on_disable() override;
};
