// The send-to-file command: the file's bytes, the name, the overwrite question, write errors,
// Esc while writing and an end of the program during an export.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "output/send_to_file.h"
#include "tests/output/output_fixture.h"
#include "tests/support/keys.h"
#include "tests/support/stalled_pipe.h"
#include "tests/support/volume_builder.h"

namespace reader::test {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "\r\n\r\n";  // every file begins with two empty lines

std::string NumberedOutput(int first, int last, const std::string& margin = "") {
  std::string out;
  for (int n = first; n <= last; ++n) out += margin + "Line " + std::to_string(n) + "\r\n";
  return out;
}

// Runs a callback before the first write reaches the file service.
class WatchedFiles : public FileService {
 public:
  // Not owned. It must be set before the reader makes its first call, since every method passes
  // straight on to it.
  FileService* inner = nullptr;
  std::function<void()> beforeFirstWrite;

  bool Exists(const std::string& name) override { return inner->Exists(name); }
  bool Create(const std::string& name) override { return inner->Create(name); }
  bool Write(std::string_view bytes) override {
    // The exchange empties the member before the callback runs, so later writes find nothing to
    // call.
    if (beforeFirstWrite) std::exchange(beforeFirstWrite, nullptr)();
    return inner->Write(bytes);
  }
  bool Close() override { return inner->Close(); }
  void Erase() override { inner->Erase(); }
  bool IsOpen() const override { return inner->IsOpen(); }
};

// Bold, underlined and italic text all come out in angle brackets, and the tilde is not written.
// The tab fills up to column 8 of the text, so with the margin x follows 3 + 8 = 11 blanks. An
// empty line still carries its margin.
TEST(SendToFile, FileHoldsTwoEmptyLinesThenTheLinesBehindTheMargin) {
  const std::string manuscript =
      "@output file\n@margin 3\n"
      "<b>abc</b>~\n"
      "<u>u</u> <i>i</i>\n"
      "\xc4\xb3\xda box\n"
      "\tx\n"
      "\n";
  OutputReader t(manuscript);
  // T opens the command, W takes the whole text (C, further down, the lines on the screen), then
  // come the name and Enter.
  t.host.Type("TWout.txt\r");
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(ReadFileBytes(t.Scratch("out.txt")), kStart +
                                                     "   <abc>\r\n"
                                                     "   <u> <i>\r\n"
                                                     "   \xc4\xb3\xda box\r\n"
                                                     "           x\r\n"
                                                     "   \r\n");
  EXPECT_EQ(t.state().outputFileName, "out.txt");
}

// The manuscript bytes are code page 437: C4, B3 and DA become U+2500, U+2502 and U+250C, 82
// becomes U+00E9 and 15 becomes U+00A7. Line ends shrink from CR LF to LF, those of the two empty
// lines at the top as well.
TEST(SendToFile, Utf8FilesHoldTheGlyphsInUtf8WithLfLineEnds) {
  const std::string manuscript =
      "@output file\n@margin 3\n"
      "<b>abc</b>~\n"
      "\xc4\xb3\xda box \x82\x15\n"
      "\tx\n";
  OutputReader t(manuscript);
  t.reader().options.utf8Files = true;
  t.host.Type("TWout.txt\r");
  ASSERT_TRUE(t.Run());
  // Markup and the hidden mark as in the plain file; the box drawing, e acute and the section
  // sign as the screen shows them.
  EXPECT_EQ(ReadFileBytes(t.Scratch("out.txt")),
            "\n\n"
            "   <abc>\n"
            "   \u2500\u2502\u250c box \u00e9\u00a7\n"
            "           x\n");
}

TEST(SendToFile, LinesReachingTheLimitKeepAll255CharactersAndLongerOnesAreCut) {
  const std::string full = std::string(249, 'a') + "Z";  // 5 + 250 = 255
  // 256 characters, or 261 with the margin. The limit of 255 leaves 250 of them, so the last four
  // b's, the Y and the X are lost. In the line above, the Z is character 255 and must survive.
  const std::string longer = std::string(254, 'b') + "YX";
  // The packer refuses a line over the limit: built unchecked.
  OutputReader t("@unchecked\n@output file\n@margin 5\n" + full + "\n" + longer + "\n");
  t.host.Type("TWlong.txt\r");
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(ReadFileBytes(t.Scratch("long.txt")),
            kStart + "     " + full + "\r\n" + "     " + std::string(250, 'b') + "\r\n");
}

// Every exported line starts with the volume's margin, up to the widest, 80 blanks, in both
// file encodings.
TEST(SendToFile, EveryLineCarriesTheMargin) {
  for (const bool utf8 : {false, true}) {
    for (const int margin : {0, 1, 80}) {
      OutputReader t("@output file\n@margin " + std::to_string(margin) + "\n" + NumberedLines(2));
      t.reader().options.utf8Files = utf8;
      t.host.Type("TWm.txt\r");
      ASSERT_TRUE(t.Run());
      std::string expected = kStart + NumberedOutput(1, 2, std::string(margin, ' '));
      // The expected text is built with CR LF; dropping each CR turns it into the form of a UTF-8
      // file.
      if (utf8) std::erase(expected, '\r');
      EXPECT_EQ(ReadFileBytes(t.Scratch("m.txt")), expected) << margin << " " << utf8;
    }
  }
}

TEST(SendToFile, ScreenRangeOfAWindowShowingLines10To32) {
  OutputReader t("@output both\n@margin 2\n" + NumberedLines(100));
  for (int i = 0; i < 9; ++i) t.host.Extended(key::kDown);
  t.host.Type("TCscreen.txt\r");
  ASSERT_TRUE(t.Run());
  ASSERT_EQ(t.state().topLine, 10);
  EXPECT_EQ(ReadFileBytes(t.Scratch("screen.txt")), kStart + NumberedOutput(10, 32, "  "));
}

TEST(SendToFile, ScreenRangeFollowsTheScreenRows) {
  HeadlessHost::Options tall;
  tall.rows = 50;
  OutputReader t("@output file\n" + NumberedLines(100), PrinterKind::kRecorder, tall);
  t.host.Type("TCtall.txt\r");
  ASSERT_TRUE(t.Run());
  // 50 rows show 48 lines of text: two rows are taken by other things.
  EXPECT_EQ(ReadFileBytes(t.Scratch("tall.txt")), kStart + NumberedOutput(1, 48));
}

TEST(SendToFile, NameIsShownUpperCasedButUsedAsTyped) {
  // Declared before the reader, which keeps a pointer to it, so that it is destroyed after it. The
  // real file service belongs to the reader's host, so inner can be filled in only once that
  // exists, but still before Run.
  WatchedFiles watched;
  OutputReader t("@output file\n" + NumberedLines(2), PrinterKind::kRecorder, {},
                 {.files = &watched});
  watched.inner = &t.host.files();
  std::string progress;
  // The progress message is read while the export is under way; after Run the bottom row may show
  // something else.
  watched.beforeFirstWrite = [&] { progress = t.BottomRow(); };
  t.host.Type("TWMixed.txt\r");
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(progress.substr(0, 33), " . . . sending text to MIXED.TXT ");
  EXPECT_TRUE(fs::exists(t.Scratch("Mixed.txt")));
  EXPECT_FALSE(fs::exists(t.Scratch("MIXED.TXT")));
}

TEST(SendToFile, OverwriteQuestion) {
  struct Case {
    const char* answer;
    bool overwritten;
  };
  // Enter accepts the Y that the question offers, and Esc counts as N. Each answer gets a fresh
  // reader and a fresh old file.
  for (const Case& c : {Case{"N", false}, Case{"n", false}, Case{"\x1b", false}, Case{"\r", true},
                        Case{"y", true}}) {
    OutputReader t("@output file\n" + NumberedLines(2));
    { std::ofstream(t.Scratch("old.txt")) << "previous"; }
    t.host.Type(std::string("TWold.txt\r") + c.answer);
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(ReadFileBytes(t.Scratch("old.txt")),
              c.overwritten ? kStart + NumberedOutput(1, 2) : "previous")
        << int(c.answer[0]);
  }
  OutputReader t("@output file\n" + NumberedLines(2));
  { std::ofstream(t.Scratch("old.txt")) << "previous"; }
  // No answer is typed this time, so the question is still on the screen when Run returns.
  t.host.Type("TWold.txt\r");
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.BottomRow().substr(0, 41), " File already exists, Overwrite? (Y/N) Y ");
  EXPECT_EQ(t.host.cursorColumn(), 40);
}

TEST(SendToFile, NameInAFolderThatDoesNotExistCannotBeCreated) {
  OutputReader t("@output file\n" + NumberedLines(2));
  t.host.Type("TWno-such/out.txt\r");
  ASSERT_TRUE(t.Run());
  // The message shows the name as typed, unlike the progress line, which shows it in capitals. The
  // missing folder is not created either.
  const std::string message = "  Cannot create no-such/out.txt.  Press Esc.  ";
  EXPECT_EQ(t.BottomRow().substr(0, message.size()), message);
  EXPECT_FALSE(fs::exists(t.Scratch("no-such")));
}

// /dev/full takes no byte: the first block of 1024 bytes fails, or, for less, the close.
TEST(SendToFile, WriteErrorIsReportedAndTheReaderGoesOn) {
  // 300 lines make 2896 bytes, so a full block is written during the export. Three lines make 4 +
  // 3 x 8 = 28 bytes, which stay below a block until the file is closed.
  for (const int lines : {300, 3}) {
    OutputReader t("@output file\n" + NumberedLines(lines));
    fs::create_symlink("/dev/full", t.Scratch("full"));
    // The link exists already, so the overwrite question comes up and needs the Y.
    t.host.Type("TWfull\rY");
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(t.BottomRow().substr(0, 33), "  File write error.  Press Esc.  ") << lines;
  }
  OutputReader t("@output file\n" + NumberedLines(300));
  fs::create_symlink("/dev/full", t.Scratch("full"));
  // Esc dismisses the error message; the Down after it must then scroll, which shows that the
  // reader takes keys again.
  t.host.Type("TWfull\rY\x1b");
  t.host.Extended(key::kDown);
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.state().topLine, 2);
  EXPECT_EQ(t.Row(2).substr(0, 7), "Line 2 ");
  EXPECT_TRUE(fs::is_symlink(t.Scratch("full"))) << "a device is never erased";
}

// A file that cannot grow beyond 3000 bytes: what reached it stays.
TEST(SendToFile, WriteErrorKeepsWhatWasWritten) {
  // Limits the size of files for the whole process during its lifetime. SIGXFSZ would by default
  // end the process at the limit; ignored, it lets the write fail with an error instead. Only the
  // soft limit is lowered, so the destructor can raise it again without privileges.
  struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
      getrlimit(RLIMIT_FSIZE, &saved);
      previous = signal(SIGXFSZ, SIG_IGN);
      rlimit limit = saved;
      limit.rlim_cur = bytes;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
      setrlimit(RLIMIT_FSIZE, &saved);
      signal(SIGXFSZ, previous);
    }
    rlimit saved{};
    sighandler_t previous{};
  };
  // 9897 bytes in full. The limit of 3000 falls inside the third block of 1024, after 952 of its
  // bytes, so a partly written block must be kept too.
  const std::string whole = kStart + NumberedOutput(1, 1000);
  {
    OutputReader t("@output file\n" + NumberedLines(1000));
    {
      // The inner scope lifts the limit before the results are checked, and keeps it off
      // everything but this run.
      FileSizeLimit limit(3000);
      t.host.Type("TWpart.txt\r");
      ASSERT_TRUE(t.Run());
    }
    EXPECT_EQ(t.BottomRow().substr(0, 33), "  File write error.  Press Esc.  ");
    EXPECT_EQ(ReadFileBytes(t.Scratch("part.txt")), whole.substr(0, 3000));
  }
  // Ctrl-C at the message ends the program: the file stays as it is.
  OutputReader t("@output file\n" + NumberedLines(1000));
  {
    FileSizeLimit limit(3000);
    t.host.Type("TWpart.txt\r");
    t.host.Key(3, 5000);  // hidden from the keyboard tests while writing
    EXPECT_FALSE(t.Run());
  }
  EXPECT_EQ(t.exitCode, 255);
  EXPECT_EQ(ReadFileBytes(t.Scratch("part.txt")), whole.substr(0, 3000));
}

// The export is long enough for the delayed Esc to arrive in the middle of it. Afterwards the
// partial file is gone, the text is back on the screen and the Esc has been used up: no key is
// left over for the reader.
TEST(SendToFile, EscWhileWritingErasesTheFile) {
  OutputReader t("@output file\n" + NumberedLines(3000));
  t.host.Type("TWbig.txt\r");
  t.host.Key(key::kEsc, 500);
  ASSERT_TRUE(t.Run());
  EXPECT_FALSE(fs::exists(t.Scratch("big.txt")));
  EXPECT_EQ(t.Row(2).substr(0, 7), "Line 1 ");
  EXPECT_EQ(t.host.pendingKeys(), 0u);
}

TEST(SendToFile, EndOfTheProgramWhileWritingErasesTheFile) {
  OutputReader t("@output file\n" + NumberedLines(3000));
  t.host.Type("TWbig.txt\r");
  // Unlike Esc, this makes Run return false with exit code 255, yet the partial file must go all
  // the same.
  t.host.Key(3, 500);  // Ctrl-C, the PC's Ctrl-Break
  EXPECT_FALSE(t.Run());
  EXPECT_EQ(t.exitCode, 255);
  EXPECT_FALSE(fs::exists(t.Scratch("big.txt")));
}

TEST(SendToFile, FinishedFileOutlivesTheEndOfTheProgram) {
  OutputReader t("@output file\n" + NumberedLines(3));
  t.host.Type("TWkept.txt\r");
  ASSERT_TRUE(t.Run());
  // Runs the end-of-program steps by hand. They erase a file that is still being written, as in
  // the test before, but must leave a finished one alone.
  t.host.exitChain().Run();
  EXPECT_EQ(ReadFileBytes(t.Scratch("kept.txt")), kStart + NumberedOutput(1, 3));
}

// A name counts only once Enter confirms it: "second" is typed in full, but Esc discards it, and
// the next prompt offers first.txt again. The last keys stop at that prompt so that it can be read
// off the screen.
TEST(SendToFile, EscAtTheQuestionsTouchesNoFileAndKeepsTheName) {
  OutputReader t("@output file\n" + NumberedLines(3));
  t.host.Type("TWfirst.txt\r");  // a finished export
  t.host.Type("T\x1b");          // Esc at the range
  t.host.Type("TWsecond\x1b");   // Esc at the name
  t.host.Type("TW");             // the last name is offered
  ASSERT_TRUE(t.Run());
  EXPECT_EQ(t.state().outputFileName, "first.txt");
  EXPECT_FALSE(fs::exists(t.Scratch("second")));
  EXPECT_EQ(t.BottomRow().substr(0, 31), " Filename to send to: first.txt");
}

TEST(SendToFile, KeyOfferedOnlyWhenTheVolumeAllowsFiles) {
  struct Case {
    const char* rights;
    bool offered;
  };
  // The same keys are typed under every right. With "none" and "print" they must lead to no file,
  // whatever else the reader makes of them.
  for (const Case& c :
       {Case{"none", false}, Case{"print", false}, Case{"file", true}, Case{"both", true}}) {
    OutputReader t(std::string("@output ") + c.rights + "\n" + NumberedLines(3));
    t.host.Type("TWx.txt\r");
    ASSERT_TRUE(t.Run());
    EXPECT_EQ(fs::exists(t.Scratch("x.txt")), c.offered) << c.rights;
  }
}

// Runs the reader as a user who may write a file but not read it (root reads any file).
class WriteOnlyFile {
 public:
  // For an ordinary user, taking away the read permission is enough. Root has to become another
  // user: the folder is opened and the file handed over first, because that user could do neither.
  // Only the effective user changes, so the destructor can switch back to root.
  WriteOnlyFile(const fs::path& folder, const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write);
    if (::geteuid() != 0) return;
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(::seteuid(kNobody), 0);
    switched_ = true;
  }
  ~WriteOnlyFile() {
    if (switched_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  WriteOnlyFile(const WriteOnlyFile&) = delete;
  WriteOnlyFile& operator=(const WriteOnlyFile&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool switched_ = false;
};

// Whether a file exists must not be judged by opening it for reading: that would fail here, and
// the file would be overwritten without a question.
TEST(SendToFile, AnExistingFileThatCannotBeReadGetsTheOverwriteQuestionToo) {
  struct Case {
    const char* answer;
    bool overwritten;
  };
  for (const Case& c : {Case{"N", false}, Case{"Y", true}}) {
    OutputReader t("@output file\n" + NumberedLines(2));
    { std::ofstream(t.Scratch("old.txt")) << "previous"; }
    t.host.Type(std::string("TWold.txt\r") + c.answer);
    {
      WriteOnlyFile unreadable(t.Scratch(""), t.Scratch("old.txt"));
      ASSERT_TRUE(t.Run());
    }
    // Done after the guard has restored the user. An ordinary user needs the read permission back
    // to compare the bytes.
    fs::permissions(t.Scratch("old.txt"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFileBytes(t.Scratch("old.txt")),
              c.overwritten ? kStart + NumberedOutput(1, 2) : "previous")
        << c.answer;
  }
}

// Between the overwrite question and the answer the name is made to lead elsewhere.
TEST(SendToFile, ANameSwappedBeforeTheAnswerIsNotWritten) {
  char pattern[] = "/tmp/reader-outside-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  // Lies outside the reader's scratch folder, so the test removes its folder itself at the end.
  const fs::path outside = fs::path(pattern) / "victim.txt";
  { std::ofstream(outside) << "not yours"; }
  OutputReader t("@output file\n" + NumberedLines(2));
  { std::ofstream(t.Scratch("asked.txt")) << "previous"; }
  // May be called at many waits for a key. It acts only while the question is showing and the name
  // is not yet a link, so the swap happens once, just before the Y is read.
  t.host.OnKeyWait([&] {
    if (!t.BottomRow().starts_with(" File already exists") ||
        fs::is_symlink(t.Scratch("asked.txt"))) {
      return;
    }
    fs::remove(t.Scratch("asked.txt"));
    fs::create_symlink(outside, t.Scratch("asked.txt"));
  });
  t.host.Type("TWasked.txt\rY");
  ASSERT_TRUE(t.Run());
  // The Y was given for the old file, not for what the name leads to now, so the export must stop
  // with this message and leave the other file's bytes alone.
  const std::string message = "  Cannot create asked.txt.  Press Esc.  ";
  EXPECT_EQ(t.BottomRow().substr(0, message.size()), message);
  EXPECT_EQ(ReadFileBytes(outside), "not yours");
  fs::remove_all(pattern);
}

// Through a link to a file, Esc and an end of the program erase the file the export emptied;
// the link stays.
TEST(SendToFile, EscOrAnEndWhileWritingThroughALinkErasesTheLinksFile) {
  for (const uint8_t key : {key::kEsc, uint8_t{3}}) {
    OutputReader t("@output file\n" + NumberedLines(3000));
    { std::ofstream(t.Scratch("target.txt")) << "previous"; }
    // The link's target is relative to the link's own folder, so it leads to the target.txt beside
    // it.
    fs::create_symlink("target.txt", t.Scratch("link.txt"));
    t.host.Type("TWlink.txt\rY");
    t.host.Key(key, 500);
    // Esc returns to the reader, so Run is true; Ctrl-C ends the program, so it is false. The file
    // is erased in both cases.
    EXPECT_EQ(t.Run(), key == key::kEsc);
    EXPECT_FALSE(fs::exists(t.Scratch("target.txt"))) << int(key);
    EXPECT_TRUE(fs::is_symlink(t.Scratch("link.txt"))) << int(key);
  }
}

// A pipe whose reader never reads: the export waits with the keys live, Esc ends it as at a
// line end and Ctrl-C ends the program.
TEST(SendToFile, AStalledPipeIsWaitedOnWithTheKeysLive) {
  HangGuard guard;
  {
    OutputReader t("@output file\n" + NumberedLines(3000));
    StalledPipe pipe(t.Scratch("pipe"));
    t.host.Type("TWpipe\rY");
    t.host.Key(key::kEsc, 1000);
    t.host.Extended(key::kDown);
    ASSERT_TRUE(t.Run());
    // The pipe is filled to the last byte, which shows that the export was waiting for room when
    // Esc came, not that it ended early.
    EXPECT_EQ(pipe.Held(), size_t{StalledPipe::kCapacity});
    EXPECT_EQ(t.state().topLine, 2) << "the reader went on after Esc";
    EXPECT_TRUE(t.BottomRow().starts_with(" L:")) << t.BottomRow();
    // Esc erases a regular file, but the pipe must still be there, and still be a pipe.
    EXPECT_EQ(fs::status(t.Scratch("pipe")).type(), fs::file_type::fifo);
  }
  OutputReader t("@output file\n" + NumberedLines(3000));
  StalledPipe pipe(t.Scratch("pipe"));
  t.host.Type("TWpipe\rY");
  t.host.Key(3, 1000);
  EXPECT_FALSE(t.Run());
  EXPECT_EQ(t.exitCode, 255);
}

}  // namespace
}  // namespace reader::test
