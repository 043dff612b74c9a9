#pragma once
// One promoted app of the cross-promotion catalogue.

#include <string>

#include "platform/ui.h"

struct AppDetail {
    std::string AppName;                       // shown on the card
    std::string AppPackage;                    // the app's store package id
    const platform::Sprite* AdImag = nullptr;  // the card's picture
    bool ChildApp = false;                     // may be shown when the catalogue is for children
};
