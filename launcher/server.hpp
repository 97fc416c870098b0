// The local HTTP service: routing, the document endpoints, the heartbeat and
// the embedded files.
#pragma once

#include "assets.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// Read at most this much of a posted body; the rest is never read.
constexpr std::size_t bodyLimit = 20971520;

// The path part of a request target in clean form ("/" joined segments, no
// "." or "..", no doubled slash; a trailing slash kept).
std::string cleanUrlPath(std::string_view path);

// Percent-decodes a URL path; nothing when an escape is malformed.
std::optional<std::string> decodeUrlPath(std::string_view raw);

// Extension of a name: from the last "." to the end, empty when a "/" or "\"
// comes first or there is no dot.
std::string_view extensionOf(std::string_view name);

// Content type for an extension from the fixed table (empty when unknown).
std::string_view contentTypeFor(std::string_view extension);

struct ServerOptions {
    unsigned short port = 0;              // 0: any free port (tests)
    const AssetTree* assets = nullptr;    // what "/" serves
    std::function<std::string()> dataDir; // folder of state.json and account.json
};

class Server {
  public:
    // Opens the listener on 127.0.0.1; nothing when that fails.
    static std::unique_ptr<Server> listen(const ServerOptions& options);
    ~Server();

    unsigned short port() const;
    // Accepts connections until stop(); each one is served on its own thread.
    void run();
    // Makes run() return and close the listener (connections already accepted
    // run to their end). Join the thread of run() before destroying the server.
    void stop();

    struct State;

  private:
    explicit Server(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

} // namespace launcher
