// The front end's files, compiled into the executable (see cmake/embed-assets.cmake).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace launcher {

// File name (relative to the assets folder) -> content.
using AssetTree = std::map<std::string, std::string_view, std::less<>>;

// The tree generated from launcher/assets/ at build time.
const AssetTree& embeddedAssets();

} // namespace launcher
