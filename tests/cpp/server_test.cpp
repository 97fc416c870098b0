// The local service against a real listener on a loopback port: every row of
// the answer tables, redirects, traversal, limits, the header deadline, the
// refusal of other sites, and many clients at once.
#include "server.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

using namespace launcher;
using namespace testing_support;

namespace {

// Both assets hold non-ASCII UTF-8 text, so body comparisons also check that bytes pass through
// unchanged.
const std::string page = "<!doctype html><title>খাবার</title>\n";
const std::string script = "console.log('ড়য়');\n";

// Each test gets a real Server listening on a loopback port. It serves the in-memory assets and
// finds its data directory through a callback. Its run() blocks on a separate thread until stop().
class Service : public ::testing::Test {
  protected:
    void SetUp() override {
        // The assets cover each content-type case. "notes" has no extension and must be served
        // without any Content-Type header.
        assets = {{"app.html", page},
                  {"restaurant-app.js", script},
                  {"sw.js", "self.x=1;"},
                  {"manifest.webmanifest", "{\"name\":\"x\"}"},
                  {"brand-icon-192.png", "\x89PNG"},
                  {"brand-logo.webp", "RIFFxxxxWEBP"},
                  {"notes", "no extension"}};
        dir = tmp.path / "VontrelSoft" / "Kelmora";
        // The server receives a callback rather than a fixed path. This one creates the directory
        // each time it is called, and a later start() can swap in a directory that cannot exist.
        start([this] {
            fs::create_directories(dir);
            return dir.string();
        });
    }
    void TearDown() override { stop(); }

    // start can be called again inside a test, since it stops any running server first.
    // ASSERT_TRUE in a void helper returns only from start, not from the test.
    void start(std::function<std::string()> dataDir) {
        stop();
        ServerOptions options;
        // The options hold a pointer to the fixture's assets, which are declared before server and
        // so are destroyed after it.
        options.assets = &assets;
        options.dataDir = std::move(dataDir);
        server = Server::listen(options);
        ASSERT_TRUE(server);
        port = server->port();
        // The thread captures a raw pointer, not the unique_ptr, so the server must stay alive
        // until the thread has been joined.
        runner = std::thread([s = server.get()] { s->run(); });
    }
    // The order is required. stop() makes run() return, join waits for the thread to finish, and
    // only then may the server be destroyed.
    void stop() {
        if (!server) return;
        server->stop();
        runner.join();
        server.reset();
    }

    Response call(const std::string& method, const std::string& target,
                  const std::string& body = "",
                  std::vector<std::pair<std::string, std::string>> headers = {}) {
        return request(port, method, target, body, std::move(headers));
    }

    // Sends raw bytes, ends the sending side and returns all that comes back.
    std::string raw(const std::string& text) {
        net::io_context ioc;
        tcp::socket socket(ioc);
        socket.connect({net::ip::make_address_v4("127.0.0.1"), port});
        net::write(socket, net::buffer(text));
        // Ending the sending side tells the server no more bytes will come, so a body shorter than
        // its declared length is seen as cut short.
        socket.shutdown(tcp::socket::shutdown_send);
        std::string out;
        beast::error_code ec;
        char buf[4096];
        // The loop goes on while bytes arrive or no error occurred. It ends when read_some returns
        // 0 with an error, such as end of stream.
        for (size_t n; (n = socket.read_some(net::buffer(buf), ec)) > 0 || !ec;)
            out.append(buf, n);
        return out;
    }

    // This is the Host value the server accepts, used in hand-written requests.
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }

    // Names containing ".tmp" are taken as files left behind by saving. The tests check that none
    // remain after saves, refusals and failures.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".tmp") != std::string::npos)
                names.push_back(e.path().filename().string());
        return names;
    }

    TempDir tmp;
    fs::path dir;
    AssetTree assets;
    std::unique_ptr<Server> server;
    std::thread runner;
    unsigned short port = 0;
};

const std::string notFound = "404 page not found\n";
const std::string plain = "text/plain; charset=utf-8";
const std::string ok = R"({"ok":true})";

// noStore true means "Cache-Control: no-store" must be present. False means the answer has no
// Cache-Control header at all.
struct Row {
    const char* method;
    const char* target;
    int status;
    const char* contentType; // nullptr: no Content-Type header
    std::string body;
    bool noStore;
};

} // namespace

// Heartbeat answers any method, even an unknown one, but only on its exact path. Document routes
// take only uppercase GET and POST, and an empty POST is invalid JSON. Embedded files answer any
// method, with "/" and "/index.html" both giving app.html. File names must match exactly, case
// included.
TEST_F(Service, AnswerTable) {
    const Row rows[] = {
        // heartbeat: every method, the body never read
        {"GET", "/api/heartbeat", 200, "application/json", ok, false},
        {"POST", "/api/heartbeat", 200, "application/json", ok, false},
        {"DELETE", "/api/heartbeat", 200, "application/json", ok, false},
        {"BREW", "/api/heartbeat?x=1", 200, "application/json", ok, false},
        {"HEAD", "/api/heartbeat", 200, "application/json", "", false},
        {"GET", "/api/heartbeat/", 404, "text/plain; charset=utf-8", notFound, false},
        // documents on a fresh data directory
        {"GET", "/api/state", 200, "application/json", "null", false},
        {"GET", "/api/account?x=1", 200, "application/json", "null", false},
        {"HEAD", "/api/state", 405, "text/plain; charset=utf-8", "", false},
        {"PUT", "/api/state", 405, "text/plain; charset=utf-8", "method not allowed\n", false},
        {"DELETE", "/api/account", 405, "text/plain; charset=utf-8", "method not allowed\n", false},
        {"OPTIONS", "/api/state", 405, "text/plain; charset=utf-8", "method not allowed\n", false},
        {"get", "/api/state", 405, "text/plain; charset=utf-8", "method not allowed\n", false},
        {"Post", "/api/account", 405, "text/plain; charset=utf-8", "method not allowed\n", false},
        {"POST", "/api/state", 400, "text/plain; charset=utf-8", "invalid json\n", false},
        {"GET", "/api/state/", 404, "text/plain; charset=utf-8", notFound, false},
        {"GET", "/api/state/x", 404, "text/plain; charset=utf-8", notFound, false},
        {"GET", "/api/other", 404, "text/plain; charset=utf-8", notFound, false},
        // embedded files
        {"GET", "/", 200, "text/html; charset=utf-8", page, true},
        {"GET", "/index.html", 200, "text/html; charset=utf-8", page, true},
        {"GET", "/app.html?x=1", 200, "text/html; charset=utf-8", page, true},
        {"POST", "/app.html", 200, "text/html; charset=utf-8", page, true},
        {"HEAD", "/app.html", 200, "text/html; charset=utf-8", "", true},
        {"GET", "/restaurant-app.js", 200, "text/javascript; charset=utf-8", script, true},
        {"GET", "/sw.js", 200, "text/javascript; charset=utf-8", "self.x=1;", true},
        {"GET", "/manifest.webmanifest", 200, "application/manifest+json", "{\"name\":\"x\"}",
         true},
        {"GET", "/brand-icon-192.png", 200, "image/png", "\x89PNG", true},
        {"GET", "/brand-logo.webp", 200, "image/webp", "RIFFxxxxWEBP", true},
        {"GET", "/notes", 200, nullptr, "no extension", true},
        {"GET", "/APP.HTML", 404, "text/plain; charset=utf-8", notFound, false},
        {"GET", "/app.html/", 404, "text/plain; charset=utf-8", notFound, false},
        {"GET", "/assets/app.html", 404, "text/plain; charset=utf-8", notFound, false},
        {"GET", "/app..html", 404, "text/plain; charset=utf-8", notFound, false},
        {"GET", "/app%2e%2ehtml", 404, "text/plain; charset=utf-8", notFound, false},
        {"GET", "/%2e%2eapp.html", 404, "text/plain; charset=utf-8", notFound, false},
        {"GET", "/missing.js", 404, "text/plain; charset=utf-8", notFound, false},
    };
    // Each row is traced by method and target, so a failure shows which request broke.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.target);
        const Response r = call(row.method, row.target);
        EXPECT_EQ(r.status, row.status);
        if (row.contentType)
            EXPECT_EQ(r.header("content-type"), row.contentType);
        else
            EXPECT_FALSE(r.has("content-type"));
        EXPECT_EQ(r.body, row.body);
        EXPECT_EQ(r.has("cache-control"), row.noStore);
        if (row.noStore) EXPECT_EQ(r.header("cache-control"), "no-store");
        // Every answer with status 400 or above carries nosniff, and successful answers never do.
        if (row.status >= 400) {
            EXPECT_EQ(r.header("x-content-type-options"), "nosniff");
        } else {
            EXPECT_FALSE(r.has("x-content-type-options"));
        }
    }
    // HEAD announces the length of the answer it leaves out.
    EXPECT_EQ(call("HEAD", "/app.html").header("content-length"), std::to_string(page.size()));
    EXPECT_EQ(call("HEAD", "/api/heartbeat").header("content-length"), "11");
}

// Any target whose path cleans to something else gets a 301 before routing, POST included, and the
// query string is carried over. %2e%2e is decoded and resolved as "..", while %20 still appears
// escaped in the Location.
TEST_F(Service, UncleanPathsAreRedirected) {
    const std::pair<const char*, const char*> cases[] = {
        {"//app.html", "/app.html"},
        {"/./app.html", "/app.html"},
        {"/x/../app.html?q=1", "/app.html?q=1"},
        {"/%2e%2e/app.html", "/app.html"},
        {"/api//state", "/api/state"},
        {"/a%20b/../c%20d/", "/c%20d/"},
        {"/a%20b/../c%20d/.", "/c%20d"},
    };
    for (const auto& [target, location] : cases) {
        SCOPED_TRACE(target);
        for (const char* method : {"GET", "POST"}) {
            const Response r = call(method, target, method[0] == 'P' ? "{}" : "");
            EXPECT_EQ(r.status, 301);
            EXPECT_EQ(r.header("location"), location);
        }
    }
    // The redirect comes before any body is stored.
    EXPECT_FALSE(fs::exists(dir / "state.json")); // the redirected POST stored nothing
}

TEST_F(Service, MalformedTargetsAreBadRequests) {
    // "*" is not a path and is refused with 400, like an escape that cannot be decoded.
    for (const char* target : {"/%zz", "/app%2", "*"}) {
        const Response r = call("GET", target);
        EXPECT_EQ(r.status, 400) << target;
        EXPECT_EQ(r.header("content-type"), plain);
    }
}

// A POST answers application/json with ok, whatever Content-Type the request sent. GET adds a
// charset. The two routes are kept in separate files, state.json and account.json, and the stored
// file gets mode 0600.
TEST_F(Service, DocumentRoundTrip) {
    const std::string doc = R"({"version":1,"name":"খাবার ঘর"})";
    for (const char* route : {"/api/state", "/api/account"}) {
        SCOPED_TRACE(route);
        Response r = call("POST", route, doc, {{"Content-Type", "text/plain"}});
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("content-type"), "application/json");
        EXPECT_EQ(r.body, ok);
        r = call("GET", route);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.body, doc);
    }
    EXPECT_EQ(readAll(dir / "state.json"), doc);
    EXPECT_EQ(readAll(dir / "account.json"), doc);
    struct stat st;
    ASSERT_EQ(::stat((dir / "state.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Any value is a document, byte for byte; null is stored, not "nothing".
    for (const std::string body : {"{}", "null", " [1, 2] \n", "\"x\""}) {
        ASSERT_EQ(call("POST", "/api/state", body).status, 200);
        const Response r = call("GET", "/api/state");
        EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.body, body);
    }
    // An empty or damaged file on disk is returned as it is.
    writeAll(dir / "state.json", "");
    EXPECT_EQ(call("GET", "/api/state").body, "");
    fs::remove(dir / "state.json");
    EXPECT_EQ(call("GET", "/api/state").body, "null");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Service, RefusedBodiesLeaveTheFileAlone) {
    ASSERT_EQ(call("POST", "/api/state", "{\"keep\":1}").status, 200);
    // In order: empty, unterminated, trailing text, an embedded NUL, a lone low surrogate escape,
    // a byte that cannot occur in UTF-8, and nesting 100000 levels deep.
    const std::string bad[] = {"",
                               "{",
                               "{\"a\":1}x",
                               std::string("{}\0", 3),
                               "\"\\udc00\"",
                               "\"\xff\"",
                               std::string(100000, '[')};
    for (const auto& body : bad) {
        const Response r = call("POST", "/api/state", body);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.body, "invalid json\n");
        EXPECT_EQ(r.header("content-type"), plain);
    }
    // The earlier document is untouched after every refusal.
    EXPECT_EQ(readAll(dir / "state.json"), "{\"keep\":1}");
    EXPECT_TRUE(leftovers().empty());
}

// Only the first bodyLimit bytes are read, and validation runs on that prefix alone. Worked: exact
// is bodyLimit bytes, the padding plus the 4 characters of [" and "]. Adding 1 MiB of spaces or
// one "x" leaves the prefix unchanged, so it is stored with 200.
TEST_F(Service, BodyIsReadUpToTheLimitOnly) {
    ASSERT_EQ(call("POST", "/api/state", "{\"keep\":1}").status, 200);
    // 30 MiB: cut at 20 MiB, the cut text is no document.
    std::string big = "[\"" + std::string(30 * 1024 * 1024, 'a') + "\"]";
    Response r = call("POST", "/api/state", big);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, "invalid json\n");
    EXPECT_EQ(readAll(dir / "state.json"), "{\"keep\":1}");

    // Exactly the limit of document, then only white space: the cut text is stored.
    std::string exact = "[\"" + std::string(bodyLimit - 4, 'b') + "\"]";
    ASSERT_EQ(exact.size(), bodyLimit);
    r = call("POST", "/api/state", exact + std::string(1024 * 1024, ' '));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(readAll(dir / "state.json"), exact);
    // One byte beyond the limit is never read.
    r = call("POST", "/api/state", exact + "x");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(leftovers().empty());
}

// Failures answer 500 in plain text naming the path and ending in a newline, and leave no
// temporary file.
TEST_F(Service, FileSystemFailuresAreReported) {
    // A folder where the file should be: reading and replacing both fail.
    fs::create_directories(dir / "state.json");
    Response r = call("GET", "/api/state");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.header("content-type"), plain);
    EXPECT_NE(r.body.find((dir / "state.json").string()), std::string::npos) << r.body;
    EXPECT_EQ(r.body.back(), '\n');
    r = call("POST", "/api/state", "{}");
    EXPECT_EQ(r.status, 500);
    EXPECT_NE(r.body.find((dir / "state.json").string()), std::string::npos) << r.body;
    EXPECT_TRUE(leftovers().empty());

    // A data directory that cannot exist: GET finds nothing, POST fails.
    writeAll(tmp.path / "plainfile", "x");
    // The data directory would lie under a regular file, so it can never be created. GET treats
    // this as "no document", while POST fails and names the path.
    start([this] { return (tmp.path / "plainfile" / "Kelmora").string(); });
    r = call("GET", "/api/account");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "null");
    r = call("POST", "/api/account", "{}");
    EXPECT_EQ(r.status, 500);
    EXPECT_NE(r.body.find("plainfile"), std::string::npos) << r.body;
}

// Chunked bodies are accepted. A chunk size that is not hex, or a body shorter than
// Content-Length, gets 400 and leaves the stored "{}" as it was.
TEST_F(Service, BodyFramingErrorsAreBadRequests) {
    const std::string chunked =
        "POST /api/state HTTP/1.1\r\nHost: " + host() + "\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string answer = raw(chunked + "2\r\n{}\r\n0\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_EQ(readAll(dir / "state.json"), "{}");

    answer = raw(chunked + "zz\r\n{}\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << answer;
    // A body cut short by the client.
    answer =
        raw("POST /api/state HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 10\r\n\r\n{}");
    EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << answer;
    EXPECT_EQ(readAll(dir / "state.json"), "{}");
}

TEST_F(Service, ExpectContinueGetsItsGoAhead) {
    net::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect({net::ip::make_address_v4("127.0.0.1"), port});
    net::write(socket, net::buffer("POST /api/state HTTP/1.1\r\nHost: " + host() +
                                   "\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n"));
    // 25 bytes is exactly "HTTP/1.1 100 Continue" plus two CRLFs, which the server must send
    // before the client sends its body.
    std::string got(25, '\0');
    net::read(socket, net::buffer(got));
    EXPECT_EQ(got, "HTTP/1.1 100 Continue\r\n\r\n");
    net::write(socket, net::buffer(std::string("[]")));
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(socket, buffer, res);
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_EQ(readAll(dir / "state.json"), "[]");
}

TEST_F(Service, OtherSitesAreRefused) {
    ASSERT_EQ(call("POST", "/api/state", "{\"keep\":1}").status, 200);
    const std::string p = std::to_string(port);
    struct Case {
        const char* method;
        const char* target;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    const Case refused[] = {
        {"GET", "/", {{"Host", "evil.example:" + p}}},
        {"GET", "/api/state", {{"Host", "127.0.0.1"}}},
        {"GET", "/api/heartbeat", {{"Host", "127.0.0.1:1"}}},
        {"POST", "/api/state", {{"Host", "rebound.example"}}},
        {"POST", "/api/state", {{"Origin", "http://evil.example"}}},
        {"POST", "/api/state", {{"Origin", "null"}}},
        {"POST", "/api/state", {{"Origin", "http://127.0.0.1:1"}}},
        {"POST", "/api/account", {{"Origin", "https://127.0.0.1:" + p}}},
        {"GET", "/api/state", {{"Sec-Fetch-Site", "cross-site"}}},
        {"POST",
         "/api/state",
         {{"Sec-Fetch-Site", "cross-site"}, {"Origin", "http://localhost:" + p}}},
        {"POST", "/x/../api/state", {{"Origin", "http://evil.example"}}},
    };
    for (const Case& c : refused) {
        // Every case has at least one header, so headers[0] exists.
        SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.headers[0].second);
        const Response r = call(c.method, c.target, "{\"wiped\":1}", c.headers);
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(r.header("content-type"), plain);
        EXPECT_EQ(r.header("x-content-type-options"), "nosniff");
        EXPECT_EQ(r.body, "forbidden\n");
    }
    // No refused POST wrote anything.
    EXPECT_EQ(readAll(dir / "state.json"), "{\"keep\":1}");

    const Case allowed[] = {
        {"POST", "/api/state", {{"Host", "localhost:" + p}}},
        {"POST", "/api/state", {{"Origin", "http://127.0.0.1:" + p}}},
        {"POST",
         "/api/state",
         {{"Origin", "http://localhost:" + p}, {"Sec-Fetch-Site", "same-origin"}}},
        {"POST", "/api/state", {{"Sec-Fetch-Site", "none"}}},
        {"GET", "/app.html", {{"Origin", "http://evil.example"}}},
    };
    for (const Case& c : allowed) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.headers[0].second);
        EXPECT_EQ(call(c.method, c.target, "{}", c.headers).status, 200);
    }
}

TEST_F(Service, SlowHeadersAreCutOffWithoutAnswer) {
    // The client keeps trickling bytes of an endless header; the connection
    // is closed anyway, and nothing is answered.
    net::io_context ioc;
    tcp::socket socket(ioc);
    socket.connect({net::ip::make_address_v4("127.0.0.1"), port});
    net::write(socket, net::buffer("GET / HTTP/1.1\r\nHost: " + host() + "\r\nX-Slow: "));
    bool closed = false;
    std::string received;
    // There are at most 60 rounds, each writing one byte and then polling up to 500 ms, so the
    // test never blocks on a read. Any data received counts against the test, as an answer was not
    // expected.
    for (int i = 0; i < 60 && !closed; ++i) {
        beast::error_code ec;
        net::write(socket, net::buffer("a", 1), ec);
        pollfd pfd{socket.native_handle(), POLLIN, 0};
        if (::poll(&pfd, 1, 500) > 0) {
            char buf[256];
            const size_t n = socket.read_some(net::buffer(buf), ec);
            received.append(buf, n);
            closed = ec.failed();
        }
        // A failed write also counts as the connection having been closed.
        if (ec) closed = true;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(received, "");
}

TEST_F(Service, IdleConnectionsBlockNobody) {
    // Idle connections, one never having sent a byte, one kept alive after an answer.
    net::io_context ioc;
    // silent is never used after connecting. It only holds an idle connection open while the
    // others are served.
    tcp::socket silent(ioc), kept(ioc);
    silent.connect({net::ip::make_address_v4("127.0.0.1"), port});
    kept.connect({net::ip::make_address_v4("127.0.0.1"), port});
    auto ask = [&](tcp::socket& s) {
        // Version 11 is HTTP/1.1, which keeps the connection open after the answer.
        http::request<http::empty_body> req{http::verb::get, "/api/heartbeat", 11};
        req.set(http::field::host, host());
        http::write(s, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(s, buffer, res);
        return res.body();
    };
    EXPECT_EQ(ask(kept), ok);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(call("GET", "/api/heartbeat").body, ok);
    // Past the header deadline, the kept connection still takes a new request:
    // the deadline starts with a request's first bytes.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    EXPECT_EQ(ask(kept), ok);
}

TEST_F(Service, ParallelSavesNeverMix) {
    // Six writers each post 15 distinct bodies, while four readers each GET 40 times. Every read
    // must be "null" or exactly one posted body, never a mix of two.
    constexpr int writers = 6, rounds = 15;
    std::vector<std::string> bodies;
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < rounds; ++i)
            bodies.push_back("{\"writer\":" + std::to_string(w) +
                             ",\"round\":" + std::to_string(i) + ",\"pad\":\"" +
                             std::string(1000 + (w * 7919 + i * 104729) % 300000, 'x') + "\"}");
    const std::set<std::string> known(bodies.begin(), bodies.end());
    std::atomic<int> failures{0}, reads{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < rounds; ++i)
                if (call("POST", "/api/state", bodies[w * rounds + i]).status != 200) ++failures;
        });
    for (int g = 0; g < 4; ++g)
        threads.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                const Response r = call("GET", "/api/state");
                // "null" is allowed because a reader may run before the first save lands.
                if (r.status != 200 || (r.body != "null" && !known.count(r.body))) ++failures;
                ++reads;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    // The final file must be exactly one of the posted bodies, and no temporary file may remain.
    EXPECT_TRUE(known.count(readAll(dir / "state.json")));
    EXPECT_TRUE(leftovers().empty());
}
