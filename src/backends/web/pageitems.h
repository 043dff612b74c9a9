#pragma once
// Items of the page's own storage (localStorage) under keys the caller names. A browser may
// refuse any access (storage switched off, a full quota): a read then finds nothing, a write
// says it was refused, and neither throws.

#include <optional>
#include <string>

namespace web::page_items {

std::optional<std::string> read(const std::string& key);
// False when the storage refused it; what was there before stays.
bool write(const std::string& key, const std::string& value);
void remove(const std::string& key);

}  // namespace web::page_items
