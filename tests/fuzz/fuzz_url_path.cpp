// Fuzzes the path handling of the router: percent-decoding, cleaning, the
// Location of the redirect to the clean form and the extension lookup.
//   - a clean path starts with "/", has no doubled slash and no "." or ".."
//     segment, and cleaning it again changes nothing;
//   - a path that is already clean is left alone (no redirect);
//   - the Location of the redirect decodes back to exactly the clean path (so
//     following it never redirects again) and can never point off the site
//     ("//host", "/\host") or break the header line.
// The server's source is included whole so its internal helpers are reachable.
#include "../../launcher/server.cpp"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view got) {
    std::fprintf(stderr, "%s\n  input: %.*s\n  got:   %.*s\n", what, static_cast<int>(input.size()),
                 input.data(), static_cast<int>(got.size()), got.data());
    std::abort();
}

bool isClean(std::string_view p) {
    if (p.empty() || p[0] != '/') return false;
    if (p == "/") return true;
    if (p.find("//") != std::string_view::npos) return false;
    std::size_t i = 1;
    while (i <= p.size()) {
        std::size_t next = p.find('/', i);
        if (next == std::string_view::npos) next = p.size();
        const std::string_view part = p.substr(i, next - i);
        if (part == "." || part == "..") return false;
        if (part.empty() && next != p.size()) return false;
        i = next + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);

    const auto decoded = launcher::decodeUrlPath(raw);
    if (decoded && decoded->size() > raw.size()) fail("decoding grew the path", raw, *decoded);

    // The router cleans only decoded paths that start with "/".
    std::string path = decoded ? *decoded : std::string(raw);
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');

    const std::string clean = launcher::cleanUrlPath(path);
    if (!isClean(clean)) fail("cleaned path is not clean", path, clean);
    if (launcher::cleanUrlPath(clean) != clean) fail("cleaning twice changes the path", path, clean);
    if (isClean(path) && clean != path) fail("a clean path was changed", path, clean);

    const std::string location = launcher::escapeUrlPath(clean);
    if (location.size() < 1 || location[0] != '/') fail("Location does not start with /", path, location);
    if (location.size() > 1 && (location[1] == '/' || location[1] == '\\'))
        fail("Location leaves the site", path, location);
    for (const char c : location)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\' || c == '?' || c == '#')
            fail("Location holds a raw byte it must escape", path, location);
    const auto back = launcher::decodeUrlPath(location);
    if (!back || *back != clean) fail("Location does not lead back to the clean path", path, location);

    const std::string_view ext = launcher::extensionOf(clean);
    if (!ext.empty() && (ext[0] != '.' || clean.compare(clean.size() - ext.size(), ext.size(), ext) != 0))
        fail("extension is not a dotted suffix", clean, ext);
    (void)launcher::contentTypeFor(ext);
    return 0;
}
