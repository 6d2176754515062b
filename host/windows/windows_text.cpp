/*
 * Converts text to and from the UTF-16 of Windows calls: code page 437 through the reader's own
 * table, the ANSI code page through the system in two calls, one to measure and one to fill.
 */
#include "host/windows/windows_text.h"

#include <windows.h>

#include "host/cp437.h"

namespace reader {

std::wstring Cp437ToWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, 82h would be negative and pass the test below 80h; as a byte it goes
    // to the table and gives U+00E9.
    const auto byte = static_cast<uint8_t>(c);
    wide.push_back(byte < 0x80 ? static_cast<wchar_t>(byte)
                               : static_cast<wchar_t>(Cp437ToUnicode(byte)));
  }
  return wide;
}

std::wstring AnsiToWide(std::string_view text) {
  // The system call fails on a length of 0, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With the size given, the text needs no terminating null and the length counts none.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string WideToAnsi(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // A character the code page lacks is replaced without notice, so converting back may give
  // another name.
  const int length =
      WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace reader
