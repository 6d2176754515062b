// Fuzz target: the terminal's raw key bytes (up to 1 MB) through the terminal host's key
// reader, the way the terminal backend reads them, once as one burst and once a byte at a
// time, each on a thread with a small stack. Checked: no crash or stack overflow (the decoding
// takes bounded stack for any input), every key one the decoder's tables give, and without
// Esc in the input the same keys however the bytes are split, every ASCII byte among them.

#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/terminal/key_reader.h"

namespace {

using reader::KeyDecoder;
using reader::KeyEvent;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "key input: %s\n", what);
  std::abort();
}

// The keys the decoder's tables can give for a character or an Alt-key, and the Esc key:
// [extended][code].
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
      if (ch < 128) {
        if (const auto alt = KeyDecoder::AltKey(ch)) known[alt->extended][alt->code] = true;
      }
    }
  }
};

// The bytes as a terminal hands them over: all at once, or one per read.
class ByteSource : public reader::KeyInputSource {
 public:
  ByteSource(const uint8_t* data, size_t size, bool bytewise)
      : data_(data), size_(size), bytewise_(bytewise) {}
  bool ReadNow(reader::InputEvent& event) override {
    if (at_ >= size_ || (bytewise_ && readThisTime_)) return false;
    readThisTime_ = true;
    event = {false, data_[at_++]};
    return true;
  }
  // The next read begins; false when every byte has been read.
  bool NextRead() {
    readThisTime_ = false;
    return at_ < size_;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool bytewise_;
  size_t at_ = 0;
  bool readThisTime_ = false;
};

struct Run {
  const uint8_t* data;
  size_t size;
  bool bytewise;
  std::vector<KeyEvent> keys;
};

void Decode(Run& run) {
  static const KeyTable table;
  reader::KeyReader keyReader;
  ByteSource source(run.data, run.size, run.bytewise);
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
        Fail("a mouse report from bytes");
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
  Run burst{data, size, false, {}};
  Run bytewise{data, size, true, {}};
  DecodeOnSmallStack(burst);
  DecodeOnSmallStack(bytewise);

  bool escape = false;
  for (size_t i = 0; i < size; ++i) escape = escape || data[i] == 27;
  if (escape) return 0;
  if (!SameKeys(burst.keys, bytewise.keys)) Fail("the keys depend on how the bytes are split");
  // Every ASCII byte is a key of its own, whatever stands around it (Ctrl-@ is none; the
  // terminal's Backspace 127 is 8).
  std::vector<KeyEvent> ascii;
  for (const KeyEvent& key : burst.keys) {
    if (!key.extended && key.code < 128) ascii.push_back(key);
  }
  size_t next = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] >= 128 || data[i] == 0) continue;
    const uint8_t expected = data[i] == 127 ? 8 : data[i];
    if (next >= ascii.size() || ascii[next].code != expected) Fail("an ASCII byte lost");
    ++next;
  }
  if (next != ascii.size()) Fail("an ASCII key from no ASCII byte");
  return 0;
}
