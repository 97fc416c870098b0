// The built program as a user starts it, with a temporary LOCALAPPDATA and
// HOME and a stand-in browser first on PATH: the install course, the serving
// copy, and the forwarding course.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

extern char** environ;

namespace {

class Launcher : public ::testing::Test {
  protected:
    void SetUp() override {
        port = freePort();
        fs::create_directories(tmp.path / "home" / "Desktop");
        fs::create_directories(tmp.path / "bin");
        calls = tmp.path / "browser-calls.txt";
        writeAll(tmp.path / "bin" / "chromium",
                 "#!/bin/sh\necho \"$@\" >> '" + calls.string() + "'\n");
        fs::permissions(tmp.path / "bin" / "chromium", fs::perms(0755));
        installed = tmp.path / "VontrelSoft" / "Kelmora" / "VONTREL-KELMORA-MANAGEMENT.exe";
    }

    void TearDown() override {
        // The serving copy has no exit of its own: end every process of ours.
        for (pid_t pid : processesOf(installed))
            ::kill(pid, SIGKILL);
        for (pid_t pid : processesOf(tmp.path / "download" / "launcher"))
            ::kill(pid, SIGKILL);
    }

    // Runs `program` in the test environment and waits for it to end; its exit code.
    int run(const fs::path& program) {
        std::vector<std::string> env = {"LOCALAPPDATA=" + tmp.path.string(),
                                        "HOME=" + (tmp.path / "home").string(),
                                        "KELMORA_PORT=" + std::to_string(port),
                                        "PATH=" + (tmp.path / "bin").string() + ":/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = program.string();
        char* argv[] = {path.data(), nullptr};
        pid_t pid;
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::vector<pid_t> processesOf(const fs::path& exe) {
        std::vector<pid_t> pids;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code ec;
            const fs::path target = fs::read_symlink(e.path() / "exe", ec);
            if (!ec && target == exe) pids.push_back(std::stoi(name));
        }
        return pids;
    }

    // Waits (boundedly) for a serving launcher; false when none answered.
    bool serving() {
        for (int i = 0; i < 100; ++i) {
            try {
                if (request(port, "GET", "/api/heartbeat").body == R"({"ok":true})") return true;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::vector<std::string> browserCalls(size_t atLeast) {
        for (int i = 0; i < 50; ++i) {
            std::vector<std::string> lines;
            std::istringstream in(readAll(calls));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= atLeast) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

    fs::path copyToDownloads() {
        fs::create_directories(tmp.path / "download");
        const fs::path file = tmp.path / "download" / "launcher";
        fs::copy_file(LAUNCHER_PATH, file, fs::copy_options::overwrite_existing);
        return file;
    }

    TempDir tmp;
    unsigned short port = 0;
    fs::path calls, installed;
};

} // namespace

TEST_F(Launcher, InstallsItselfStartsTheCopyAndEnds) {
    const fs::path download = copyToDownloads();
    EXPECT_EQ(run(download), 0);
    ASSERT_TRUE(fs::exists(installed));
    EXPECT_EQ(readAll(installed), readAll(LAUNCHER_PATH));
    struct stat st;
    ASSERT_EQ(::stat(installed.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    const std::string entry = readAll(tmp.path / "home" / "Desktop" / "Vontrel Kelmora.desktop");
    EXPECT_NE(entry.find("Exec=\"" + installed.string() + "\""), std::string::npos) << entry;

    // The copy serves and opens the app window with the three arguments.
    ASSERT_TRUE(serving());
    EXPECT_EQ(processesOf(download).size(), 0u);
    EXPECT_EQ(processesOf(installed).size(), 1u);
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_EQ(browserCalls(1),
              std::vector<std::string>{"--app=" + address +
                                       " --window-size=1200,740 --disable-features=Translate"});
    const Response r = request(port, "GET", "/api/state");
    EXPECT_EQ(r.body, "null");
    ASSERT_EQ(request(port, "POST", "/api/state", "{\"a\":1}").status, 200);
    EXPECT_EQ(readAll(tmp.path / "VontrelSoft" / "Kelmora" / "state.json"), "{\"a\":1}");
}

TEST_F(Launcher, WithoutDesktopFolderInstallsWithoutShortcut) {
    fs::remove_all(tmp.path / "home" / "Desktop");
    EXPECT_EQ(run(copyToDownloads()), 0);
    EXPECT_TRUE(fs::exists(installed));
    EXPECT_TRUE(serving());
    EXPECT_FALSE(fs::exists(tmp.path / "home" / "Desktop"));
}

TEST_F(Launcher, SecondStartForwardsToTheRunningOne) {
    EXPECT_EQ(run(copyToDownloads()), 0);
    ASSERT_TRUE(serving());
    ASSERT_EQ(browserCalls(1).size(), 1u);

    // The installed copy again: the port is taken, so one more window and out.
    EXPECT_EQ(run(installed), 0);
    EXPECT_EQ(browserCalls(2).size(), 2u);
    // The download again while the copy runs: the copy cannot be rewritten,
    // so it forwards as well and installs nothing.
    EXPECT_EQ(run(copyToDownloads()), 0);
    EXPECT_EQ(browserCalls(3).size(), 3u);
    EXPECT_EQ(processesOf(installed).size(), 1u);
    EXPECT_TRUE(serving());
}

TEST_F(Launcher, InstalledCopyServesWithoutReinstalling) {
    fs::create_directories(installed.parent_path());
    fs::copy_file(LAUNCHER_PATH, installed);
    fs::permissions(installed, fs::perms(0755));
    std::thread([this] { run(installed); }).detach();
    ASSERT_TRUE(serving());
    EXPECT_FALSE(fs::exists(tmp.path / "home" / "Desktop" / "Vontrel Kelmora.desktop"));
    EXPECT_EQ(processesOf(installed).size(), 1u);
}
