#pragma once

// The packer: turns a manuscript into a volume image (the header record followed by its text
// blocks). The command reader-pack is a thin layer over PackManuscript.
//
// Tests that need an image can make one from manuscript text in memory:
//
//   reader::PackResult packed = reader::PackManuscript("@section One\nSome text\n", "t.txt");
//   ASSERT_TRUE(packed.ok()) << packed.errors.front();
//   reader::Volume volume(packed.image);   // volume/volume.h
//
// The file name only names the manuscript in messages and gives the default title.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// A file that begins with a UTF-16 byte order mark is read as UTF-16 under kUtf8 too.
enum class SourceEncoding { kUtf8, kCp1252, kLatin1, kCp437, kUtf16Le, kUtf16Be };

// "utf-8", "cp1252", "latin1", "cp437", "utf-16le" or "utf-16be"; nothing for any other name.
std::optional<SourceEncoding> ParseEncodingName(std::string_view name);

struct PackOptions {
  bool strict = false;  // fold and drop nothing
  SourceEncoding encoding = SourceEncoding::kUtf8;
  // The file is a plain text, not a manuscript (packer/plain_text.h): a Project Gutenberg text,
  // and an ICU regular expression that the lines starting sections match (empty: none, or the
  // chapter headings of a Gutenberg text).
  bool gutenberg = false;
  std::string sections;
  bool plainText() const { return gutenberg || !sections.empty(); }
};

struct PackStats {
  int lines = 0;
  int sections = 0;
  int blocks = 0;
  long folded = 0;       // characters folded to plain forms or dropped
  long hiddenMarks = 0;  // "~" in text lines
  long textBytes = 0;    // code page 437 bytes of the text lines plus one per line end
  long packedBytes = 0;  // stored line bytes plus one CR per line
  double ratio() const {
    return textBytes ? static_cast<double>(packedBytes) / static_cast<double>(textBytes) : 0.0;
  }
};

// The stats as "name: value" lines, as --stats prints them.
std::string FormatStats(const PackStats& stats);

struct PackResult {
  std::vector<uint8_t> image;         // empty when the manuscript has errors
  std::vector<std::string> errors;    // "FILE:LINE: what is wrong", one per fault
  std::vector<std::string> warnings;  // "FILE:LINE: warning: ..."
  std::vector<std::string> notes;     // "FILE: folded N characters" and the like
  PackStats stats;
  // The text lines of the volume before phrase coding: code page 437 bytes with markup codes,
  // tabs and hidden marks, as the reader decodes them.
  std::vector<std::string> lines;
  // Some fault is the capacity of one volume (lines, sections, text blocks): the text would
  // fit several volumes (reader-pack --series).
  bool tooLarge = false;
  std::vector<std::string> capacityErrors;  // those of the errors
  bool characterFaults = false;             // some character cannot be stored
  int wrap = 0;  // the @wrap width, 0 when off: every manuscript line is then a paragraph
  bool ok() const { return errors.empty(); }
};

PackResult PackManuscript(std::string_view bytes, std::string_view fileName,
                          const PackOptions& options = {});

}  // namespace reader
