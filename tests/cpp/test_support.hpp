// Small helpers shared by the tests: temporary folders, environment changes
// that undo themselves, and a plain HTTP client.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// Owns a fresh, uniquely named folder under the system temp directory and deletes it with
// everything inside when it goes out of scope.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kelmora-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if the folder is already
        // gone.
        fs::remove_all(path, ec);
    }
};

// Sets (or, with nothing, unsets) a variable until the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        // The previous value is saved before any change, so the destructor can restore it.
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        value ? ::setenv(name_.c_str(), value->c_str(), 1) : ::unsetenv(name_.c_str());
    }
    // A variable that was unset before construction is unset again rather than left empty.
    ~ScopedEnv() { old_ ? ::setenv(name_.c_str(), old_->c_str(), 1) : ::unsetenv(name_.c_str()); }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

inline std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeAll(const fs::path& file, const std::string& text) {
    // The temporary stream truncates an existing file, and the text is written when it closes at
    // the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
}

struct Response {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    // Lookups must use lower-case names, because request() lower-cases every header name it
    // stores.
    bool has(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

// One request on a fresh connection. Host defaults to 127.0.0.1:port.
inline Response request(unsigned short port, const std::string& method, const std::string& target,
                        const std::string& body = "",
                        std::vector<std::pair<std::string, std::string>> headers = {}) {
    net::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect({net::ip::make_address_v4("127.0.0.1"), port});
    http::request<http::string_body> req;
    req.method_string(method);
    req.target(target);
    req.version(11);
    bool hostGiven = false;
    for (auto& [name, value] : headers) {
        req.set(name, value);
        // Any casing of Host counts as given, so the default is not added as a second Host field.
        if (beast::iequals(name, "host")) hostGiven = true;
    }
    if (!hostGiven) req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    req.body() = body;
    // A POST with an empty body still gets Content-Length: 0.
    if (!body.empty() || method == "POST") req.prepare_payload();

    http::write(socket, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // This removes the parser's default body size limit, so large bodies are read whole.
    parser.body_limit(boost::none);
    // A HEAD answer may carry a Content-Length with no body, and without skip the read would wait
    // for body bytes that never come.
    if (method == "HEAD") parser.skip(true);
    http::read(socket, buffer, parser);
    Response out;
    out.status = parser.get().result_int();
    for (const auto& field : parser.get()) {
        std::string name(field.name_string());
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // If a header name repeats, only its last value is kept.
        out.headers[name] = std::string(field.value());
    }
    out.body = parser.get().body();
    return out;
}

inline unsigned short freePort() {
    net::io_context ioc;
    // Port 0 lets the OS choose a port, which is released when the acceptor closes, so it is free
    // only until something else takes it.
    tcp::acceptor acceptor(ioc, {net::ip::make_address_v4("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

} // namespace testing_support
