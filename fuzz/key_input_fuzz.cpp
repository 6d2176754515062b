// Fuzz target: the terminal's raw key bytes (up to 1 MB) through the terminal host's key
// reader, the way the terminal backend reads them, once as one burst and once a byte at a
// time, each on a thread with a small stack. The first byte also chooses how the bytes reach
// the key reader: as they are, or first through the screen's matching of the key sequences
// (and mouse reports) of a real terminfo entry, xterm-256color, screen-256color, linux, vt100,
// rxvt-unicode or putty. Through an entry the bytes also go a byte per read with the escape
// delay always running out, so that every sequence and report is cut and its tail dropped.
// Checked: no crash or stack overflow (the decoding takes bounded stack for any input),
// every key one the decoder's tables give, and without Esc in the input the same keys however
// the bytes are split, every ASCII byte among them in order where no byte begins a sequence.
// Through an entry, the input's bytes also go inside a control string (OSC, up to BEL) and
// inside a mouse report's parameters (ESC [ <, up to M), each followed by "q": the string
// gives no key, the report at most its event (after an Esc where the delay cut its start), so
// that "q" is the one key.

#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "host/terminal/key_reader.h"
#include "host/terminal/terminal_key.h"
#include "host/terminal/terminal_key_bytes.h"
#include "host/terminal/terminal_mouse.h"
#include "host/terminal/terminfo_keys.h"
#include "host/typed_fold.h"

namespace {

using reader::KeyDecoder;
using reader::KeyEvent;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key input: %s\n", what);
  std::abort();
}

// The keys the decoder's tables and the typed characters' can give for a character or an
// Alt-key, and the Esc key: [extended][code].
struct KeyTable {
  bool known[2][256] = {};
  KeyTable() {
    known[0][27] = true;
    const KeyDecoder decoder;
    for (uint32_t ch = 0; ch <= 0x10FFFF; ++ch) {
      const KeyDecoder::Result result = decoder.FromCharacter(ch);
      if (result.action == KeyDecoder::Action::kKey) {
        known[result.key.extended][result.key.code] = true;
      }
      for (const KeyEvent& key : reader::TypedCharacterKeys(ch))
        known[key.extended][key.code] = true;
      if (ch < 128) {
        if (const auto alt = KeyDecoder::AltKey(ch)) known[alt->extended][alt->code] = true;
      }
    }
    for (int code = 0; code <= reader::terminal_key::kLastF; ++code) {
      const KeyDecoder::Result result = decoder.FromFunctionKey(code);
      if (result.action == KeyDecoder::Action::kKey) {
        known[result.key.extended][result.key.code] = true;
      }
    }
  }
};

// A terminal entry's key sequences and mouse reports, as the terminal screen matches them.
struct Entry {
  reader::KeySequences keys;
  reader::TerminalMouse mouse;
};

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> all;
    for (const char* term :
         {"xterm-256color", "screen-256color", "linux", "vt100", "rxvt-unicode", "putty"}) {
      try {
        const auto description = reader::TerminalDescription::Load(term, -1);
        reader::TerminalMouse mouse = reader::TerminalMouse::For(*description);
        reader::KeySequences keys = reader::KeySequencesOf(*description, mouse);
        Entry entry{std::move(keys), std::move(mouse)};
        all.push_back(std::move(entry));
      } catch (const std::exception&) {
        Fail("a terminal entry could not be read");
      }
    }
    return all;
  }();
  return entries;
}

// The bytes as a terminal hands them over: all at once, or one per read; either as they are, or
// through an entry's key sequences. Through an entry, the rest of a sequence or report comes
// within the escape delay (one more byte per wait), or with delayRunsOut never.
class ByteSource : public reader::KeyInputSource {
 public:
  ByteSource(const uint8_t* data, size_t size, bool bytewise, const Entry* entry, bool delayRunsOut)
      : data_(data), size_(size), bytewise_(bytewise), entry_(entry), delayRunsOut_(delayRunsOut) {}
  bool ReadNow(reader::InputEvent& event) override {
    if (entry_ == nullptr) {
      if (at_ >= size_ || (bytewise_ && readThisTime_)) return false;
      readThisTime_ = true;
      event = reader::InputEvent::Byte(data_[at_++]);
      return true;
    }
    return bytes_.Next(
        entry_->keys, &entry_->mouse, [this](int timeoutMs) { return Arrive(timeoutMs); }, event);
  }
  // The next read begins; false when every byte has been read.
  bool NextRead() {
    readThisTime_ = false;
    return at_ < size_ || !bytes_.empty();
  }

 private:
  bool Arrive(int timeoutMs) {
    if (at_ >= size_ || (bytewise_ && timeoutMs == 0 && readThisTime_)) return false;
    if (delayRunsOut_ && timeoutMs > 0) return false;
    readThisTime_ = true;
    const size_t count = bytewise_ ? 1 : size_ - at_;
    bytes_.Append(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  bool bytewise_;
  const Entry* entry_;
  bool delayRunsOut_;
  size_t at_ = 0;
  bool readThisTime_ = false;
  reader::TerminalKeyBytes bytes_;
};

struct Run {
  const uint8_t* data;
  size_t size;
  bool bytewise;
  const Entry* entry;
  bool delayRunsOut;
  std::vector<KeyEvent> keys;
};

void Decode(Run& run) {
  static const KeyTable table;
  reader::KeyReader keyReader;
  ByteSource source(run.data, run.size, run.bytewise, run.entry, run.delayRunsOut);
  size_t results = 0;
  const reader::KeyReader::Sink sink = [&](const KeyDecoder::Result& result) {
    if (++results > run.size) Fail("more keys than bytes");
    switch (result.action) {
      case KeyDecoder::Action::kKey:
        if (!table.known[result.key.extended][result.key.code]) Fail("a key no table gives");
        run.keys.push_back(result.key);
        break;
      case KeyDecoder::Action::kSuspend:
        run.keys.push_back(KeyEvent{26, false});  // stands for the suspend here
        break;
      case KeyDecoder::Action::kResize:
        Fail("a resize from bytes");
      case KeyDecoder::Action::kMouse:
        if (run.entry == nullptr) Fail("a mouse report from bytes without an entry");
        if (!result.key.mouse) Fail("a mouse report without its event");
        run.keys.push_back(KeyEvent{0xFF, true});  // stands for the report here
        break;
      case KeyDecoder::Action::kEscape:
      case KeyDecoder::Action::kNothing:
        Fail("an Esc or nothing handed on");
    }
  };
  while (source.NextRead()) keyReader.ReadAvailable(source, sink);
}

// Decodes on a thread whose stack is far smaller than any recursion per byte would need.
void DecodeOnSmallStack(Run& run) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  const auto body = [](void* r) -> void* {
    Decode(*static_cast<Run*>(r));
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, body, &run) != 0) Fail("no thread");
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// The keys of the input through the entry, with the rest of every sequence arriving in time or
// (delayRunsOut) never, a byte per read or at once.
std::vector<KeyEvent> KeysOf(const std::string& input, const Entry* entry, bool bytewise,
                             bool delayRunsOut) {
  Run run{reinterpret_cast<const uint8_t*>(input.data()),
          input.size(),
          bytewise,
          entry,
          delayRunsOut,
          {}};
  DecodeOnSmallStack(run);
  return run.keys;
}

// Whether the keys are "q" alone, besides mouse events and (where allowed) an Esc before it.
bool OnlyQ(const std::vector<KeyEvent>& keys, bool escAllowed) {
  size_t q = 0;
  for (const KeyEvent& key : keys) {
    if (key.extended && key.code == 0xFF) continue;  // a mouse event
    if (!key.extended && key.code == 27 && escAllowed && q == 0) continue;
    if (key.extended || key.code != 'q') return false;
    ++q;
  }
  return q == 1;
}

// The input's bytes as a control string's body and as a mouse report's parameters: neither may
// give a key.
void CheckSkipped(const uint8_t* data, size_t size, const Entry* entry) {
  std::string body, parameters;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] >= 0x20 && data[i] != 0x7F) body += static_cast<char>(data[i]);
    if (data[i] >= 0x30 && data[i] <= 0x3F) parameters += static_cast<char>(data[i]);
  }
  const std::string string = "\x1b]" + body + "\x07q";
  const std::string report = "\x1b[<" + parameters + "Mq";
  for (const bool bytewise : {false, true}) {
    if (!OnlyQ(KeysOf(string, entry, bytewise, false), false)) Fail("keys from a control string");
    if (!OnlyQ(KeysOf(report, entry, bytewise, false), false)) Fail("keys from a mouse report");
  }
  if (!OnlyQ(KeysOf(report, entry, true, true), true)) Fail("keys from a cut mouse report");
}

bool SameKeys(const std::vector<KeyEvent>& a, const std::vector<KeyEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].code != b[i].code || a[i].extended != b[i].extended) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::vector<Entry>& entries = Entries();
  const size_t choice = size == 0 ? 0 : data[0] % (entries.size() + 1);
  const Entry* entry = choice == 0 ? nullptr : &entries[choice - 1];
  Run burst{data, size, false, entry, false, {}};
  Run bytewise{data, size, true, entry, false, {}};
  DecodeOnSmallStack(burst);
  DecodeOnSmallStack(bytewise);
  if (entry != nullptr) {
    Run cut{data, size, true, entry, true, {}};
    DecodeOnSmallStack(cut);
    CheckSkipped(data, size, entry);
  }

  bool escape = false;
  bool beginsSequence = false;
  for (size_t i = 0; i < size; ++i) {
    escape = escape || data[i] == 27;
    beginsSequence = beginsSequence || (entry != nullptr && entry->keys.Starts(data[i]));
  }
  if (escape) return 0;
  if (!SameKeys(burst.keys, bytewise.keys)) Fail("the keys depend on how the bytes are split");
  if (beginsSequence) return 0;
  // Every ASCII byte is a key of its own, in order, whatever stands around it (Ctrl-@ is none;
  // the terminal's Backspace 127 is 8). A character the code page lacks may arrive as ASCII keys
  // of its own (ø as o), so only an input of ASCII alone gives no other ASCII key.
  bool allAscii = true;
  size_t next = 0;
  for (size_t i = 0; i < size; ++i) {
    allAscii = allAscii && data[i] < 128;
    if (data[i] >= 128 || data[i] == 0) continue;
    const uint8_t expected = data[i] == 127 ? 8 : data[i];
    while (next < burst.keys.size() &&
           (burst.keys[next].extended || burst.keys[next].code != expected)) {
      const KeyEvent& other = burst.keys[next];
      if (allAscii && !other.extended && other.code < 128) Fail("an ASCII key from no ASCII byte");
      ++next;
    }
    if (next == burst.keys.size()) Fail("an ASCII byte lost");
    ++next;
  }
  for (; allAscii && next < burst.keys.size(); ++next) {
    if (!burst.keys[next].extended && burst.keys[next].code < 128) {
      Fail("an ASCII key from no ASCII byte");
    }
  }
  return 0;
}
