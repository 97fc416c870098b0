// Pure rules of the launcher: URL and file paths, content types, quoting,
// and where the data directory lies for each environment.
#include "launcher.hpp"
#include "server.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

using namespace launcher;
using namespace testing_support;

// Each case pairs a raw URL path with the form cleanUrlPath must give. Doubled slashes merge and
// "." segments drop. A ".." removes the segment before it but never climbs above the root, so
// "/../../etc/passwd" ends as "/etc/passwd". A trailing slash survives unless the last segment was
// "." or "..", so "/api/state/." loses it while "/api/state//" keeps one.
TEST(UrlPath, CleansLikeTheRouter) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},
        {"/app.html", "/app.html"},
        {"//app.html", "/app.html"},
        {"/a//b", "/a/b"},
        {"/./app.html", "/app.html"},
        {"/x/../app.html", "/app.html"},
        {"/../../etc/passwd", "/etc/passwd"},
        {"/api/state/", "/api/state/"},
        {"/api/state/.", "/api/state"},
        {"/api/state//", "/api/state/"},
        {"/app..html", "/app..html"},
        {"/a/b/..", "/a"},
        {"/..", "/"},
    };
    // The input is streamed into the failure message so that a failing row names itself.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cleanUrlPath(in), out) << in;
}

// decodeUrlPath turns %XX escapes into bytes in either hex case and leaves "+" as it is. It
// returns nullopt when a "%" is not followed by two hex digits: "/%" and "/%2" are cut short and
// "/%zz" is not hex. Decoding does not clean, so "/%2E%2E/x" keeps its ".." segment.
TEST(UrlPath, DecodesPercentEscapes) {
    EXPECT_EQ(decodeUrlPath("/app%2ehtml"), "/app.html");
    EXPECT_EQ(decodeUrlPath("/%2E%2E/x"), "/../x");
    EXPECT_EQ(decodeUrlPath("/a+b%20c"), "/a+b c");
    EXPECT_EQ(decodeUrlPath("/%"), std::nullopt);
    EXPECT_EQ(decodeUrlPath("/%2"), std::nullopt);
    EXPECT_EQ(decodeUrlPath("/%zz"), std::nullopt);
}

// The extension runs from the last dot to the end, dot included, but only when that dot lies in
// the final component. A dot before a "/" or "\" gives "". A leading dot counts, so ".hidden" is
// its own extension, and a trailing dot gives ".".
TEST(ContentTypes, ExtensionIsFoundFromTheEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"app.html", ".html"},  {"a.b.js", ".js"},  {"manifest.webmanifest", ".webmanifest"},
        {"noext", ""},          {"dir.d/file", ""}, {"dir.d\\file", ""},
        {".hidden", ".hidden"}, {"trailing.", "."},
    };
    for (const auto& [name, ext] : cases)
        EXPECT_EQ(extensionOf(name), ext) << name;
}

// The lookup ignores case, as ".HTML" shows, and gives "" for anything outside its table. That
// includes ".webmanifest", although the service's answer table expects a type for that file, so
// that type does not come from this lookup.
TEST(ContentTypes, FixedTable) {
    EXPECT_EQ(contentTypeFor(".html"), "text/html; charset=utf-8");
    EXPECT_EQ(contentTypeFor(".js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(contentTypeFor(".png"), "image/png");
    EXPECT_EQ(contentTypeFor(".webp"), "image/webp");
    EXPECT_EQ(contentTypeFor(".HTML"), "text/html; charset=utf-8");
    EXPECT_EQ(contentTypeFor(".webmanifest"), "");
    EXPECT_EQ(contentTypeFor(".txt"), "");
    EXPECT_EQ(contentTypeFor(""), "");
}

// With '\\', both "/" and "\" count as separators and come out as backslashes. Repeated separators
// collapse, except the pair that opens a UNC share. Trailing separators drop, and "." and ".." are
// resolved. A ".." at the root stays at the root, but on a relative path a surplus ".." is kept,
// so "a/../.." becomes "..".
TEST(FilePath, CleansBothStyles) {
    const std::tuple<const char*, char, const char*> cases[] = {
        {"C:/Users/a\\\\AppData//Local\\", '\\', "C:\\Users\\a\\AppData\\Local"},
        {"C:\\a\\.\\b\\..\\c", '\\', "C:\\a\\c"},
        {"\\\\server\\share\\x", '\\', "\\\\server\\share\\x"},
        {"VontrelSoft\\Kelmora", '\\', "VontrelSoft\\Kelmora"},
        {"/home//u/./x/../y/", '/', "/home/u/y"},
        {"/..", '/', "/"},
        {"a/../..", '/', ".."},
    };
    for (const auto& [in, sep, out] : cases)
        EXPECT_EQ(cleanFsPath(in, sep), out) << in;
}

// samePath cleans both paths with the given separator and ignores letter case. Forward slashes,
// doubled separators, "." segments and case differences still match, but another folder or file
// name does not. The last case shows the same case folding with '/'.
TEST(FilePath, InstalledCopyIsRecognisedIgnoringCaseAndSeparators) {
    const std::string installed =
        "C:\\Users\\Rahim\\AppData\\Local\\VontrelSoft\\Kelmora\\VONTREL-KELMORA-MANAGEMENT.exe";
    EXPECT_TRUE(samePath(installed, installed, '\\'));
    EXPECT_TRUE(samePath(
        "c:\\users\\rahim\\appdata\\local\\vontrelsoft\\kelmora\\vontrel-kelmora-management.EXE",
        installed, '\\'));
    EXPECT_TRUE(samePath(
        "C:/Users//Rahim/AppData/Local/VontrelSoft/Kelmora/./VONTREL-KELMORA-MANAGEMENT.exe",
        installed, '\\'));
    EXPECT_FALSE(
        samePath("C:\\Users\\Rahim\\Downloads\\VONTREL-KELMORA-MANAGEMENT.exe", installed, '\\'));
    EXPECT_FALSE(
        samePath("C:\\Users\\Rahim\\AppData\\Local\\VontrelSoft\\Kelmora\\launcher-copy.exe",
                 installed, '\\'));
    EXPECT_TRUE(samePath("/tmp/x//VontrelSoft/Kelmora/vontrel-kelmora-management.exe",
                         "/tmp/x/VontrelSoft/Kelmora/VONTREL-KELMORA-MANAGEMENT.exe", '/'));
}

// Each path goes inside single quotes in the PowerShell line, so every apostrophe is doubled,
// which is how a single-quoted string holds a literal quote. The icon is taken from the target
// file with index 0.
TEST(Shortcut, ScriptDoublesEveryQuote) {
    const std::string script =
        shortcutScript("C:\\Users\\O'Neil\\Desktop\\Vontrel Kelmora.lnk",
                       "C:\\Users\\O'Neil\\AppData\\Local\\VontrelSoft\\Kelmora\\"
                       "VONTREL-KELMORA-MANAGEMENT.exe",
                       "C:\\Users\\O'Neil\\AppData\\Local\\VontrelSoft\\Kelmora");
    EXPECT_EQ(script,
              "$W=New-Object -ComObject WScript.Shell;"
              "$S=$W.CreateShortcut('C:\\Users\\O''Neil\\Desktop\\Vontrel Kelmora.lnk');"
              "$S.TargetPath='C:\\Users\\O''Neil\\AppData\\Local\\VontrelSoft\\Kelmora\\"
              "VONTREL-KELMORA-MANAGEMENT.exe';"
              "$S.WorkingDirectory='C:\\Users\\O''Neil\\AppData\\Local\\VontrelSoft\\Kelmora';"
              "$S.IconLocation='C:\\Users\\O''Neil\\AppData\\Local\\VontrelSoft\\Kelmora\\"
              "VONTREL-KELMORA-MANAGEMENT.exe,0';$S.Save()");
    // Each quote is replaced by two, with no special handling for quotes that are already paired,
    // so three quotes become six.
    EXPECT_EQ(doubleQuotes("''a'"), "''''a''");
    EXPECT_EQ(doubleQuotes("plain"), "plain");
}

// An argument stays bare unless it is empty or contains a space or double quote. Otherwise it is
// wrapped in double quotes, each inner quote gets a backslash, and backslashes just before a quote
// or the closing quote are doubled. Worked: two backslashes then a quote become four backslashes,
// plus one escaping the quote.
TEST(Shortcut, CommandLineKeepsEachArgumentWhole) {
    EXPECT_EQ(windowsCommandLine("powershell.exe", {"-NoProfile", "-WindowStyle", "Hidden",
                                                    "-Command", "$W=1;$S='a b'"}),
              "powershell.exe -NoProfile -WindowStyle Hidden -Command \"$W=1;$S='a b'\"");
    const std::pair<const char*, const char*> cases[] = {
        {"", "\"\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\Program Files\\x\\", "\"C:\\Program Files\\x\\\\\""},
        {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
        {"C:\\no\\spaces", "C:\\no\\spaces"},
    };
    for (const auto& [arg, quoted] : cases)
        EXPECT_EQ(windowsCommandLine("p", {arg}), std::string("p ") + quoted) << arg;
    // The program path is quoted by the same rule because it has spaces, while the "--app="
    // argument has none and stays bare.
    EXPECT_EQ(
        windowsCommandLine("C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
                           {"--app=http://127.0.0.1:17873/"}),
        "\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" "
        "--app=http://127.0.0.1:17873/");
}

// Inside the quoted Exec value, a quote, dollar or backslash first gets a backslash, and then
// every backslash is doubled once more. So '"' ends as two backslashes and a quote, while the
// apostrophe is left alone. The entry must begin with the section header and Type line.
TEST(Shortcut, DesktopEntryQuotesTheTarget) {
    const std::string entry = desktopEntry("/home/o'n \"x\"/$a\\b", "/home/o'n \"x\"");
    EXPECT_NE(entry.find("Exec=\"/home/o'n \\\\\"x\\\\\"/\\\\$a\\\\\\\\b\"\n"), std::string::npos)
        << entry;
    EXPECT_EQ(entry.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
}

// All four variables that dataDir reads are handed to ScopedEnv with nullopt, so each test starts
// with none of them set.
class DataDirectory : public ::testing::Test {
  protected:
    TempDir tmp;
    ScopedEnv local{"LOCALAPPDATA", std::nullopt};
    ScopedEnv roaming{"AppData", std::nullopt};
    ScopedEnv xdg{"XDG_DATA_HOME", std::nullopt};
    ScopedEnv home{"HOME", std::nullopt};
};

// Order of preference: LOCALAPPDATA, then AppData, then XDG_DATA_HOME, each used as given, then
// HOME with ".local/share" added. The second block shows an empty value counts as unset. Each
// block ends its own ScopedEnv objects, so the next block sees fewer variables.
TEST_F(DataDirectory, BaseFollowsTheEnvironmentInOrder) {
    const std::string a = tmp.path / "local", b = tmp.path / "roaming", c = tmp.path / "xdg",
                      h = tmp.path / "home";
    {
        ScopedEnv e1("LOCALAPPDATA", a), e2("AppData", b), e3("XDG_DATA_HOME", c), e4("HOME", h);
        EXPECT_EQ(dataDir(), a + "/VontrelSoft/Kelmora");
    }
    {
        ScopedEnv e1("LOCALAPPDATA", ""), e2("AppData", b), e3("XDG_DATA_HOME", c), e4("HOME", h);
        EXPECT_EQ(dataDir(), b + "/VontrelSoft/Kelmora");
    }
    {
        ScopedEnv e3("XDG_DATA_HOME", c), e4("HOME", h);
        EXPECT_EQ(dataDir(), c + "/VontrelSoft/Kelmora");
    }
    {
        ScopedEnv e4("HOME", h);
        EXPECT_EQ(dataDir(), h + "/.local/share/VontrelSoft/Kelmora");
    }
    // The first block's call created this tree, and it remains with permission bits 0755 after the
    // later calls.
    EXPECT_TRUE(fs::is_directory(a + "/VontrelSoft/Kelmora"));
    EXPECT_EQ(fs::status(a + "/VontrelSoft/Kelmora").permissions() & fs::perms::all,
              fs::perms(0755));
}

// With no variable set, the base is empty, so the result is a relative path and the directory is
// made under the current directory.
TEST_F(DataDirectory, EmptyBaseIsRelativeToTheWorkingDirectory) {
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path);
    EXPECT_EQ(dataDir(), "VontrelSoft/Kelmora");
    EXPECT_TRUE(fs::is_directory(tmp.path / "VontrelSoft" / "Kelmora"));
    // EXPECT failures do not leave the test early, so the working directory is always put back.
    fs::current_path(old);
}

TEST_F(DataDirectory, IsMadeAgainAfterDeletion) {
    // The doubled and trailing slashes in the base are cleaned away, as the expected path on the
    // next lines shows.
    ScopedEnv e("LOCALAPPDATA", (tmp.path / "a//b/").string());
    const std::string dir = dataDir();
    EXPECT_EQ(dir, (tmp.path / "a/b/VontrelSoft/Kelmora").string());
    fs::remove_all(tmp.path / "a");
    // The directory is not only made on the first call: the second call makes it again after the
    // whole tree is removed.
    EXPECT_EQ(dataDir(), dir);
    EXPECT_TRUE(fs::is_directory(dir));
}
