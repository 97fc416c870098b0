// The launcher's own steps: where it keeps its files, installing itself,
// the desktop shortcut and the app window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// The loopback port. 17873, except that tests may set KELMORA_PORT (a decimal
// port) so several launchers can run side by side; it then replaces the port
// everywhere: the listen address, the app address and the accepted Host values.
unsigned short port();

// "http://127.0.0.1:PORT/", what the app window opens.
std::string appAddress();

// The data directory, created (with its parents) on every call.
std::string dataDir();

// The base folder of the data directory from the environment
// (LOCALAPPDATA, then AppData; on POSIX then XDG_DATA_HOME, then $HOME/.local/share).
std::string dataDirBase();

// A file-system path in clean form: one separator style, no "." or ".." parts,
// no doubled or trailing separators.
std::string cleanFsPath(std::string_view path, char separator);

// Whether two paths name the same file once cleaned, ignoring letter case.
bool samePath(std::string_view a, std::string_view b, char separator);

// Every single quote doubled, for a PowerShell single-quoted string.
std::string doubleQuotes(std::string_view text);

// The one-line PowerShell script that writes the desktop shortcut.
std::string shortcutScript(std::string_view shortcutFile, std::string_view target,
                           std::string_view targetFolder);

// The desktop entry (POSIX shortcut) that starts `target` in `folder`.
std::string desktopEntry(std::string_view target, std::string_view folder);

// A Windows command line: each token quoted so that the standard parsing
// (CommandLineToArgvW, the C runtime) gives back exactly these arguments.
std::string windowsCommandLine(const std::string& program, const std::vector<std::string>& args);

// The folder part of a path (everything before the last separator).
std::string folderOf(std::string_view path, char separator);

// Makes or replaces the desktop shortcut to `target`, or does nothing.
void createShortcut(const std::string& target);

// Copies this executable into the data directory and starts the copy, unless
// this process is that copy. True when the copy was written and started.
bool installIfNeeded();

// Opens the app address in an application window (or the default browser).
void openApp();

} // namespace launcher
