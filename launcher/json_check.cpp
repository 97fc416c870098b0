#include "json_check.hpp"

#include <cstring>
#include <memory>
#include <mutex>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <simdjson.h>
#include <vector>

namespace launcher {

static_assert(jsonPadding >= simdjson::SIMDJSON_PADDING);

namespace {

// Receives RapidJSON's events; it keeps nothing, it only refuses what that
// parser itself lets through.
struct Checker : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Checker> {
    unsigned depth = 0;

    bool Default() { return true; }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return true; }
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
    // A lone "\udc00" escape comes out as the bytes of a surrogate (ED B0..BF),
    // which is not UTF-8: refuse it here. Keys come through here too.
    bool String(const char* s, rapidjson::SizeType length, bool) {
        const char* end = s + length;
        for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, '\xED', end - p)));
             ++p)
            if (p + 1 < end && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0) return false;
        return true;
    }
};

// The slower, event-based check: it takes numbers by their form only.
bool wellFormedByForm(const std::string& text) {
    // RapidJSON reads a NUL byte as the end of its input.
    if (std::memchr(text.data(), '\0', text.size())) return false;
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader reader;
    Checker checker;
    // Iterative: nesting depth costs heap, never stack.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag |
                               rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    return !reader.Parse<flags>(stream, checker).IsError();
}

// Parsers kept between checks: a fresh one costs more in memory set-up than
// the parse itself. Two are kept, one per document being saved at once.
class ParserPool {
  public:
    std::unique_ptr<simdjson::dom::parser> take() {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return std::make_unique<simdjson::dom::parser>();
        auto parser = std::move(spare_.back());
        spare_.pop_back();
        return parser;
    }
    void give(std::unique_ptr<simdjson::dom::parser> parser) {
        std::lock_guard lock(mutex_);
        if (spare_.size() < 2) spare_.push_back(std::move(parser));
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<simdjson::dom::parser>> spare_;
};

simdjson::error_code check(simdjson::dom::parser& parser, const std::string& text) {
    if (parser.capacity() < text.size() || parser.max_depth() != maxJsonDepth)
        if (const auto error = parser.allocate(text.size(), maxJsonDepth)) return error;
    // The full parse checks everything: UTF-8, escapes (a lone surrogate
    // included), control characters such as NUL, numbers, and the nesting.
    return text.capacity() - text.size() >= jsonPadding
               ? parser.parse(text.data(), text.size(), false).error()
               : parser.parse(simdjson::padded_string(text)).error();
}

} // namespace

bool isWellFormedJson(const std::string& text) {
    static ParserPool pool;
    auto parser = pool.take();
    const auto error = check(*parser, text);
    pool.give(std::move(parser));
    // simdjson refuses integers beyond 64 bits, which JSON.stringify writes
    // (1e20 as "100000000000000000000"): a document with a number simdjson
    // cannot take gets the check that looks at a number's form only.
    if (error == simdjson::NUMBER_ERROR) return wellFormedByForm(text);
    return error == simdjson::SUCCESS;
}

} // namespace launcher
