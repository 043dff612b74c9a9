#pragma once
// Slides the death panel in from the right whenever it is shown, in unscaled time, and once it
// has arrived pauses the game under it through the death object's showbanner. The backdrop leads
// and every widget on the panel rides with it, so the buttons and labels arrive together.

#include <vector>

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class death;

class panelslide : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::Widget* panel = nullptr;  // the panel's backdrop, whose rect moves
    death* target = nullptr;
    float seconds = 0.5f;  // length of the slide
    float restx = 560;     // where the panel comes to rest

private:
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;
    void place(float offset);

    struct Rider {
        platform::Widget* widget;
        float restx;
    };
    std::vector<Rider> riders_;                // the panel's widgets with their resting x
    platform::RectTransform* rect_ = nullptr;  // the panel's rectangle, when it is laid out
    float rest_ = 0;                           // its resting position
    float elapsed_ = 0;
    bool arrived_ = true;
};
