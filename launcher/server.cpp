#include "server.hpp"

#include "json_check.hpp"
#include "platform.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace launcher {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr auto headerDeadline = std::chrono::seconds(5);
// An unread body smaller than this is skipped so the connection can be kept.
constexpr std::size_t discardLimit = 256 * 1024;
// From this size on, a posted body is checked and written at the same time.
constexpr std::size_t parallelCheckSize = 1 << 20;

bool iequals(std::string_view a, std::string_view b) { return beast::iequals(a, b); }

} // namespace

// ---------------------------------------------------------------------------
// URL paths and content types

std::optional<std::string> decodeUrlPath(std::string_view raw) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        if (i + 2 >= raw.size()) return std::nullopt;
        const int hi = hex(raw[i + 1]), lo = hex(raw[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string cleanUrlPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t next = path.find('/', i);
        if (next == std::string_view::npos) next = path.size();
        const std::string_view part = path.substr(i, next - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = next + 1;
    }
    std::string out;
    for (const auto& part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty()) return "/";
    // A trailing slash is part of the name ("/api/state/" is not "/api/state").
    if (!path.empty() && path.back() == '/') out += '/';
    return out;
}

std::string_view extensionOf(std::string_view name) {
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == '/' || name[i] == '\\') return {};
        if (name[i] == '.') return name.substr(i);
    }
    return {};
}

std::string_view contentTypeFor(std::string_view extension) {
    // Fixed on every platform: a system-wide mapping of ".js" or ".html" to some
    // other type must not break the page.
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".png", "image/png"},
        {".webp", "image/webp"},
    };
    for (const auto& [ext, type] : table)
        if (iequals(ext, extension)) return type;
    return {};
}

namespace {

std::string escapeUrlPath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) ||
            std::string_view("-_.~$&+,/:;=@").find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Replies

// A response whose body is either static (an embedded file) or owned here.
struct Reply {
    http::response<http::span_body<const char>> res;
    std::string owned;

    void body(std::string text) {
        owned = std::move(text);
        res.body() = {owned.data(), owned.size()};
    }
    void staticBody(std::string_view data) { res.body() = {data.data(), data.size()}; }
};

// The one form of every failure answer: status, two headers, message and a line feed.
void errorReply(Reply& r, http::status status, std::string_view message) {
    r.res.result(status);
    r.res.set(http::field::content_type, "text/plain; charset=utf-8");
    r.res.set("X-Content-Type-Options", "nosniff");
    r.body(std::string(message) + "\n");
}

void jsonReply(Reply& r, std::string_view contentType, std::string body) {
    r.res.result(http::status::ok);
    r.res.set(http::field::content_type, contentType);
    r.body(std::move(body));
}

// Body buffers kept between posts (two at most), handed out for one request.
class SpareBuffer {
  public:
    SpareBuffer() {
        std::lock_guard lock(mutex());
        if (!spare().empty()) {
            text_ = std::move(spare().back());
            spare().pop_back();
        }
        text_.clear();
    }
    ~SpareBuffer() {
        std::lock_guard lock(mutex());
        if (spare().size() < 2) spare().push_back(std::move(text_));
    }
    std::string& operator*() { return text_; }

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& spare() {
        static std::vector<std::string> v;
        return v;
    }
    std::string text_;
};

} // namespace

// ---------------------------------------------------------------------------
// Server state and one connection

struct Server::State {
    ServerOptions options;
    net::io_context ioc;
    tcp::acceptor acceptor{ioc};
    unsigned short port = 0;

    // Locks of one document file: `writer` keeps POSTs apart from the write of
    // the temporary file to the rename; `readers` keeps a GET from running
    // while the file is being replaced.
    struct FileLocks {
        std::mutex writer;
        std::shared_mutex readers;
    };
    std::mutex locksGuard;
    std::map<std::string, std::unique_ptr<FileLocks>> locks;
    std::atomic<bool> stopping{false};
    // The accepted Host values and the app's own origins, for the bound port.
    std::string hosts[2], origins[2];

    FileLocks& locksFor(const std::string& path) {
        std::lock_guard guard(locksGuard);
        auto& slot = locks[path];
        if (!slot) slot = std::make_unique<FileLocks>();
        return *slot;
    }
};

namespace {

using Parser = http::request_parser<http::buffer_body>;

class Session {
  public:
    Session(std::shared_ptr<Server::State> state, std::unique_ptr<net::io_context> ioc,
            tcp::socket socket)
        : state_(std::move(state)), ioc_(std::move(ioc)), stream_(std::move(socket)) {}

    void run() {
        beast::error_code ec;
        stream_.socket().set_option(tcp::no_delay(true), ec);
        // Reads are sized by the buffer's free room: without this a large body
        // arrives 512 bytes per system call.
        buffer_.reserve(1 << 16);
        for (bool first = true;; first = false) {
            if (!first && buffer_.size() == 0) {
                // An idle keep-alive connection waits for its next request
                // without limit; the header deadline starts with its first bytes.
                const std::size_t n = stream_.socket().read_some(buffer_.prepare(4096), ec);
                if (ec) return;
                buffer_.commit(n);
            }
            Parser parser;
            parser.header_limit(1 << 20);
            parser.body_limit(boost::none);
            parser.eager(false);
            // Most requests arrive whole: parse what is there before waiting.
            ec = {};
            if (buffer_.size() > 0) buffer_.consume(parser.put(buffer_.data(), ec));
            if (!parser.is_header_done() && (!ec || ec == http::error::need_more)) {
                stream_.expires_after(headerDeadline);
                ec = await([&](auto handler) {
                    http::async_read_header(stream_, buffer_, parser, handler);
                });
            }
            stream_.expires_never();
            if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
                ec == net::error::eof || ec == net::error::connection_reset)
                return;
            if (ec) {
                // Not HTTP: answer once, then hang up.
                Reply r;
                r.res.version(11);
                errorReply(r, http::status::bad_request, "bad request");
                r.res.keep_alive(false);
                r.res.prepare_payload();
                http::write(stream_, r.res, ec);
                closeGracefully();
                return;
            }
            if (!serve(parser)) {
                closeGracefully();
                return;
            }
        }
    }

  private:
    // Runs one asynchronous operation to completion on this connection's own
    // context, so the header deadline of the stream applies.
    template <class Start> beast::error_code await(Start&& start, std::size_t* bytes = nullptr) {
        beast::error_code result;
        std::size_t n = 0;
        start([&](beast::error_code ec, std::size_t got) {
            result = ec;
            n = got;
        });
        ioc_->restart();
        ioc_->run();
        if (bytes) *bytes = n;
        return result;
    }

    // Answers one request; false when the connection must be closed after it.
    bool serve(Parser& parser) {
        const auto& req = parser.get();
        Reply r;
        r.res.version(req.version());
        bodyTaken_ = false;
        unreadBody_ = 0;
        route(parser, r);

        bool complete;
        if (bodyTaken_) {
            complete = unreadBody_ == 0;
        } else {
            if (!parser.is_done()) skipBody(parser, discardLimit);
            complete = parser.is_done();
        }
        const bool keep = req.keep_alive() && complete;
        r.res.keep_alive(keep);
        r.res.prepare_payload();
        // HEAD gets the headers of the full answer and no body.
        if (req.method() == http::verb::head) r.res.body() = {};

        beast::error_code ec;
        http::write(stream_, r.res, ec);
        return keep && !ec;
    }

    void route(Parser& parser, Reply& r) {
        const auto& req = parser.get();
        const Server::State& st = *state_;

        // Only our own names: a page on another site must not reach us through a
        // name that resolves to this machine.
        const std::string_view host = req[http::field::host];
        if (!iequals(host, st.hosts[0]) && !iequals(host, st.hosts[1]))
            return errorReply(r, http::status::forbidden, "forbidden");

        const std::string_view target = req.target();
        const std::size_t q = target.find('?');
        const std::string_view rawPath = target.substr(0, q);
        const std::string_view query = q == std::string_view::npos ? "" : target.substr(q + 1);
        const auto path =
            rawPath.empty() || rawPath[0] != '/' ? std::nullopt : decodeUrlPath(rawPath);
        if (!path) return errorReply(r, http::status::bad_request, "bad request");
        const std::string clean = cleanUrlPath(*path);

        // The documents answer only the app's own page: a cross-site form or
        // fetch could otherwise replace them without any preflight.
        if (clean.rfind("/api/", 0) == 0) {
            const auto origin = req.find(http::field::origin);
            const bool ownOrigin = origin == req.end() || origin->value() == st.origins[0] ||
                                   origin->value() == st.origins[1];
            if (!ownOrigin || iequals(req["Sec-Fetch-Site"], "cross-site"))
                return errorReply(r, http::status::forbidden, "forbidden");
        }

        if (clean != *path) return redirect(r, clean, query);
        if (clean == "/api/state") return jsonFile(r, parser, "state.json");
        if (clean == "/api/account") return jsonFile(r, parser, "account.json");
        if (clean == "/api/heartbeat") return heartbeat(r);
        serveAsset(r, clean);
    }

    static void redirect(Reply& r, const std::string& clean, std::string_view query) {
        std::string location = escapeUrlPath(clean);
        if (!query.empty()) location += "?" + std::string(query);
        r.res.result(http::status::moved_permanently);
        r.res.set(http::field::location, location);
    }

    static void heartbeat(Reply& r) { jsonReply(r, "application/json", R"({"ok":true})"); }

    void jsonFile(Reply& r, Parser& parser, const char* fileName) {
        const std::string path = state_->options.dataDir() + platform::separator + fileName;
        const std::string_view method = parser.get().method_string();

        if (method == "GET") {
            std::string content, error;
            platform::ReadResult result;
            {
                std::shared_lock lock(state_->locksFor(path).readers);
                result = platform::readFile(path, content, error);
            }
            if (result == platform::ReadResult::notFound)
                return jsonReply(r, "application/json", "null");
            if (result == platform::ReadResult::failed)
                return errorReply(r, http::status::internal_server_error, error);
            return jsonReply(r, "application/json; charset=utf-8", std::move(content));
        }
        if (method != "POST")
            return errorReply(r, http::status::method_not_allowed, "method not allowed");

        // A kept buffer: the memory of a fresh 20 MiB one costs more to map in
        // than the body takes to arrive.
        SpareBuffer body;
        if (const auto ec = readBody(parser, *body, bodyLimit))
            return errorReply(r, http::status::bad_request, ec.message());

        // A large body is checked while it is written to its temporary file:
        // a save then costs little more than the write itself.
        auto& fileLocks = state_->locksFor(path);
        std::lock_guard writing(fileLocks.writer);
        std::string temp, error;
        bool valid;
        if ((*body).size() >= parallelCheckSize) {
            auto check =
                std::async(std::launch::async, [&body] { return isWellFormedJson(*body); });
            error = platform::writeTemp(path, *body, temp);
            valid = check.get();
        } else {
            valid = isWellFormedJson(*body);
            if (valid) error = platform::writeTemp(path, *body, temp);
        }
        if (!valid) {
            if (error.empty() && !temp.empty()) platform::removeFile(temp);
            return errorReply(r, http::status::bad_request, "invalid json");
        }
        if (error.empty()) {
            std::unique_lock replacing(fileLocks.readers);
            error = platform::commitTemp(temp, path);
        }
        if (!error.empty()) return errorReply(r, http::status::internal_server_error, error);
        jsonReply(r, "application/json", R"({"ok":true})");
    }

    void serveAsset(Reply& r, const std::string& path) {
        std::string_view name = path;
        name.remove_prefix(1);
        if (name.empty() || name == "index.html") name = "app.html";
        // Never look a name with ".." up, whatever the tree would say.
        if (name.find("..") != std::string_view::npos)
            return errorReply(r, http::status::not_found, "404 page not found");
        const auto& tree = *state_->options.assets;
        const auto found = tree.find(name);
        if (found == tree.end())
            return errorReply(r, http::status::not_found, "404 page not found");

        const std::string_view ext = extensionOf(name);
        std::string_view type = contentTypeFor(ext);
        if (ext == ".webmanifest") type = "application/manifest+json";
        r.res.result(http::status::ok);
        if (!type.empty()) r.res.set(http::field::content_type, type);
        r.res.set(http::field::cache_control, "no-store");
        r.staticBody(found->second);
    }

    // Reads the body into `out`, stopping after `limit` bytes without error.
    beast::error_code readBody(Parser& parser, std::string& out, std::size_t limit) {
        beast::error_code ec;
        if (parser.is_done()) return ec;
        // A client that asked first gets its go-ahead now that the body is wanted.
        if (iequals(parser.get()[http::field::expect], "100-continue")) {
            static constexpr std::string_view go = "HTTP/1.1 100 Continue\r\n\r\n";
            net::write(stream_, net::buffer(go.data(), go.size()), ec);
            if (ec) return ec;
        }
        const auto length = parser.content_length();
        if (length && !parser.chunked()) {
            // Known length: straight from the socket into the body, in large
            // reads, with room for the check's padding.
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(*length, limit));
            out.reserve(want + jsonPadding);
            out.resize(want);
            std::size_t got = net::buffer_copy(net::buffer(out.data(), want), buffer_.data());
            buffer_.consume(got);
            if (got < want)
                got += net::read(stream_, net::buffer(out.data() + got, want - got), ec);
            out.resize(got);
            unreadBody_ = *length - got;
            bodyTaken_ = true;
            return ec;
        }
        while (!parser.is_done() && out.size() < limit) {
            const std::size_t before = out.size();
            const std::size_t room = std::min<std::size_t>(limit - before, 1 << 20);
            out.resize(before + room);
            parser.get().body().data = out.data() + before;
            parser.get().body().size = room;
            http::read(stream_, buffer_, parser, ec);
            out.resize(before + room - parser.get().body().size);
            if (ec == http::error::need_buffer) ec = {};
            if (ec) return ec;
        }
        return ec;
    }

    // Skips up to `limit` bytes of a body no handler wanted.
    void skipBody(Parser& parser, std::size_t limit) {
        char scratch[16384];
        std::size_t skipped = 0;
        beast::error_code ec;
        while (!parser.is_done() && skipped < limit) {
            parser.get().body().data = scratch;
            parser.get().body().size = sizeof scratch;
            http::read(stream_, buffer_, parser, ec);
            skipped += sizeof scratch - parser.get().body().size;
            if (ec && ec != http::error::need_buffer) return;
        }
    }

    // Stops sending, then reads what the client still sends for a short while,
    // so that closing does not reset the connection before it read our answer.
    void closeGracefully() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.expires_after(std::chrono::seconds(5));
        char scratch[65536];
        while (!ec) {
            ec = await(
                [&](auto handler) { stream_.async_read_some(net::buffer(scratch), handler); });
        }
        stream_.socket().close(ec);
    }

    std::shared_ptr<Server::State> state_;
    std::unique_ptr<net::io_context> ioc_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    // Set when a body was read past the parser (known length): how much of it
    // was left unread.
    bool bodyTaken_ = false;
    std::uint64_t unreadBody_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Listening

// The app window is started by this process: it must not inherit the listener
// or a client connection, or a browser could hold the port after the launcher
// is gone. (Windows children inherit no handles: CreateProcessW is told so.)
template <class Socket>
void keepFromChildren(Socket& socket) {
#ifndef _WIN32
    ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
#else
    (void)socket;
#endif
}

Server::Server(std::shared_ptr<State> state) : state_(std::move(state)) {}

Server::~Server() = default;

std::unique_ptr<Server> Server::listen(const ServerOptions& options) {
    auto state = std::make_shared<State>();
    state->options = options;
    beast::error_code ec;
    auto& acceptor = state->acceptor;
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), options.port);
    acceptor.open(endpoint.protocol(), ec);
    if (ec) return nullptr;
    keepFromChildren(acceptor);
#ifdef _WIN32
    // Never SO_REUSEADDR here: it would let a second launcher bind the same
    // port, and that one must take the forwarding course instead.
    using exclusive = net::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    acceptor.set_option(exclusive(true), ec);
#else
    // Lets a restarted launcher bind while old connections linger in TIME_WAIT.
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    acceptor.bind(endpoint, ec);
    if (ec) return nullptr;
    acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return nullptr;
    state->port = acceptor.local_endpoint(ec).port();
    if (ec) return nullptr;
    const std::string port = std::to_string(state->port);
    state->hosts[0] = "127.0.0.1:" + port;
    state->hosts[1] = "localhost:" + port;
    state->origins[0] = "http://" + state->hosts[0];
    state->origins[1] = "http://" + state->hosts[1];
    return std::unique_ptr<Server>(new Server(std::move(state)));
}

unsigned short Server::port() const { return state_->port; }

void Server::run() {
    for (;;) {
        auto ioc = std::make_unique<net::io_context>(1);
        tcp::socket socket(*ioc);
        beast::error_code ec;
        state_->acceptor.accept(socket, ec);
        if (state_->stopping) {
            state_->acceptor.close(ec);
            return;
        }
        if (ec) {
            // Out of descriptors and the like: wait a moment and go on.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        keepFromChildren(socket);
        std::thread([state = state_, ioc = std::move(ioc), socket = std::move(socket)]() mutable {
            Session(std::move(state), std::move(ioc), std::move(socket)).run();
        }).detach();
    }
}

void Server::stop() {
    // The accepting thread owns the listener; wake it with one connection.
    if (state_->stopping.exchange(true)) return;
    net::io_context ioc;
    tcp::socket wake(ioc);
    beast::error_code ec;
    wake.connect({net::ip::make_address_v4("127.0.0.1"), state_->port}, ec);
}

} // namespace launcher
