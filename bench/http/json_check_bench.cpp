// Throughput of the document check on a generated document, next to a
// RapidJSON-only check of the same bytes (iterative, UTF-8 validated).
#include "json_check.hpp"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs f five times and returns the shortest time in seconds. The first run always replaces the
// 1e9 start value. A refused document is reported but still timed.
template <class F> double bestSeconds(F&& f) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!f()) std::printf("unexpected: refused\n");
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

int main(int argc, char** argv) {
    // Without a file argument nothing is measured and the exit code is 2.
    if (argc < 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string doc = ss.str();
    // Decimal megabytes, so MB/s is the byte count divided by 1e6, per second.
    const double mb = doc.size() / 1e6;
    const double ours = bestSeconds([&] { return launcher::isWellFormedJson(doc); });
    // Uses the same RapidJSON flags as the fallback check, but the stock handler accepts every
    // event. There is no depth limit, no surrogate test and no NUL scan, so only the parser itself
    // is timed.
    const double rapid = bestSeconds([&] {
        rapidjson::MemoryStream stream(doc.data(), doc.size());
        rapidjson::Reader reader;
        rapidjson::BaseReaderHandler<> handler;
        constexpr unsigned flags = rapidjson::kParseIterativeFlag |
                                   rapidjson::kParseValidateEncodingFlag |
                                   rapidjson::kParseNumbersAsStringsFlag;
        return !reader.Parse<flags>(stream, handler).IsError();
    });
    std::printf("document check (simdjson DOM):      %6.1f ms, %5.0f MB/s\n", ours * 1e3,
                mb / ours);
    std::printf("RapidJSON only (iterative, UTF-8):  %6.1f ms, %5.0f MB/s\n", rapid * 1e3,
                mb / rapid);
}
