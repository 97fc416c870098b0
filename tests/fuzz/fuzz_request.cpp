// Fuzzes one whole connection: the input is the raw bytes a client sends, fed
// through the server's own per-connection code (header reading with its limit,
// the Host and origin checks, routing, redirects, the document endpoints, the
// embedded files, body reading with its limit, the error replies). The
// connection is a socket pair; the client side sends the input, then ends its
// half, and reads every answer.
//   - every answer starts with an HTTP status line;
//   - a stored document is always exactly one well-formed JSON value;
//   - no temporary file is left in the data folder.
// The server's source is included whole so its connection class is reachable.
#include "../../launcher/server.cpp"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Fixture {
    launcher::AssetTree assets{
        {"app.html", "<!doctype html><title>t</title>"},
        {"restaurant-app.js", "'use strict';"},
        {"sw.js", "self;"},
        {"manifest.webmanifest", "{}"},
        {"brand-icon-192.png", "\x89PNG"},
    };
    std::string dir;
    std::shared_ptr<launcher::Server::State> state;

    Fixture() {
        char tmpl[] = "/dev/shm/fuzz-request-XXXXXX";
        char tmpl2[] = "/tmp/fuzz-request-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        if (!made) made = ::mkdtemp(tmpl2);
        if (!made) std::abort();
        dir = made;
        state = std::make_shared<launcher::Server::State>();
        state->options.assets = &assets;
        state->options.dataDir = [d = dir] { return d; };
        state->port = 17873;
    }
    ~Fixture() {
        for (const char* name : {"state.json", "account.json"}) ::unlink((dir + "/" + name).c_str());
        ::rmdir(dir.c_str());
    }
};

[[noreturn]] void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(std::min<size_t>(detail.size(), 300)),
                 detail.data());
    std::abort();
}

std::string readAll(const std::string& path) {
    std::string out, error;
    if (platform::readFile(path, out, error) != platform::ReadResult::ok) return {};
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    namespace net = boost::asio;
    using tcp = net::ip::tcp;

    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) std::abort();

    auto ioc = std::make_unique<net::io_context>(1);
    tcp::socket socket(*ioc);
    boost::system::error_code ec;
    socket.assign(tcp::v4(), sv[0], ec);
    if (ec) std::abort();
    std::thread server([&, ioc = std::move(ioc), socket = std::move(socket)]() mutable {
        launcher::Session(fixture.state, std::move(ioc), std::move(socket)).run();
    });

    // Read the answers while the input is being written, so neither side can
    // block the other on a full socket buffer.
    std::string answers;
    std::thread reader([&] {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(sv[1], buf, sizeof buf);
            if (n <= 0) break;
            answers.append(buf, static_cast<size_t>(n));
        }
    });
    for (size_t at = 0; at < size;) {
        const ssize_t n = ::write(sv[1], data + at, size - at);
        if (n <= 0) break; // the server hung up early
        at += static_cast<size_t>(n);
    }
    ::shutdown(sv[1], SHUT_WR);
    server.join();
    reader.join();
    ::close(sv[1]);

    if (!answers.empty() && answers.rfind("HTTP/1.", 0) != 0) fail("answer without a status line", answers);

    for (const char* name : {"state.json", "account.json"}) {
        const std::string path = fixture.dir + "/" + name;
        if (!platform::exists(path)) continue;
        const std::string stored = readAll(path);
        if (!launcher::isWellFormedJson(stored)) fail("stored document is not well-formed", stored);
    }
    if (DIR* d = ::opendir(fixture.dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string_view name = e->d_name;
            if (name != "." && name != ".." && name != "state.json" && name != "account.json")
                fail("stray file in the data folder", name);
        }
        ::closedir(d);
    }
    return 0;
}
