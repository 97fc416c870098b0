// Entry point: install, forward to a running launcher, or serve.
#include "assets.hpp"
#include "launcher.hpp"
#include "platform.hpp"
#include "server.hpp"

#include <chrono>
#include <thread>

int main() {
    platform::initProcess();
    if (launcher::installIfNeeded()) return 0;

    launcher::ServerOptions options;
    options.port = launcher::port();
    options.assets = &launcher::embeddedAssets();
    options.dataDir = launcher::dataDir;
    auto server = launcher::Server::listen(options);
    if (!server) {
        // Someone holds the port, normally a launcher that already serves.
        launcher::openApp();
        return 0;
    }
    // The serving thread runs until the process is ended from outside.
    std::thread([s = server.get()] { s->run(); }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    launcher::openApp();
    platform::blockForever();
}
