#pragma once
// The install's secret: random, shown to the install once, kept by the server only as a hash.

#include <string>
#include <string_view>

namespace server {

// `bytes` random bytes from the system's generator, as lowercase hex.
std::string random_hex(int bytes);
// SHA-256 as lowercase hex. A secret of 32 random bytes needs no slow hash: nothing can guess it.
std::string sha256_hex(std::string_view text);
// Compares in time that does not depend on where the texts differ.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace server
