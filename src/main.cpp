#include <iostream>

#include "app/launcher.h"

int main(int argc, char** argv) {
    return app::run(argc, argv, std::cout, std::cerr);
}
