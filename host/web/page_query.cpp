/*
 * Splits a query string at each "&" and turns the parts, in their order, into program arguments
 * and a row count. A part is cut at its first "=" before its name and value are decoded, so an
 * encoded "&" or "=" stays text.
 */
#include "host/web/page_query.h"

#include <algorithm>
#include <charconv>

namespace reader {

namespace {

// A query string's part with "+" as a blank and "%XX" as its byte; a "%" without two hex
// digits stays as it is.
std::string Decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (unsigned byte = 0;
               c == '%' && i + 2 < text.size() &&
               std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16).ptr ==
                   text.data() + i + 3) {
      out.push_back(static_cast<char>(byte));
      // The loop's own ++i then passes the second digit: "%41b" gives "Ab".
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PageArguments ParsePageQuery(std::string_view query) {
  PageArguments page;
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    const size_t end = std::min(query.find('&'), query.size());
    const std::string_view part = query.substr(0, end);
    // The last part has no "&" behind it, so the step past one is capped.
    query.remove_prefix(std::min(end + 1, query.size()));
    if (part.empty()) continue;
    const size_t equals = part.find('=');
    const std::string name = Decoded(part.substr(0, equals));
    if (name.empty()) continue;
    // Bare numbers and bare names beginning with "$" pass without the dashes.
    if (equals == std::string_view::npos && (AllDigits(name) || name.front() == '$')) {
      page.arguments.push_back(name);
      continue;
    }
    if (name == "rows" && equals != std::string_view::npos) {
      const std::string value = Decoded(part.substr(equals + 1));
      // At most three digits keep stoi in range: "7" becomes 25 and "999" becomes 255, while
      // "1000" leaves rows as it was.
      if (AllDigits(value) && value.size() <= 3) page.rows = std::clamp(std::stoi(value), 25, 255);
      continue;
    }
    std::string argument = "--" + name;
    if (equals != std::string_view::npos) argument += "=" + Decoded(part.substr(equals + 1));
    page.arguments.push_back(std::move(argument));
  }
  return page;
}

}  // namespace reader
