// The command line: options in the Unix way, the scheme argument beside them, the environment's
// switches, and the usage errors.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "volume/manuscript_header.h"

namespace reader {
namespace {

using Outcome = CommandLine::Outcome;

// Runs the parser as main would, on a made-up argument vector and environment. The path in front
// gives the messages their "book" prefix. The words are taken by value because argv points into
// them. The environment is a map behind the lookup function, so the real process environment does
// not decide these results.
CommandLine Parse(std::vector<std::string> words, std::map<std::string, std::string> env = {}) {
  words.insert(words.begin(), "/usr/local/bin/book");
  std::vector<char*> argv;
  // The pointers are gathered only after the insertion above, which may move the strings. The
  // closing null matches the argv of a real main and is not counted in the argc passed below.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(words.size()), argv.data(),
                          [&env](const char* name) -> const char* {
                            const auto it = env.find(name);
                            // An unset variable is a null pointer, while one set to nothing is an
                            // empty string; the parser gets to see the difference.
                            return it == env.end() ? nullptr : it->second.c_str();
                          });
}

// --find text is decoded in the encoding of the locale, so the tests need a UTF-8 one. The locale
// belongs to the whole process, so TearDown puts "C" back for whatever test runs next. Where
// C.UTF-8 is not installed, the assertion in SetUp fails and the test body does not run.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// The parser does not judge the scheme: "abc" and a surplus "4" come through unchanged. A dash
// followed by a digit or by "$", and a dash alone, count as arguments too, whereas "-x" further
// down is an unknown option.
TEST_F(CommandLineTest, NoOptionsIsAPlainRunWithTheArgumentsAsGiven) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {}, {"5"}, {"$0C"}, {"abc"}, {"3", "4"}, {"-1"}, {"-$1"}, {"-"}, {"   9"}}) {
    const CommandLine c = Parse(words);
    EXPECT_EQ(c.outcome, Outcome::kRun);
    EXPECT_EQ(c.arguments, words);
    EXPECT_EQ(c.options.startLine, 0u);
    EXPECT_FALSE(c.options.findText);
    EXPECT_FALSE(c.options.mouse);
    EXPECT_FALSE(c.options.utf8Files);
    EXPECT_FALSE(c.resume);
  }
}

TEST_F(CommandLineTest, OptionsAnywhereBesideTheScheme) {
  const struct {
    std::vector<std::string> words;
    uint32_t line;
    std::string find;  // empty: none
    bool resume, mouse, utf8;
    std::vector<std::string> arguments;
  } cases[] = {
      {{"+7"}, 7, "", false, false, false, {}},
      {{"--line=12", "5"}, 12, "", false, false, false, {"5"}},
      {{"5", "--line", "12"}, 12, "", false, false, false, {"5"}},
      {{"--li=3"}, 3, "", false, false, false, {}},
      {{"+99999999"}, 65535, "", false, false, false, {}},
      // Past what 32 bits hold: still the last line, never a wrap to a small one.
      {{"--line=4294967296"}, 65535, "", false, false, false, {}},
      {{"--line=4294967297"}, 65535, "", false, false, false, {}},
      {{"+18446744073709551617"}, 65535, "", false, false, false, {}},
      {{"--line=" + std::string(400, '9')}, 65535, "", false, false, false, {}},
      {{"--find=the end"}, 0, "the end", false, false, false, {}},
      {{"--find", "-1"}, 0, "-1", false, false, false, {}},
      {{"--find", "+2"}, 0, "+2", false, false, false, {}},
      {{"--find=caf\u00e9 \u2500"}, 0, "caf\x82 \xc4", false, false, false, {}},
      // Characters the code page lacks, as the packer stores them in the volume.
      {{"--find=S\u00f8ren"}, 0, "Soren", false, false, false, {}},
      {{"--find=\u201cquoted\u201d"}, 0, "\"quoted\"", false, false, false, {}},
      {{"--find=en\u2013dash \u0141\u00f3d\u017a"},
       0,
       "en-dash L\xa2"
       "dz",
       false,
       false,
       false,
       {}},
      {{"--find=a\u2014b\u2026"}, 0, "a--b...", false, false, false, {}},
      {{"--resume", "--mouse", "--utf8-files", "18"}, 0, "", true, true, true, {"18"}},
      {{"-1", "--mouse"}, 0, "", false, true, false, {"-1"}},
      {{"--mouse", "--", "--resume", "+3"}, 0, "", false, true, false, {"--resume", "+3"}},
  };
  for (const auto& c : cases) {
    const std::string context = ::testing::PrintToString(c.words);
    const CommandLine parsed = Parse(c.words);
    // Stops at the first case that does not parse, since the fields below mean nothing then; the
    // parser's own message is added to the failure.
    ASSERT_EQ(parsed.outcome, Outcome::kRun) << context << parsed.error;
    EXPECT_EQ(parsed.options.startLine, c.line) << context;
    // An absent find text and an empty one look alike here, but they cannot be confused: "--find="
    // is a usage error and never gives kRun.
    EXPECT_EQ(parsed.options.findText.value_or(""), c.find) << context;
    EXPECT_EQ(parsed.resume, c.resume) << context;
    EXPECT_EQ(parsed.options.mouse, c.mouse) << context;
    EXPECT_EQ(parsed.options.utf8Files, c.utf8) << context;
    EXPECT_EQ(parsed.arguments, c.arguments) << context;
  }
}

// With POSIXLY_CORRECT set, getopt stops at the first word that is no option, which would leave
// --mouse among the arguments after "5".
TEST_F(CommandLineTest, OptionsAfterTheSchemeCountUnderPosixlyCorrectToo) {
  // This goes into the real environment, because the C library reads it there and not through the
  // lookup function that Parse passes. It is removed before the checks so that later tests do not
  // inherit it.
  setenv("POSIXLY_CORRECT", "1", 1);
  const CommandLine parsed = Parse({"5", "--mouse"});
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(parsed.arguments, std::vector<std::string>{"5"});
  EXPECT_TRUE(parsed.options.mouse);
}

// Each case is a single mistake with its exact message. In the quoted values a control byte shows
// in caret form (0x1B as ^[, 0x07 as ^G), a control or formatting character beyond ASCII as its
// code point (U+009B), and a byte that does not decode as \x9B, while a printable é stays as it
// is. The ellipsis case has 78 + 3 = 81 characters after folding, one too many, although only 79
// were typed.
TEST_F(CommandLineTest, UsageErrorsNameWhatIsWrong) {
  const struct {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--mouse=1"}, "option '--mouse' takes no value"},
      {{"--line"}, "option '--line' needs a value"},
      {{"--find"}, "option '--find' needs a value"},
      {{"--line=abc"}, "--line: 'abc' is no line number"},
      {{"--line=0"}, "--line: '0' is no line number"},
      {{"+0"}, "'+0' is no line number"},
      {{"+"}, "'+' is no line number"},
      {{"+12x"}, "'+12x' is no line number"},
      {{"--find="}, "--find: the text must have 1 to 80 characters"},
      {{"--find=" + std::string(81, 'a')}, "--find: the text must have 1 to 80 characters"},
      {{"--find=a\tb"}, "--find: the text holds a character that the volume cannot hold"},
      {{"--find=a~b"}, "--find: the text holds a character that the volume cannot hold"},
      {{"--find=\u263a\u2660"}, "--find: the text holds a character that the volume cannot hold"},
      {{"--find=\u0431"}, "--find: the text holds a character that the volume cannot hold"},
      // The limit counts the folded text: the ellipsis is three characters.
      {{"--find=" + std::string(78, 'a') + "\u2026"},
       "--find: the text must have 1 to 80 characters"},
      {{"--find=\xff"}, "--find: the text is not in the encoding of the locale"},
      // What the command line holds is quoted as the packer quotes a manuscript: no control
      // character reaches the terminal, and a long value is cut.
      {{"--line=\x1b[31mX"}, "--line: '^[[31mX' is no line number"},
      {{"+1\x1b]2;PWNED\x07"}, "'+1^[]2;PWNED^G' is no line number"},
      {{"--dump=\u009b2J\u202e"},
       "--dump: 'U+009B2JU+202E' is neither section:N nor lines:A-B (A <= B)"},
      {{"--dump=\x9b\xff\tcaf\u00e9"},
       "--dump: '\\x9B\\xFF\\tcaf\u00e9' is neither section:N nor lines:A-B (A <= B)"},
      {{"--\x1b[2J"}, "unknown option '--^[[2J'"},
      {{"-\x1b"}, "unknown option '-^['"},
      {{"--line=" + std::string(1000, 'x')},
       "--line: '" + std::string(80, 'x') + "...' is no line number"},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = Parse(c.words);
    EXPECT_EQ(parsed.outcome, Outcome::kUsageError) << c.message;
    // The whole text is compared, so a second message or a stray byte fails the test as well.
    EXPECT_EQ(parsed.error, "book: " + c.message + "\nTry 'book --help' for more information.\n");
  }
  // 80 characters are the most the find prompt holds.
  EXPECT_EQ(Parse({"--find=" + std::string(80, 'a')}).outcome, Outcome::kRun);
}

// "1" switches a flag on; "0" and an empty value leave it off, as if the variable were unset. The
// encoding name is accepted in either case, and cp437 names the state that holds without the
// variable. Other values are usage errors rather than being ignored.
TEST_F(CommandLineTest, EnvironmentSwitchesTheOptionsOn) {
  const struct {
    std::map<std::string, std::string> env;
    bool resume, mouse, utf8;
  } cases[] = {
      {{{"READER_RESUME", "1"}}, true, false, false},
      {{{"READER_MOUSE", "1"}}, false, true, false},
      {{{"READER_FILE_ENCODING", "utf-8"}}, false, false, true},
      {{{"READER_FILE_ENCODING", "UTF-8"}}, false, false, true},
      {{{"READER_FILE_ENCODING", "cp437"}}, false, false, false},
      {{{"READER_RESUME", "0"}, {"READER_MOUSE", ""}, {"READER_FILE_ENCODING", ""}},
       false,
       false,
       false},
  };
  for (const auto& c : cases) {
    // No words are given, so a flag that is on can only come from the environment.
    const CommandLine parsed = Parse({}, c.env);
    ASSERT_EQ(parsed.outcome, Outcome::kRun) << parsed.error;
    EXPECT_EQ(parsed.resume, c.resume);
    EXPECT_EQ(parsed.options.mouse, c.mouse);
    EXPECT_EQ(parsed.options.utf8Files, c.utf8);
  }
  EXPECT_EQ(Parse({}, {{"READER_MOUSE", "yes"}}).error,
            "book: READER_MOUSE: 'yes' is neither 1 nor 0\n"
            "Try 'book --help' for more information.\n");
  EXPECT_EQ(Parse({}, {{"READER_FILE_ENCODING", "latin1"}}).outcome, Outcome::kUsageError);
  // Values from the environment are quoted safely too.
  EXPECT_EQ(Parse({}, {{"READER_MOUSE", "\x1b]2;PWNED\x07"}}).error,
            "book: READER_MOUSE: '^[]2;PWNED^G' is neither 1 nor 0\n"
            "Try 'book --help' for more information.\n");
  // The value is cut after 80 characters, so the escape at position 501 does not appear at all,
  // not even in caret form.
  EXPECT_EQ(Parse({}, {{"READER_FILE_ENCODING", std::string(500, 'u') + "\x1b"}}).error,
            "book: READER_FILE_ENCODING: '" + std::string(80, 'u') +
                "...' is neither utf-8 nor cp437\n"
                "Try 'book --help' for more information.\n");
}

// Calls the parser directly, since Parse fixes the program name. The directory is dropped and the
// escape byte is already in caret form in programName, so the messages built from it carry no raw
// control byte.
TEST_F(CommandLineTest, TheProgramsOwnNameIsShownSafely) {
  std::string name = "/tmp/bo\x1b[2Jok";
  char* argv[] = {name.data(), nullptr};
  // The lookup answers "x" for every variable, which is valid for none of the switches; the error
  // that comes out is the one for READER_RESUME.
  const CommandLine parsed = ParseCommandLine(1, argv, [](const char*) { return "x"; });
  EXPECT_EQ(parsed.programName, "bo^[[2Jok");
  EXPECT_TRUE(parsed.error.starts_with("bo^[[2Jok: READER_RESUME: 'x'")) << parsed.error;
}

// The value of --dump is optional: without "=" the whole book is meant, but "--dump=" with nothing
// after it is an error. Sections and lines count from 1, so 0 is refused, and a range may hold a
// single line (7-7) but not run backwards (9-2). An end past 65535 is cut to 65535, as a start
// line is. A section request leaves last at 0.
TEST_F(CommandLineTest, DumpAndItsParts) {
  using Part = DumpRequest::Part;
  const struct {
    std::vector<std::string> words;
    Part part;
    uint32_t first, last;
  } cases[] = {
      {{"--dump"}, Part::kWhole, 0, 0},
      {{"5", "--dump"}, Part::kWhole, 0, 0},
      {{"--dump=section:3"}, Part::kSection, 3, 0},
      {{"--dump=lines:2-9"}, Part::kLines, 2, 9},
      {{"--dump=lines:7-7"}, Part::kLines, 7, 7},
      {{"--dump=lines:1-99999999"}, Part::kLines, 1, 65535},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = Parse(c.words);
    ASSERT_EQ(parsed.outcome, Outcome::kDump) << c.words.back() << parsed.error;
    EXPECT_EQ(parsed.dump.part, c.part) << c.words.back();
    EXPECT_EQ(parsed.dump.first, c.first) << c.words.back();
    EXPECT_EQ(parsed.dump.last, c.last) << c.words.back();
  }
  for (const char* bad :
       {"section:0", "section:", "lines:5", "lines:9-2", "lines:0-3", "lines:a-b", "pages:1", ""}) {
    const CommandLine parsed = Parse({std::string("--dump=") + bad});
    EXPECT_EQ(parsed.outcome, Outcome::kUsageError) << bad;
    EXPECT_EQ(parsed.error, std::string("book: --dump: '") + bad +
                                "' is neither section:N nor lines:A-B (A <= B)\n"
                                "Try 'book --help' for more information.\n");
  }
  EXPECT_EQ(Parse({"--dump", "--help"}).outcome, Outcome::kHelp);
}

TEST_F(CommandLineTest, HelpSaysASchemeWithAPlusSignNeedsTheDoubleDash) {
  EXPECT_EQ(Parse({"+7"}).options.startLine, 7u);
  EXPECT_EQ(Parse({"--", "+7"}).arguments, std::vector<std::string>{"+7"});
  EXPECT_NE(UsageText("book").find("with a plus sign (+7) only after --"), std::string::npos);
}

// An unknown option after --help still gives a usage error, so the parser reads on instead of
// answering at once. "--lic" is enough to name --licence, and as the value of --find the word
// "--licence" is only text to look for.
TEST_F(CommandLineTest, HelpAndVersion) {
  EXPECT_EQ(Parse({"--help"}).outcome, Outcome::kHelp);
  EXPECT_EQ(Parse({"5", "--version"}).outcome, Outcome::kVersion);
  EXPECT_EQ(Parse({"--version", "--help"}).outcome, Outcome::kHelp);
  EXPECT_EQ(Parse({"--help", "--bogus"}).outcome, Outcome::kUsageError);
  EXPECT_EQ(Parse({"--licence"}).outcome, Outcome::kLicence);
  EXPECT_EQ(Parse({"--licence", "--version"}).outcome, Outcome::kVersion);
  EXPECT_EQ(Parse({"--lic"}).outcome, Outcome::kLicence);
  EXPECT_EQ(Parse({"--licence=x"}).outcome, Outcome::kUsageError);
  EXPECT_EQ(Parse({"--find", "--licence"}).outcome, Outcome::kRun);
  // A bad value in the environment stops a run, not the answers that need none of it.
  for (const char* variable : {"READER_RESUME", "READER_MOUSE", "READER_FILE_ENCODING"}) {
    const std::map<std::string, std::string> bad{{variable, "bogus"}};
    EXPECT_EQ(Parse({"--help"}, bad).outcome, Outcome::kHelp) << variable;
    EXPECT_EQ(Parse({"--version"}, bad).outcome, Outcome::kVersion) << variable;
    EXPECT_EQ(Parse({"--licence"}, bad).outcome, Outcome::kLicence) << variable;
    EXPECT_EQ(Parse({}, bad).outcome, Outcome::kUsageError) << variable;
    // A dump counts as a run here: it is refused for a bad environment value just as a plain start
    // is.
    EXPECT_EQ(Parse({"--dump"}, bad).outcome, Outcome::kUsageError) << variable;
  }
  EXPECT_TRUE(std::string(LicenceText()).starts_with("MIT License\n"));
  EXPECT_TRUE(UsageText("book").starts_with("Usage: book [OPTION]... [SCHEME]\n"));

  ManuscriptHeader header;
  // The header holds the title as code page 437 bytes, where 0x82 is é. The version text must give
  // it in UTF-8, as the last check shows.
  header.setShortTitle("Caf\x82 stories");
  header.setLineCount(1854);
  const std::string version = VersionText(header);
  EXPECT_TRUE(version.starts_with("reader ")) << version;
  EXPECT_NE(version.find("\nCopyright (c) 2026-2027 the reader developers; MIT licence; see "
                         "--licence\nVolume: "),
            std::string::npos)
      << version;
  EXPECT_TRUE(version.ends_with("\nVolume: Caf\u00e9 stories, 1854 lines\n")) << version;
}

}  // namespace
}  // namespace reader
