#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reader {

// The program's arguments from the page's query string: each `name` or `name=value` becomes
// `--name` or `--name=value`, a bare number stays as it is (a colour scheme); `rows=N` is the
// host's own (the screen's rows) and is left out. Values are percent-decoded.
struct PageArguments {
  std::vector<std::string> arguments;
  int rows = 25;  // 25..255
};
PageArguments ParsePageQuery(std::string_view query);

}  // namespace reader
