// Stands in for explorer.exe in the Windows test runs. The program starts "explorer.exe" by name,
// and Windows looks in the starting program's folder first, so FakeOpener puts this beside the
// test program. Appends its arguments, one per line in UTF-8, then a line "--end--", to the file
// that QUORVEL_FAKE_OPENER_LOG names; without that variable it records nothing.
#include <windows.h>

#include <shellapi.h>
#include <string>

namespace {

std::string utf8(const wchar_t *text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t log[32768];
    const DWORD length = GetEnvironmentVariableW(L"QUORVEL_FAKE_OPENER_LOG", log, 32768);
    if (length == 0 || length >= 32768)
        return 0;
    int count = 0;
    wchar_t **args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args)
        return 1;
    std::string record;
    for (int i = 1; i < count; ++i)
        record += utf8(args[i]) + "\n";
    record += "--end--\n";
    LocalFree(args);

    const HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == record.size() ? 0 : 1;
}
