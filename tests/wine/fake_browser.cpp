// Stands in for a browser in the wine smoke test: appends its command line to
// browser-calls.txt beside itself and ends.
#include <windows.h>

int main() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\')
        --n;
    lstrcpyW(path + n, L"browser-calls.txt");
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const wchar_t* line = GetCommandLineW();
    char buf[4096];
    const int len =
        WideCharToMultiByte(CP_UTF8, 0, line, -1, buf, sizeof buf - 2, nullptr, nullptr);
    if (len > 0) {
        buf[len - 1] = '\n';
        DWORD written = 0;
        WriteFile(file, buf, static_cast<DWORD>(len), &written, nullptr);
    }
    CloseHandle(file);
    return 0;
}
