#pragma once
// One entry of the archer selection: a look for the horse with its name, two ratings that are
// only shown, and its price in coins.

#include <cstdint>
#include <string>

struct Archer {
    std::string name;
    float speed = 0;  // the bar shows speed / 1000
    float power = 0;  // the bar shows power / 1000
    std::int32_t Price = 0;
};
