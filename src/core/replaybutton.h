#pragma once
// A button that plays a kept run again ("last": the run just ended; "best": the best run). One
// whose `needs` names a run the game does not keep is hidden when its scene is built.

#include <string>

#include "platform/behaviour.h"
#include "platform/fields.h"

class ReplayButton : public platform::Behaviour {
public:
    std::string needs;

    void watch(const std::string& which);

    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();

private:
    void on_create() override;
};
