#pragma once
// One card of the carousel: the app's name and picture, and an install button that opens the
// app's store page.

#include <string>

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class CrossPromoItem : public platform::Behaviour {
public:
    // What a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::Text* Appname = nullptr;
    std::string AppPackage;
    platform::Image* AdImag = nullptr;
    platform::Button* DownloadAppbtn = nullptr;
    // Setting: the store page is <storeaddress>/store/apps/details?id=<AppPackage>.
    std::string storeaddress = "https://play.google.com";

    void DownLoadNow();

private:
    void on_first_frame() override;
};
