// Fuzz target: the packer's manuscript input. It never crashes; a manuscript with errors gives
// no image and leaves an existing output file as it was; every image it gives keeps the layout's
// invariants and decodes back to the text lines as the packer read them. Manuscripts built from
// known pieces must come out as those pieces pack: folded, tags as markup codes, and, under
// @wrap, wrapped at blanks with every word and its styles kept.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/line_model.h"
#include "fuzz/manuscript_from_input.h"
#include "packer/pack.h"
#include "packer/pack_command.h"
#include "volume/line_codes.h"
#include "volume/line_decoder.h"
#include "volume/manuscript_header.h"
#include "volume/volume.h"
#include "volume/volume_view.h"

namespace {

using namespace reader;
using reader::fuzz::FuzzInput;

void Expect(bool ok, const char* what, const std::string& detail = {}) {
  if (ok) return;
  std::fprintf(stderr, "packer: %s %s\n", what, detail.c_str());
  std::abort();
}

std::string Expanded(const std::string& line) {
  std::string text;
  for (char c : line) text += c == '\t' ? std::string(8, ' ') : std::string(1, c);
  if (text.size() > 255) text.resize(255);
  return text;
}

// The layout's invariants, and every line decoding back to what the packer read.
void CheckImage(const PackResult& packed) {
  const std::vector<uint8_t>& image = packed.image;
  Expect(image.size() >= header_layout::kSize, "image shorter than its header");
  const ManuscriptHeader h(image.data());
  const int blocks = h.blockCount();
  Expect(blocks >= 1 && blocks <= 7, "blockCount");
  Expect(image.size() == header_layout::kSize + blocks * kTextBlockSize, "image size");
  const int lines = h.lineCount();
  Expect(lines >= 1 && lines <= 16800 && lines == static_cast<int>(packed.lines.size()),
         "lineCount");
  int previous = 0;
  for (int k = 1; k <= 7; ++k) {
    const int last = h.blockLastLine(k);
    if (k <= blocks) {
      Expect(last > previous, "blockLastLine rises");
      previous = last;
    } else {
      Expect(last == 0, "unused blockLastLine");
    }
  }
  Expect(previous == lines, "last blockLastLine is lineCount");
  const int sections = h.sectionCount();
  Expect(sections <= 140, "sectionCount");
  for (int k = 1; k <= sections; ++k) {
    Expect(h.sectionStart(k) >= 1 && h.sectionStart(k) <= lines, "sectionStart in range");
    if (k > 1) Expect(h.sectionStart(k) > h.sectionStart(k - 1), "sectionStart rises");
  }
  Expect(h.menuEntryCount() == 0 || h.menuEntryCount() == sections, "menuEntryCount");
  Expect(h.menuEntryCount() <= 56 && h.titleLineCount() <= 3 && h.infoLineCount() <= 10,
         "header counts");
  Expect(h.leftMargin() <= 80 && h.schemeNumber() <= 18, "margin and scheme");

  // Lines back to back from offset 0 of their block, each ended by CR; blanks behind. A block
  // ends only where the next line does not fit in it.
  int line = 1;
  size_t previousUsed = 0;
  for (int k = 1; k <= blocks; ++k) {
    const uint8_t* block = image.data() + header_layout::kSize + (k - 1) * kTextBlockSize;
    size_t offset = 0;
    for (; line <= h.blockLastLine(k); ++line) {
      Expect(h.lineIndex(line) == offset, "lineIndex", std::to_string(line));
      while (offset < kTextBlockSize && block[offset] != 13) ++offset;
      Expect(offset < kTextBlockSize, "a line runs past its block");
      ++offset;
      if (k > 1 && line == h.blockLastLine(k - 1) + 1)
        Expect(previousUsed + offset > kTextBlockSize, "a line that fits starts a new block");
    }
    previousUsed = offset;
    for (; offset < kTextBlockSize; ++offset) Expect(block[offset] == ' ', "block tail");
  }

  Volume volume(image);
  VolumeView state;
  state.lineCount = h.lineCount();
  std::string text;
  for (int n = 1; n <= lines; ++n) {
    const std::string& read = packed.lines[n - 1];
    Expect(Expanded(read).size() + h.leftMargin() <= 255, "line longer than 255");
    DecodeLineText(volume, state, static_cast<uint16_t>(n), text, true);
    Expect(text == Expanded(read), "line does not decode back", std::to_string(n));
  }
}

// The words of the lines, each character with the spans open over it; and whether every
// line closes the spans it opens.
struct Styled {
  std::vector<std::string> words;
  bool allClosed = true;
};

Styled StyledWords(const std::vector<std::string>& lines) {
  Styled out;
  for (const std::string& line : lines) {
    int style = 0;
    std::string word;
    for (char c : line) {
      const auto b = static_cast<uint8_t>(c);
      if (IsMarkupCode(b)) {
        const int bit = (b == 5 || b == 6) ? 1 : (b == 16 || b == 17) ? 2 : 4;
        style = IsHighlightOn(b) ? (style | bit) : (style & ~bit);
      } else if (c == ' ') {
        if (!word.empty()) out.words.push_back(word);
        word.clear();
      } else {
        word += c;
        word += static_cast<char>('0' + style);
      }
    }
    if (!word.empty()) out.words.push_back(word);
    if (style != 0) out.allClosed = false;
  }
  return out;
}

int Columns(const std::string& line) {
  int columns = 0;
  for (char c : line) {
    const auto b = static_cast<uint8_t>(c);
    columns += c == '\t' ? 8 : (IsMarkupCode(b) || b == 126) ? 0 : 1;
  }
  return columns;
}

// The command over a manuscript file, with an output file that exists already: on an error it
// stays as it was; on success it holds the image.
// The command's scratch folder in $TMPDIR: one for the process, removed when it ends.
struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pack-fuzz-XXXXXX").string();
    Expect(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path path;
};

void CheckCommand(const std::string& manuscript, const PackResult& packed) {
  static const ScratchFolder scratch;
  const std::filesystem::path& dir = scratch.path;
  const std::string input = (dir / "book.txt").string();
  const std::string output = (dir / "book.img").string();
  std::ofstream(input, std::ios::binary) << manuscript;
  std::ofstream(output, std::ios::binary) << "OLD IMAGE";
  std::ostringstream out, err;
  const int code = RunPackCommand({input, "-o", output}, out, err);
  std::ifstream in(output, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (packed.ok()) {
    Expect(code == 0, "the command failed on a good manuscript", err.str());
    Expect(written == std::string(packed.image.begin(), packed.image.end()), "image file");
  } else {
    Expect(code == 1, "exit code of a bad manuscript");
    Expect(written == "OLD IMAGE", "the output file changed on an error");
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    Expect(name == "book.txt" || name == "book.img", "a file left behind", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  std::string manuscript;
  fuzz::KnownManuscript known;
  PackOptions options;
  const bool structured = (mode & 3) == 1 || (mode & 3) == 2;
  if (structured) {
    known = (mode & 4) ? fuzz::LimitManuscriptFromInput(in)
                       : fuzz::ManuscriptFromInput(in, (mode & 3) == 2);
    manuscript = known.text;
  } else {
    if ((mode & 3) == 3) {
      static constexpr SourceEncoding kEncodings[] = {
          SourceEncoding::kUtf8,  SourceEncoding::kCp1252,  SourceEncoding::kLatin1,
          SourceEncoding::kCp437, SourceEncoding::kUtf16Le, SourceEncoding::kUtf16Be};
      options.encoding = kEncodings[in.Below(static_cast<int>(std::size(kEncodings)))];
      options.strict = in.Below(2);
      // Now and then the bytes are a plain text: a Gutenberg one, or headings by a pattern.
      const int plain = in.Below(8);
      options.gutenberg = plain == 0 || plain == 1;
      if (plain == 1 || plain == 2) options.sections = "^(CHAPTER|Part) [0-9IVX]+";
    }
    while (!in.empty()) manuscript += static_cast<char>(in.Byte());
  }

  const PackResult packed = PackManuscript(manuscript, "book.txt", options);
  Expect(packed.ok() == !packed.image.empty(), "an image with errors, or none without");
  if (packed.ok()) CheckImage(packed);
  if ((mode & 8) && options.encoding == SourceEncoding::kUtf8 && !options.strict) {
    CheckCommand(manuscript, packed);
  }

  if (structured && !known.error.empty()) {
    bool found = false;
    for (const std::string& error : packed.errors) found |= error.find(known.error) != error.npos;
    Expect(found, "a manuscript past a limit did not give its error", known.error);
  } else if (structured) {
    Expect(packed.ok(), "a manuscript of known pieces was refused",
           packed.errors.empty() ? "" : packed.errors.front());
    if (known.blocks) {
      Expect(ManuscriptHeader(packed.image.data()).blockCount() == known.blocks, "blockCount",
             std::to_string(known.blocks));
    }
    if (known.wrap == 0) {
      Expect(packed.lines == known.lines, "lines as read");
    } else {
      const Styled source = StyledWords(known.lines);
      const Styled wrapped = StyledWords(packed.lines);
      if (wrapped.words != source.words) {
        size_t i = 0;
        while (i < wrapped.words.size() && i < source.words.size() &&
               wrapped.words[i] == source.words[i]) {
          ++i;
        }
        const auto at = [](const std::vector<std::string>& w, size_t k) {
          return k < w.size() ? w[k] : std::string("(none)");
        };
        Expect(false, "wrapping lost or changed words",
               "at word " + std::to_string(i) + ": '" + at(wrapped.words, i) + "' for '" +
                   at(source.words, i) + "'; manuscript:\n" + manuscript);
      }
      Expect(wrapped.allClosed, "a wrapped line leaves a span open");
      for (const std::string& line : packed.lines) {
        Expect(Columns(line) <= known.wrap, "a wrapped line is wider than @wrap");
        // The source lines neither begin nor end with blanks: no piece of them does, whatever
        // markup codes stand beside its blanks, and none holds codes alone.
        std::string visible;
        for (char c : line) {
          if (!IsMarkupCode(static_cast<uint8_t>(c))) visible += c;
        }
        Expect(
            line.empty() || (!visible.empty() && visible.front() != ' ' && visible.back() != ' '),
            "a wrapped line begins or ends with a blank, or looks empty");
      }
    }
  }
  return 0;
}
