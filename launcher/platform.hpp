// The narrow layer between the launcher and the operating system. Everything
// above it is portable; platform_windows.cpp and platform_posix.cpp implement it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Path separator of this platform ('\\' on Windows, '/' elsewhere).
extern const char separator;

// Value of an environment variable, empty when unset.
std::string getEnv(const char* name);

// Full path of the running executable, or nothing when the system cannot say.
std::optional<std::string> executablePath();

// The path made absolute against the working directory (unchanged on failure).
std::string absolutePath(const std::string& path);

// Whether anything exists at the path.
bool exists(const std::string& path);

// Creates the folder and every missing parent (mode 755); failures are ignored.
void makeDirs(const std::string& path);

// Outcome of reading a whole file.
enum class ReadResult { ok, notFound, failed };

// Reads the whole file into `out`. On `failed`, `error` holds the system's
// description naming the operation and the path.
ReadResult readFile(const std::string& path, std::string& out, std::string& error);

// A save in two steps, so that a crash never leaves a partial document:
// writeTemp puts `data` into the document's temporary file beside `path`
// (`path` + ".tmp", mode 600; one left by a killed process is simply reused)
// and flushes it to disk; commitTemp renames it over `path`. Callers keep
// writers of one document apart. Each returns an empty
// string on success, else the system's description naming the operation and
// the file; a failed commit removes the temporary file.
std::string writeTemp(const std::string& path, std::string_view data, std::string& temp);
std::string commitTemp(const std::string& temp, const std::string& path);

// Removes a file; failures are ignored.
void removeFile(const std::string& path);

// Copies the running executable `from` into `to` (created or truncated; the
// installed copy must be runnable). False when either open or the copy fails.
bool copyExecutable(const std::string& from, const std::string& to);

// Starts `program` with `args`. `program` without a separator is looked up on
// the search path. With `wait`, blocks until it ends. False when it did not start.
bool startProcess(const std::string& program, const std::vector<std::string>& args, bool wait);

// Writes a small text file (used for the desktop entry on POSIX).
bool writeTextFile(const std::string& path, std::string_view text, bool executable);

// Finds an executable by name on the search path; empty when absent.
std::string findOnPath(const std::string& name);

// Browser programs for the app window, in the order they are tried.
std::vector<std::string> browserCandidates();

// The program (and its arguments) that opens `address` in the default browser.
std::pair<std::string, std::vector<std::string>> defaultBrowser(const std::string& address);

// Makes or replaces the desktop shortcut to the installed copy `target`.
void makeShortcut(const std::string& target);

// Process-wide set-up done once by the entry point.
void initProcess();

// Blocks the calling thread for ever.
[[noreturn]] void blockForever();

} // namespace platform
