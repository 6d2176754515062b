#include "app/dump.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

#include "console/screen_layer.h"
#include "host/cp437.h"
#include "volume/line_codes.h"
#include "volume/line_decoder.h"

namespace reader {

namespace {

constexpr size_t kWriteSize = 65536;

// The bytes of each code page 437 character in the locale's encoding.
struct LocaleGlyphs {
  LocaleGlyphs() {
    for (int code = 0; code < 256; ++code) {
      char bytes[MB_LEN_MAX];
      std::mbstate_t state{};
      const auto wide = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(code)));
      const size_t length = std::wcrtomb(bytes, wide, &state);
      text[code] =
          length == static_cast<size_t>(-1) ? std::string("?") : std::string(bytes, length);
    }
    text[0] = " ";  // a blank, as the screen shows it
  }
  std::string text[256];
};

// The exit status a shell shows for a program that a closed pipe ended (128 + SIGPIPE).
constexpr int kEndedByClosedPipe = 128 + 13;

// Writes all of bytes; errno is set when it returns false.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // At most a gigabyte at a time: Windows' write takes an unsigned int.
    const auto chunk = static_cast<unsigned>(std::min<size_t>(bytes.size(), size_t{1} << 30));
    const auto written = write(fd, bytes.data(), chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

int DumpText(const Volume& volume, const DumpRequest& request, const std::string& programName,
             int outFd, FILE* errors) {
  const ManuscriptHeader& header = volume.header;
  const auto fail = [&](int code, const std::string& message) {
    std::fprintf(errors, "%s: %s\n", programName.c_str(), message.c_str());
    return code;
  };
  if (!header.offersSendToFile()) {
    return fail(1, "the author of this book allows no output to a file, and so no --dump");
  }
  const uint32_t lineCount = header.lineCount();
  uint32_t first = 1;
  uint32_t last = lineCount;
  switch (request.part) {
    case DumpRequest::Part::kWhole:
      break;
    case DumpRequest::Part::kSection: {
      const uint32_t sections = header.sectionCount();
      if (request.first > sections) {
        return fail(2, "--dump: the book has no section " + std::to_string(request.first) +
                           " (it has " + std::to_string(sections) + ")");
      }
      first = header.sectionStart(static_cast<int>(request.first));
      if (request.first < sections) {
        last = header.sectionStart(static_cast<int>(request.first + 1)) - 1u;
      }
      break;
    }
    case DumpRequest::Part::kLines:
      if (request.first > lineCount) {
        return fail(2, "--dump: the book has no line " + std::to_string(request.first) +
                           " (it has " + std::to_string(lineCount) + ")");
      }
      first = request.first;
      last = std::min(request.last, lineCount);
      break;
  }

  const LocaleGlyphs glyphs;
  VolumeView view;
  view.lineCount = static_cast<uint16_t>(lineCount);
  view.marginPad = ScreenLayer::FillString(' ', std::min<int>(header.leftMargin(), 80));
  std::string text;
  std::string out;
  for (uint32_t line = first; line <= last; ++line) {
    DecodeLineText(volume, view, static_cast<uint16_t>(line), text, false);
    // Blanks at the end show as nothing: they are left out, the margin of an empty line too.
    text.erase(std::remove(text.begin(), text.end(), kHiddenMark), text.end());
    const size_t end = text.find_last_not_of(' ');
    if (end != std::string::npos) {
      out += view.marginPad;
      for (size_t i = 0; i <= end; ++i) out += glyphs.text[static_cast<uint8_t>(text[i])];
    }
    out += '\n';
    if (out.size() < kWriteSize && line < last) continue;
    if (!WriteAll(outFd, out)) {
      // The reader of a pipe went away (head, a pager that quit): an end, not a fault.
      if (errno == EPIPE) return kEndedByClosedPipe;
      return fail(1, std::string("cannot write the text: ") + std::strerror(errno));
    }
    out.clear();
  }
  return 0;
}

}  // namespace reader
