// The check that guards state.json and account.json.
#include "json_check.hpp"

#include <gtest/gtest.h>

#include <string>

using launcher::isWellFormedJson;
using namespace std::string_literals;

// Each case is checked on its own and streamed into the failure message, so a failing case names
// itself. "-1e-400" is too small for a double, yet it must still pass: the check judges syntax,
// not whether a number fits.
TEST(JsonCheck, AcceptsEveryKindOfValue) {
    const std::string cases[] = {
        "{}",
        "[]",
        "null",
        "true",
        "false",
        "0",
        "-0.5e+10",
        "1.7976931348623157e308",
        "-1e-400",
        "\"\"",
        " \t\r\n{} \n",
        R"({"a":[1,{"b":null}],"c":"\u0041\ud83d\ude00\n"})",
        "\"খাবার ড়য়\"", // precomposed Bengali, UTF-8
        // integers beyond 64 bits, as JSON.stringify writes 1e20 and -1e20
        "100000000000000000000",
        "[-100000000000000000000, 18446744073709551616]",
        "123456789012345678901234567890",
        "{\"a\":[1e20, 184467440737095516150]}",
    };
    for (const auto& text : cases)
        EXPECT_TRUE(isWellFormedJson(text)) << text;
}

// These cover trailing commas, unquoted keys, leading zeros, bare signs and dots, cut-off
// literals, and text left over after one value. "\f" shows that form feed does not count as
// whitespace, and a raw tab inside a string is refused.
TEST(JsonCheck, RefusesWhatIsNotOneWellFormedValue) {
    const std::string cases[] = {
        "",           " ",
        "{",          "}",
        "{}{}",       "[1,]",
        "{\"a\":1,}", "{a:1}",
        "'a'",        "01",
        "1.",         ".5",
        "-",          "+1",
        "NaN",        "Infinity",
        "nul",        "tru",
        "[1 2]",      "{\"a\" 1}",
        "\"a",        "\"\\x\"",
        "\"\\u12\"",  "{} x",
        "\f{}",       "\"tab\there\"",
    };
    for (const auto& text : cases)
        EXPECT_FALSE(isWellFormedJson(text)) << text;
}

// The "s" suffix builds std::string with its full length, so the embedded NULs survive. From a
// plain const char*, "{}\0" would end at the NUL and look like "{}".
TEST(JsonCheck, RefusesNulBytesAnywhere) {
    EXPECT_FALSE(isWellFormedJson("{}\0"s));
    EXPECT_FALSE(isWellFormedJson("\0{}"s));
    EXPECT_FALSE(isWellFormedJson("\"a\0b\""s));
    EXPECT_FALSE(isWellFormedJson("[1,\0 2]"s));
    // Here the NUL is the six characters of an escape, not a raw byte, so it is allowed.
    EXPECT_TRUE(isWellFormedJson("\"a\\u0000b\""s)); // escaped, so well-formed
}

TEST(JsonCheck, RefusesInvalidUtf8) {
    const std::string cases[] = {
        "\"\xff\"",
        "\"\xc3\"",
        "\"\xc0\xaf\"",         // overlong
        "\"\xed\xa0\x80\"",     // encoded surrogate
        "\"\xf4\x90\x80\x80\"", // beyond U+10FFFF
        "\"\xe0\xa4\"",
        "{\"\x80\":1}",
    };
    for (const auto& text : cases)
        EXPECT_FALSE(isWellFormedJson(text)) << text;
}

// Each case pairs a big integer with one fault from the earlier tests, so any leniency in the
// big-number path shows up.
TEST(JsonCheck, BigIntegersDoNotExcuseOtherFaults) {
    // A document with a big integer is checked by the second parser; it must
    // be as strict as the first.
    const std::string cases[] = {
        "[100000000000000000000, \"\\udc00\"]",
        "[100000000000000000000, \"\\ud800\"]",
        std::string("[100000000000000000000]\0", 24),
        "[100000000000000000000, \"\xff\"]",
        "[100000000000000000000,]",
        std::string(20000, '[') + "100000000000000000000",
        "[100000000000000000000, 01]",
    };
    for (const auto& text : cases)
        EXPECT_FALSE(isWellFormedJson(text)) << text;
}

TEST(JsonCheck, RefusesLoneSurrogateEscapes) {
    const std::string cases[] = {
        R"("\ud800")",     R"("\udbff x")",     R"("\udc00")",       R"("\udfff")",
        R"({"\udc00":1})", R"("\ud800\u0041")", R"("\udc00\ud800")", R"(["ok","\ude00"])",
    };
    for (const auto& text : cases)
        EXPECT_FALSE(isWellFormedJson(text)) << text;
    // A high surrogate followed by a low one forms a valid pair. Either half alone, or the two in
    // reverse order, is refused above.
    EXPECT_TRUE(isWellFormedJson(R"("\ud800\udc00")"));
}

// Ten million levels, balanced, left open, or built from a million repeated "{\"a\":" prefixes,
// must all give a plain false. A check that recursed once per level could overflow the stack here.
TEST(JsonCheck, DeepNestingIsRefusedWithoutCrashing) {
    const size_t depth = 10'000'000;
    EXPECT_FALSE(isWellFormedJson(std::string(depth, '[') + std::string(depth, ']')));
    EXPECT_FALSE(isWellFormedJson(std::string(depth, '[')));
    std::string objects;
    for (size_t i = 0; i < 1'000'000; ++i)
        objects += "{\"a\":";
    EXPECT_FALSE(isWellFormedJson(objects));
}

// Exactly maxJsonDepth nested arrays pass and one more fails, so the limit is inclusive. For
// example, with a limit of 2, "[[]]" passes and "[[[]]]" fails.
TEST(JsonCheck, NestingUpToTheLimitIsAccepted) {
    const size_t depth = launcher::maxJsonDepth;
    EXPECT_TRUE(isWellFormedJson(std::string(depth, '[') + std::string(depth, ']')));
    EXPECT_FALSE(isWellFormedJson(std::string(depth + 1, '[') + std::string(depth + 1, ']')));
}
