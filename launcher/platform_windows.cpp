// Windows side of the platform layer.
#include "platform.hpp"

#include "launcher.hpp"

#include <windows.h>

namespace platform {

// Used by the portable code for joining and cleaning paths. makeDirs also accepts '/'.
const char separator = '\\';

namespace {

std::wstring wide(const std::string& text) {
    // Returns early because a zero-length conversion reports 0, which is also the failure value.
    // The first call sizes the buffer and the second fills it.
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    // Same two-pass sizing as wide, from UTF-16 back to UTF-8.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// "open C:\...\state.json: Access is denied." - the operation, the path, the system's text.
std::string describe(const char* op, const std::string& path, DWORD err) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
    // cast. LocalFree releases it below.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When no system text exists the reason becomes, for example, "error 5".
    std::wstring reason = n && text ? std::wstring(text, n) : L"error " + std::to_wstring(err);
    if (text) LocalFree(text);
    // System messages end in CR LF, which would otherwise break the one-line description.
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n'))
        reason.pop_back();
    return std::string(op) + " " + path + ": " + narrow(reason);
}

std::string join(const std::string& base, std::initializer_list<const char*> parts) {
    std::string out = base;
    for (const char* part : parts) {
        if (!out.empty() && out.back() != '\\') out += '\\';
        out += part;
    }
    return out;
}

bool writeAll(HANDLE file, const char* data, size_t size) {
    while (size > 0) {
        // WriteFile takes a DWORD count, so each call writes at most 1 GiB. The loop also covers
        // short writes.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

std::string getEnv(const char* name) {
    const std::wstring key = wide(name);
    // The first call returns the size including the terminator, or 0 when the variable is unset.
    // The second returns the length without it, and resize trims to that.
    const DWORD n = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(key.c_str(), value.data(), n);
    value.resize(got);
    return narrow(value);
}

std::optional<std::string> executablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // When the name does not fit, the call returns the full buffer size, so the buffer is
        // doubled (from MAX_PATH upward) and the call repeated.
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::nullopt;
        if (n < buf.size()) {
            buf.resize(n);
            return narrow(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

std::string absolutePath(const std::string& path) {
    const std::wstring in = wide(path);
    const DWORD n = GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    const DWORD got = GetFullPathNameW(in.c_str(), n, out.data(), nullptr);
    // got >= n means the needed size grew between the two calls, so the path is returned
    // unchanged.
    if (got == 0 || got >= n) return path;
    out.resize(got);
    return narrow(out);
}

bool exists(const std::string& path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void makeDirs(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        // Both separators end a prefix. For "C:\a", creating "C:" fails and is ignored, and then
        // "C:\a" is made.
        if (at != path.size() && path[at] != '\\' && path[at] != '/') continue;
        CreateDirectoryW(wide(path.substr(0, at)).c_str(), nullptr);
    }
}

ReadResult readFile(const std::string& path, std::string& out, std::string& error) {
    // The share flags let other handles write, rename or delete the file while it is being read.
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return ReadResult::notFound;
        error = describe("open", path, err);
        return ReadResult::failed;
    }
    out.clear();
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0)
        out.reserve(static_cast<size_t>(size.QuadPart));
    char buf[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buf, sizeof buf, &n, nullptr)) {
            error = describe("read", path, GetLastError());
            CloseHandle(file);
            return ReadResult::failed;
        }
        // ReadFile succeeding with 0 bytes marks the end of the file.
        if (n == 0) break;
        out.append(buf, n);
    }
    CloseHandle(file);
    return ReadResult::ok;
}

std::string writeTemp(const std::string& path, std::string_view data, std::string& temp) {
    // One fixed name per document: the per-file lock keeps writers apart, and
    // a file left by a killed process is reused by the next save, not piled up.
    temp = path + ".tmp";
    const std::wstring wtemp = wide(temp);
    // Share mode 0 keeps other opens out while the file is written. CREATE_ALWAYS truncates a
    // leftover file.
    HANDLE file = CreateFileW(wtemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return describe("open", temp, GetLastError());
    const char* op = nullptr;
    DWORD err = 0;
    if (!writeAll(file, data.data(), data.size()))
        op = "write", err = GetLastError();
    else if (!FlushFileBuffers(file))
        op = "sync", err = GetLastError();
    CloseHandle(file);
    if (!op) return {};
    DeleteFileW(wtemp.c_str());
    return describe(op, temp, err);
}

std::string commitTemp(const std::string& temp, const std::string& path) {
    const std::wstring wtemp = wide(temp);
    // REPLACE_EXISTING overwrites the document. WRITE_THROUGH makes the call return only after the
    // move has been flushed.
    if (!MoveFileExW(wtemp.c_str(), wide(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD err = GetLastError();
        DeleteFileW(wtemp.c_str());
        return describe("rename", path, err);
    }
    return {};
}

void removeFile(const std::string& path) { DeleteFileW(wide(path).c_str()); }

bool copyExecutable(const std::string& from, const std::string& to) {
    // Read access with FILE_SHARE_READ is enough to open the running executable's own file.
    HANDLE in = CreateFileW(wide(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    // Fails while the installed copy runs: Windows keeps a running program's file.
    HANDLE out = CreateFileW(wide(to).c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return false;
    }
    bool ok = true;
    char buf[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(in, buf, sizeof buf, &n, nullptr)) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!writeAll(out, buf, n)) {
            ok = false;
            break;
        }
    }
    CloseHandle(out);
    CloseHandle(in);
    return ok;
}

bool startProcess(const std::string& program, const std::vector<std::string>& args, bool wait) {
    // CreateProcessW may write into the command line buffer, so a mutable wide copy is passed.
    // With no application name, the first quoted token names the program and Windows searches for
    // it.
    std::wstring line = wide(launcher::windowsCommandLine(program, args));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // No creation flags, no window settings: the program decides how it shows.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return false;
    // Blocks without a time limit. Both handles are closed either way, and the process keeps
    // running.
    if (wait) WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// The executable flag has no meaning here and is ignored.
bool writeTextFile(const std::string& path, std::string_view text, bool) {
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = writeAll(file, text.data(), text.size());
    return CloseHandle(file) && ok;
}

// No search here. CreateProcessW looks up a bare name itself when startProcess runs it.
std::string findOnPath(const std::string& name) { return name; }

std::vector<std::string> browserCandidates() {
    // The paths are built from environment folders without checking them. openApp tests each one
    // with exists and takes the first that is there.
    return {
        join(getEnv("ProgramFiles(x86)"), {"Microsoft", "Edge", "Application", "msedge.exe"}),
        join(getEnv("ProgramFiles"), {"Microsoft", "Edge", "Application", "msedge.exe"}),
        join(getEnv("ProgramFiles"), {"Google", "Chrome", "Application", "chrome.exe"}),
        join(getEnv("LOCALAPPDATA"), {"Google", "Chrome", "Application", "chrome.exe"}),
    };
}

std::pair<std::string, std::vector<std::string>> defaultBrowser(const std::string& address) {
    // Opens the address with the handler the system has registered for it.
    return {"rundll32", {"url.dll,FileProtocolHandler", address}};
}

void makeShortcut(const std::string& target) {
    const std::string desktop = join(getEnv("USERPROFILE"), {"Desktop"});
    if (!exists(desktop)) return;
    const std::string script = launcher::shortcutScript(join(desktop, {"Vontrel Kelmora.lnk"}),
                                                        target, launcher::folderOf(target, '\\'));
    // Waits for PowerShell to finish so the shortcut is written before installIfNeeded starts the
    // copy. The hidden window keeps it out of sight.
    startProcess("powershell.exe", {"-NoProfile", "-WindowStyle", "Hidden", "-Command", script},
                 true);
}

// Nothing to set up, since Windows needs no child reaping.
void initProcess() {}

void blockForever() {
    // Sleep(INFINITE) never returns on its own. The loop only makes the function match its
    // noreturn contract.
    for (;;)
        Sleep(INFINITE);
}

} // namespace platform
