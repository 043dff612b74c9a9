#pragma once
// The full-screen cross-promotion card's owner, one per process: it sizes the card's canvas to
// the screen's pixels and shows the card once, 2 s after it is created.

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/ui.h"

class ShowCrossPromInt : public platform::Behaviour {
public:
    // What a scene file may set and call.
    static const platform::Bindings& bindings();
    static inline ShowCrossPromInt* Instance = nullptr;

    platform::CanvasScaler* _canasScale = nullptr;
    platform::Vec2 _cScale{};  // the screen's size in pixels
    platform::SceneObject* FullSizeAd = nullptr;

    void ShowCrossPromInterstitial();
    void showad();

private:
    void on_create() override;
    void on_destroy() override;
};
