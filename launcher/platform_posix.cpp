// POSIX side of the platform layer, so the same program runs on Linux.
#include "platform.hpp"

#include "launcher.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The current environment, passed unchanged to posix_spawnp.
extern char** environ;

namespace platform {

const char separator = '/';

namespace {

// Gives, for example, "open /x/state.json: No such file or directory".
std::string describe(const char* op, const std::string& path, int err) {
    return std::string(op) + " " + path + ": " + std::strerror(err);
}

// Repeats after short writes and after EINTR. Any other error returns false with errno still set
// for the caller.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string getEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::optional<std::string> executablePath() {
    std::string buf(PATH_MAX, '\0');
    // readlink does not add a terminator. A result that fills the whole buffer may be truncated,
    // so it is treated as unknown.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::nullopt;
    buf.resize(static_cast<size_t>(n));
    return buf;
}

// Only prefixes the working directory, without resolving "." or "..". samePath cleans the result
// later.
std::string absolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void makeDirs(const std::string& path) {
    // Each prefix that ends at a '/' is created in turn, and then the whole path. "/a/b" tries
    // "/a" and then "/a/b". EEXIST and other errors are ignored.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        ::mkdir(path.substr(0, at).c_str(), 0755);
    }
}

ReadResult readFile(const std::string& path, std::string& out, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file or a missing folder along the path both count as notFound, not as a
        // failure.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::notFound;
        error = describe("open", path, errno);
        return ReadResult::failed;
    }
    out.clear();
    struct stat st;
    // The size only reserves memory. Reading continues until read returns 0, so a file that grows
    // is still read whole.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = describe("read", path, errno);
            ::close(fd);
            return ReadResult::failed;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::ok;
}

std::string writeTemp(const std::string& path, std::string_view data, std::string& temp) {
    // One fixed name per document: the per-file lock keeps writers apart, and
    // a file left by a killed process is reused by the next save, not piled up.
    temp = path + ".tmp";
    // O_TRUNC empties a leftover temporary file before the new bytes go in.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return describe("open", temp, errno);
    const char* op = nullptr;
    int err = 0;
    if (!writeAll(fd, data.data(), data.size()))
        op = "write", err = errno;
    else if (::fsync(fd) != 0)
        op = "sync", err = errno;
    // A close error counts only when nothing failed earlier, so the first failing operation is the
    // one reported.
    if (::close(fd) != 0 && !op) op = "close", err = errno;
    if (!op) return {};
    ::unlink(temp.c_str());
    return describe(op, temp, err);
}

std::string commitTemp(const std::string& temp, const std::string& path) {
    // A stored file made read-only from outside stays read-only: refuse like an
    // in-place rewrite would, instead of renaming over it.
    if (::access(path.c_str(), F_OK) == 0) {
        // The probe only tests that the file can be opened for writing. If it cannot, the
        // temporary file is removed and the open error is returned.
        const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) {
            const int err = errno;
            ::unlink(temp.c_str());
            return describe("open", path, err);
        }
        ::close(probe);
    }
    // rename replaces the target in one step, so readers see either the old document or the new
    // one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return describe("rename", path, err);
    }
    // Make the rename itself durable before answering.
    const std::string folder = launcher::folderOf(path, '/');
    // A failure to open or sync the folder is ignored. The save still counts as done.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

bool copyExecutable(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // 0755, not 666: the installed copy must be runnable here.
    const int out = ::open(to.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (out < 0) {
        ::close(in);
        return false;
    }
    ::fchmod(out, 0755);
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (!writeAll(out, buf, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(out);
    ::close(in);
    return ok;
}

std::string findOnPath(const std::string& name) {
    // A name that contains a slash is returned unchanged without checking. An empty PATH entry
    // stands for the working directory.
    if (name.find('/') != std::string::npos) return name;
    const std::string path = getEnv("PATH");
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat st;
        // Only a regular file the user may execute counts, so folders with the same name are
        // skipped.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool startProcess(const std::string& program, const std::vector<std::string>& args, bool wait) {
    std::vector<char*> argv;
    // The strings outlive the call. const_cast only matches posix_spawnp's char* array.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child starts with the default SIGCHLD handling, not our reaping.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    // SIGCHLD is ignored in this process (see initProcess), and that disposition would otherwise
    // pass to the child.
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;
    if (wait) {
        int status = 0;
        // Retries only when interrupted by a signal. The exit status is never looked at.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return true;
}

bool writeTextFile(const std::string& path, std::string_view text, bool executable) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, executable ? 0755 : 0644);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, text.data(), text.size());
    return ::close(fd) == 0 && ok;
}

std::vector<std::string> browserCandidates() {
    std::vector<std::string> found;
    // Three browser names are looked up on PATH in this order. Those not found are left out, so
    // the list may be empty.
    for (const char* name : {"chromium", "google-chrome", "microsoft-edge"}) {
        std::string path = findOnPath(name);
        if (!path.empty()) found.push_back(path);
    }
    return found;
}

std::pair<std::string, std::vector<std::string>> defaultBrowser(const std::string& address) {
    // Hands the address to the desktop's opener, found on PATH.
    return {"xdg-open", {address}};
}

void makeShortcut(const std::string& target) {
    const std::string desktop = getEnv("HOME") + "/Desktop";
    // No Desktop folder under HOME means no shortcut and no error.
    if (!exists(desktop)) return;
    writeTextFile(desktop + "/Vontrel Kelmora.desktop",
                  launcher::desktopEntry(target, launcher::folderOf(target, '/')), true);
}

void initProcess() {
    // Started programs are never waited for, so let the kernel reap them; each
    // child gets the default disposition back (see startProcess).
    std::signal(SIGCHLD, SIG_IGN);
}

void blockForever() {
    // pause returns after each signal that is handled, so the loop waits again.
    for (;;)
        ::pause();
}

} // namespace platform
