// The browser build compiles stb's font rasteriser and PNG writer itself; the desktop links
// Debian's libstb.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>
