// What the tests of decode --exec on Windows run for each message. `record DIR ARG...` writes
// what it got, its arguments after DIR as the system parses its command line, its standard
// input and its QUORVEL_TEXT and QUORVEL_TYPE, as one JSON object into a file of its own in
// DIR; `fail` writes a line to standard error and exits with 3; `hang` never ends.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include <fcntl.h>
#include <io.h>

namespace {

std::string Narrowed(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

std::string Variable(const wchar_t* name) {
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length == 0 || length >= 4096 ? std::string() : Narrowed(std::wstring(value, length));
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::string mode = count > 1 ? Narrowed(argv[1]) : "";
    if (mode == "fail") {
        std::fputs("siren controller not reachable\n", stderr);
        return 3;
    }
    if (mode == "hang") Sleep(INFINITE);
    if (mode != "record" || count < 3) return 2;
    _setmode(_fileno(stdin), _O_BINARY);
    nlohmann::json got;
    got["stdin"] = std::string(std::istreambuf_iterator<char>(std::cin), {});
    got["args"] = nlohmann::json::array();
    for (int i = 3; i < count; ++i) got["args"].push_back(Narrowed(argv[i]));
    got["text"] = Variable(L"QUORVEL_TEXT");
    got["type"] = Variable(L"QUORVEL_TYPE");
    std::ofstream(Narrowed(argv[2]) + "\\" + std::to_string(GetCurrentProcessId()) + ".json",
                  std::ios::binary)
        << got.dump();
    return 0;
}
