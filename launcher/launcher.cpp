/*
 * Holds the launcher's portable steps, built on the platform layer's primitives. installIfNeeded
 * compares the running executable with the copy in dataDir (through cleanFsPath and samePath),
 * then copies it, makes the shortcut and starts the copy. The escaping helpers (doubleQuotes,
 * desktopEntry, windowsCommandLine) build the text that the platform files hand to PowerShell,
 * write as a desktop entry or pass to CreateProcessW. port is worked out once and feeds
 * appAddress, which openApp gives to the first browser found or to the default browser.
 */
#include "launcher.hpp"

#include "platform.hpp"

#include <cctype>
#include <charconv>
#include <vector>

namespace launcher {

namespace {
constexpr unsigned short defaultPort = 17873;
constexpr const char* installedName = "VONTREL-KELMORA-MANAGEMENT.exe";
} // namespace

unsigned short port() {
    // Read once: the port must not change while the process runs.
    static const unsigned short value = [] {
        const std::string text = platform::getEnv("KELMORA_PORT");
        unsigned int parsed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed == 0 ||
            parsed > 65535)
            return defaultPort;
        return static_cast<unsigned short>(parsed);
    }();
    return value;
}

std::string appAddress() { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }

// Empty when none of the variables is set. On Windows only the first two are consulted.
std::string dataDirBase() {
    std::string base = platform::getEnv("LOCALAPPDATA");
    if (base.empty()) base = platform::getEnv("AppData");
#ifndef _WIN32
    // The same program runs on Linux, where these two are normally unset.
    if (base.empty()) base = platform::getEnv("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = platform::getEnv("HOME");
        if (!home.empty()) base = home + "/.local/share";
    }
#endif
    return base;
}

std::string dataDir() {
    const char sep = platform::separator;
    std::string joined = dataDirBase();
    // With an empty base the joined path stays relative, so the folder lands under the working
    // directory.
    if (!joined.empty()) joined += sep;
    joined += "VontrelSoft";
    joined += sep;
    joined += "Kelmora";
    std::string dir = cleanFsPath(joined, sep);
    // Failures inside makeDirs are ignored, so the returned folder is not guaranteed to exist.
    platform::makeDirs(dir);
    return dir;
}

// Example with sep '\\': "C:/a/./b/../c//" becomes "C:\a\c". Empty parts and "." are dropped, and
// ".." removes the part before it. An empty path gives ".".
std::string cleanFsPath(std::string_view path, char sep) {
    const bool windows = sep == '\\';
    std::string p(path);
    if (windows)
        for (char& c : p)
            if (c == '/') c = '\\';

    // Keep the root: a drive ("C:"), a UNC prefix ("\\"), a leading separator.
    std::string prefix;
    size_t i = 0;
    if (windows && p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        prefix = p.substr(0, 2);
        i = 2;
    }
    bool rooted = false;
    if (i < p.size() && p[i] == sep) {
        rooted = true;
        // A path starting with two separators on Windows keeps both as its prefix, so
        // "\\srv\share" stays "\\srv\share" and is not collapsed to one separator.
        if (windows && i == 0 && p.size() > 1 && p[1] == sep) prefix = std::string(1, sep);
        prefix += sep;
        while (i < p.size() && p[i] == sep)
            ++i;
    }

    std::vector<std::string> parts;
    while (i <= p.size()) {
        size_t next = p.find(sep, i);
        if (next == std::string::npos) next = p.size();
        std::string part = p.substr(i, next - i);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // A ".." with nothing to remove is kept on a relative path ("../x" stays "../x") but
            // dropped under a root ("/../x" gives "/x").
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
        } else {
            parts.push_back(part);
        }
        i = next + 1;
    }

    std::string out = prefix;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += sep;
        out += parts[k];
    }
    if (out.empty()) out = ".";
    return out;
}

// Letter case is ignored whatever the separator is, so on POSIX "/A" and "/a" count as the same
// path.
bool samePath(std::string_view a, std::string_view b, char sep) {
    const std::string x = cleanFsPath(a, sep), y = cleanFsPath(b, sep);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) !=
            std::tolower(static_cast<unsigned char>(y[i])))
            return false;
    return true;
}

// Example: it's becomes it''s. This is the only escape a PowerShell single-quoted string needs.
std::string doubleQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

std::string shortcutScript(std::string_view shortcutFile, std::string_view target,
                           std::string_view targetFolder) {
    // Every value sits inside single quotes, so doubleQuotes is enough. ",0" selects the first
    // icon inside the target executable.
    return "$W=New-Object -ComObject WScript.Shell;$S=$W.CreateShortcut('" +
           doubleQuotes(shortcutFile) + "');$S.TargetPath='" + doubleQuotes(target) +
           "';$S.WorkingDirectory='" + doubleQuotes(targetFolder) + "';$S.IconLocation='" +
           doubleQuotes(target) + ",0';$S.Save()";
}

std::string desktopEntry(std::string_view target, std::string_view folder) {
    // Exec takes a quoted argument: '"', '`', '$' and '\\' get a backslash, and the
    // value's own escaping then doubles every backslash (so "\\\\" is one backslash).
    std::string exec = "\"";
    for (char c : target) {
        // Example: a"b gives Exec="a\\"b", and a\b gives Exec="a\\\\b" (the backslash itself is
        // written four times).
        if (c == '"' || c == '`' || c == '$') exec += "\\\\";
        if (c == '\\') exec += "\\\\\\";
        exec += c;
    }
    exec += '"';
    return "[Desktop Entry]\nType=Application\nName=Vontrel Kelmora\nExec=" + exec +
           "\nPath=" + std::string(folder) + "\nTerminal=false\n";
}

void createShortcut(const std::string& target) { platform::makeShortcut(target); }

namespace {
// An argument with no blank or quote is returned bare. An empty one becomes "". Example: a\"b
// becomes "a\\\"b" (quoted).
std::string quoteWindowsArg(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and
        // one more escapes the quote itself.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}
} // namespace

std::string windowsCommandLine(const std::string& program, const std::vector<std::string>& args) {
    std::string line = quoteWindowsArg(program);
    for (const auto& arg : args)
        line += " " + quoteWindowsArg(arg);
    return line;
}

// "/a/b" gives "/a", "/a" gives "/", and a name with no separator gives ".".
std::string folderOf(std::string_view path, char sep) {
    const size_t at = path.find_last_of(sep);
    if (at == std::string_view::npos) return ".";
    if (at == 0) return std::string(1, sep);
    return std::string(path.substr(0, at));
}

bool installIfNeeded() {
    const char sep = platform::separator;
    const auto self = platform::executablePath();
    if (!self) return false;
    const std::string running = platform::absolutePath(*self);
    const std::string installed = dataDir() + sep + installedName;
    // False here means this process is already the installed copy, and main goes on to serve.
    if (samePath(running, installed, sep)) return false;
    if (!platform::copyExecutable(running, installed)) return false;
    createShortcut(installed);
    // Started without waiting. The true result makes main return at once, leaving the copy to run.
    platform::startProcess(installed, {}, false);
    return true;
}

void openApp() {
    const std::string address = appAddress();
    const std::vector<std::string> args = {"--app=" + address, "--window-size=1200,740",
                                           "--disable-features=Translate"};
    // Only the first candidate that exists is started, with the app-window flags.
    for (const std::string& candidate : platform::browserCandidates()) {
        if (!platform::exists(candidate)) continue;
        platform::startProcess(candidate, args, false);
        return;
    }
    // Reached only when no candidate exists. An empty program means nothing is started.
    const auto [program, fallbackArgs] = platform::defaultBrowser(address);
    if (!program.empty()) platform::startProcess(program, fallbackArgs, false);
}

} // namespace launcher
