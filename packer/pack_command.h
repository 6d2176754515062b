#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// The command reader-pack: `reader-pack [--strict] [--encoding NAME] MANUSCRIPT -o IMAGE`,
// `reader-pack --stats MANUSCRIPT`, `--help`, `--version`. Returns the exit code: 0 done,
// 1 for a manuscript that breaks a rule, cannot be read, or an image that cannot be written,
// 2 for a usage error.
int RunPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace reader
