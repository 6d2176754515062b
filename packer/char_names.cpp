/*
 * Builds the text by which a message can name a character: its code, then its name if there is
 * one. DescribeCharacter formats the code and asks UnicodeName for the rest, which serves control
 * characters from the two tables and leaves others to ICU. An empty name means that there is none,
 * and is not an error.
 */
#include "packer/char_names.h"

#include <unicode/uchar.h>

#include <cstdio>
#include <string_view>

namespace reader {

namespace {

// Control characters have no Unicode name, only the aliases of NameAliases.txt, which ICU's
// name data does not carry: C0, then C1.
constexpr std::string_view kC0Names[32] = {
    "NULL",
    "START OF HEADING",
    "START OF TEXT",
    "END OF TEXT",
    "END OF TRANSMISSION",
    "ENQUIRY",
    "ACKNOWLEDGE",
    "ALERT",
    "BACKSPACE",
    "CHARACTER TABULATION",
    "LINE FEED",
    "LINE TABULATION",
    "FORM FEED",
    "CARRIAGE RETURN",
    "SHIFT OUT",
    "SHIFT IN",
    "DATA LINK ESCAPE",
    "DEVICE CONTROL ONE",
    "DEVICE CONTROL TWO",
    "DEVICE CONTROL THREE",
    "DEVICE CONTROL FOUR",
    "NEGATIVE ACKNOWLEDGE",
    "SYNCHRONOUS IDLE",
    "END OF TRANSMISSION BLOCK",
    "CANCEL",
    "END OF MEDIUM",
    "SUBSTITUTE",
    "ESCAPE",
    "INFORMATION SEPARATOR FOUR",
    "INFORMATION SEPARATOR THREE",
    "INFORMATION SEPARATOR TWO",
    "INFORMATION SEPARATOR ONE",
};

// Indexed by the code less 0x80, so the order must follow the code points: U+0085 takes entry 5,
// "NEXT LINE".
constexpr std::string_view kC1Names[32] = {
    "PADDING CHARACTER",
    "HIGH OCTET PRESET",
    "BREAK PERMITTED HERE",
    "NO BREAK HERE",
    "INDEX",
    "NEXT LINE",
    "START OF SELECTED AREA",
    "END OF SELECTED AREA",
    "CHARACTER TABULATION SET",
    "CHARACTER TABULATION WITH JUSTIFICATION",
    "LINE TABULATION SET",
    "PARTIAL LINE FORWARD",
    "PARTIAL LINE BACKWARD",
    "REVERSE LINE FEED",
    "SINGLE SHIFT TWO",
    "SINGLE SHIFT THREE",
    "DEVICE CONTROL STRING",
    "PRIVATE USE ONE",
    "PRIVATE USE TWO",
    "SET TRANSMIT STATE",
    "CANCEL CHARACTER",
    "MESSAGE WAITING",
    "START OF GUARDED AREA",
    "END OF GUARDED AREA",
    "START OF STRING",
    "SINGLE GRAPHIC CHARACTER INTRODUCER",
    "SINGLE CHARACTER INTRODUCER",
    "CONTROL SEQUENCE INTRODUCER",
    "STRING TERMINATOR",
    "OPERATING SYSTEM COMMAND",
    "PRIVACY MESSAGE",
    "APPLICATION PROGRAM COMMAND",
};

std::string UnicodeName(char32_t c) {
  if (c < 0x20) return std::string(kC0Names[c]);
  if (c == 0x7F) return "DELETE";
  if (c >= 0x80 && c < 0xA0) return std::string(kC1Names[c - 0x80]);
  char name[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  // An unassigned code gives length 0 without an error status, so both are tested. A name too long
  // for the buffer sets a failure status and is left out rather than cut short.
  if (U_FAILURE(status) || length <= 0) return {};
  return std::string(name, static_cast<size_t>(length));
}

}  // namespace

std::string DescribeCharacter(char32_t c) {
  char code[16];
  // Four digits are the least, not the most: U+001B is padded with zeros, while U+1F600 keeps its
  // five. Even eight hex digits fit the 16 bytes with the prefix and the terminator.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string text = code;
  if (const std::string name = UnicodeName(c); !name.empty()) text += ' ' + name;
  return text;
}

}  // namespace reader
