// hoofshot-emblem SIZE FILE [maskable]: writes the game's emblem as a SIZE × SIZE PNG, for the
// build to make the desktop's and the browser's icons.

#include <stb_image_write.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "tools/emblem/emblem.h"

int main(int argc, char** argv) {
    const std::string form = argc == 4 ? argv[3] : "";
    int size = 0;
    const std::string text = argc >= 3 ? argv[1] : "";
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (argc < 3 || argc > 4 || failed != std::errc() || end != text.data() + text.size() || size < 1 ||
        size > 4096 || (argc == 4 && form != "maskable")) {
        std::fprintf(stderr, "usage: hoofshot-emblem SIZE FILE [maskable]  (SIZE 1 to 4096 pixels)\n");
        return 2;
    }
    const auto pixels = emblem::draw(size, form == "maskable" ? emblem::Form::maskable : emblem::Form::tile);
    if (!stbi_write_png(argv[2], size, size, 4, pixels.data(), size * 4)) {
        std::fprintf(stderr, "hoofshot-emblem: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
