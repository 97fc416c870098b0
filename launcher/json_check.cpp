#include "json_check.hpp"

#include <cstring>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace launcher {

namespace {

// Receives the parser's events; it keeps nothing, it only refuses what the
// parser itself lets through.
struct Checker : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Checker> {
    unsigned depth = 0;

    bool Default() { return true; }
    bool RawNumber(const char *, rapidjson::SizeType, bool) { return true; }
    bool StartObject() { return ++depth <= maxJsonDepth; }
    bool EndObject(rapidjson::SizeType) {
        --depth;
        return true;
    }
    bool StartArray() { return ++depth <= maxJsonDepth; }
    bool EndArray(rapidjson::SizeType) {
        --depth;
        return true;
    }
    // The parser turns a lone "\udc00" escape into the bytes of a surrogate
    // (ED B0..BF xx), which is not UTF-8: refuse it here. Keys come through here too.
    bool String(const char *s, rapidjson::SizeType length, bool) {
        const char *end = s + length;
        for (const char *p = s; (p = static_cast<const char *>(std::memchr(p, '\xED', end - p)));
             ++p)
            if (p + 1 < end && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0) return false;
        return true;
    }
};

} // namespace

bool isWellFormedJson(std::string_view text) {
    // The parser reads a NUL byte as the end of its input.
    if (std::memchr(text.data(), '\0', text.size())) return false;
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader reader;
    Checker checker;
    // Iterative: nesting depth costs heap, never stack. Numbers are not
    // converted; only one beyond the range of a double (1e400) is refused, and
    // the page's JSON.stringify never writes such a number.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag |
                               rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    return !reader.Parse<flags>(stream, checker).IsError();
}

} // namespace launcher
