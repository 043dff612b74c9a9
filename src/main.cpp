#include <csignal>
#include <iostream>

#include "app/launcher.h"

int main(int argc, char** argv) {
    // Past a file-size limit a write fails instead of killing the game, so the store says it
    // cannot save and the game plays on in memory.
    std::signal(SIGXFSZ, SIG_IGN);
    return app::run(argc, argv, std::cout, std::cerr);
}
