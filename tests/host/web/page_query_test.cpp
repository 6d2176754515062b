#include "host/web/page_query.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace reader {
namespace {

struct QueryCase {
  std::string query;
  std::vector<std::string> arguments;
  int rows;
};

std::ostream& operator<<(std::ostream& os, const QueryCase& c) {
  return os << '"' << c.query << '"';
}

const QueryCase kCases[] = {
    {"", {}, 25},
    {"?", {}, 25},
    {"resume", {"--resume"}, 25},
    {"?resume&utf8-files&mouse", {"--resume", "--utf8-files", "--mouse"}, 25},
    {"find=Mr+Darcy", {"--find=Mr Darcy"}, 25},
    {"find=%C3%A9t%C3%A9", {"--find=\xc3\xa9t\xc3\xa9"}, 25},
    {"find=50%25", {"--find=50%"}, 25},
    {"find=5%2", {"--find=5%2"}, 25},  // no two hex digits: as it is
    {"find=%zz", {"--find=%zz"}, 25},
    {"find=%+1", {"--find=% 1"}, 25},  // a sign is no hex digit
    {"line=40&3", {"--line=40", "3"}, 25},
    {"$0A", {"$0A"}, 25},
    {"rows=43", {}, 43},
    {"rows=10", {}, 25},
    {"rows=999", {}, 255},
    {"rows=9999", {}, 25},            // not a row count: ignored
    {"rows=x&rows", {"--rows"}, 25},  // a bare `rows` is an option, which the reader refuses
    {"&&=x&help", {"--help"}, 25},
    {"bogus", {"--bogus"}, 25},  // the command line refuses it with its usage message
};

class PageQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(PageQueryTest, QueryGivesArgumentsAndRows) {
  const PageArguments page = ParsePageQuery(GetParam().query);
  EXPECT_EQ(page.arguments, GetParam().arguments);
  EXPECT_EQ(page.rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Queries, PageQueryTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace reader
