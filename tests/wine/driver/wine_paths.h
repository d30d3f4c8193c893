#pragma once

#include <string>

namespace quorvel {

// The build hands the tests Unix paths; Wine shows the Unix root as drive Z:.
std::wstring WindowsPath(const std::string& unixPath);
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace quorvel
