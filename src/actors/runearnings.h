#pragma once
// The coins a run has earned so far: the coin balance now less the balance when the scene was
// built. Nothing is spent during a run, so the difference is what the street, the kills and the
// coin meter paid. Shown on the final panel beside the balance itself.

#include <cstdint>

#include "platform/behaviour.h"
#include "platform/fields.h"

namespace platform {
class Text;
}

class runearnings : public platform::Behaviour {
public:
    platform::Text* label = nullptr;  // refreshed every frame while it is shown

    static const platform::Bindings& bindings();

private:
    void on_create() override;
    void on_frame() override;
    std::int32_t start_ = 0;
};
