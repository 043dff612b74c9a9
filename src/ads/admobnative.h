#pragma once
// The native advert panel: each time it is enabled it copies the controller's native advert into
// its widgets and registers them with the advertising SDK.

#include "platform/ads.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class AdmobNative : public platform::Behaviour {
public:
    static inline AdmobNative* Instance = nullptr;
    static const platform::Bindings& bindings();

    // Set with the scene.
    platform::Image* adIcon = nullptr;
    platform::Image* BodyImage = nullptr;
    platform::Image* adChoices = nullptr;
    platform::Text* adHeadline = nullptr;
    platform::Text* adCallToAction = nullptr;
    platform::Text* adAdvertiser = nullptr;

private:
    void on_create() override;
    void on_destroy() override;
    void on_enable() override;
    void DisplayAd(platform::NativeAd* ad);
};
