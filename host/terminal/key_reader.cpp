#include "host/terminal/key_reader.h"

#include <optional>
#include <string_view>

#include "host/key_codes.h"
#include "host/terminal/terminal_key.h"
#include "host/typed_fold.h"

namespace reader {

namespace {

KeyDecoder::Result Deliver(KeyEvent key) {
  return {KeyDecoder::Action::kKey, key};
}

// A character of a key sequence's body (parameters, intermediates and the final byte).
bool InSequence(bool functionKey, uint32_t code) {
  return !functionKey && code >= 0x20 && code <= 0x7E;
}

}  // namespace

bool KeyReader::ReadAvailable(KeyInputSource& source, const Sink& sink) {
  bool any = false;
  InputEvent event;
  while (source.ReadNow(event)) {
    any = true;
    switch (event.kind) {
      case InputEvent::Kind::kByte:
        FeedByte(static_cast<uint8_t>(event.code), sink);
        break;
      case InputEvent::Kind::kKey:
        needed_ = 0;  // a UTF-8 sequence cut by a key is dropped
        Feed(true, event.code, sink);
        break;
      case InputEvent::Kind::kMouse:
      case InputEvent::Kind::kDropped:
        needed_ = 0;  // as by a key
        FeedMouse(event.mouse, sink);
        break;
    }
  }
  Flush(sink);
  return any;
}

void KeyReader::FeedByte(uint8_t byte, const Sink& sink) {
  if (!utf8_) {
    Feed(false, byte, sink);  // a single-byte locale: the byte is the character (Latin-1)
    return;
  }
  if (needed_ > 0) {
    if (byte >= low_ && byte <= high_) {
      partial_ = partial_ << 6 | (byte & 0x3Fu);
      low_ = 0x80;
      high_ = 0xBF;
      if (--needed_ == 0) Feed(false, partial_, sink);
      return;
    }
    needed_ = 0;  // the sequence broke off: it is dropped, and this byte stands on its own
  }
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0x80) {
    Feed(false, byte, sink);
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    partial_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    // The ranges of the second byte keep out overlong forms and surrogates.
    needed_ = 2;
    partial_ = byte & 0x0Fu;
    if (byte == 0xE0) low_ = 0xA0;
    if (byte == 0xED) high_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    partial_ = byte & 0x07u;
    if (byte == 0xF0) low_ = 0x90;
    if (byte == 0xF4) high_ = 0x8F;
  }
  // Else a continuation byte without its start, or a byte UTF-8 never uses: dropped alone.
}

void KeyReader::Feed(bool functionKey, uint32_t code, const Sink& sink) {
  switch (escape_) {
    case Escape::kNone:
      break;
    case Escape::kEsc:
      // The screen has waited the escape delay for what follows Esc: a character there at once
      // makes it an Alt-key.
      escape_ = Escape::kNone;
      if (functionKey) {
        // Esc before a key the entry names is the key with Alt (rxvt's Alt-F1 "ESC ESC [ 11 ~"),
        // or nothing where the PC has no such key (Alt-Enter, Alt-Up); Esc before a key the
        // reader does not use stands.
        const int keyCode = static_cast<int>(code);
        if (decoder_.FromFunctionKey(keyCode).action == KeyDecoder::Action::kKey) {
          const KeyDecoder::Result alt =
              decoder_.FromFunctionKey(terminal_key::WithModifiers(keyCode, terminal_key::kAlt));
          if (alt.action == KeyDecoder::Action::kKey) sink(alt);
          return;
        }
        sink(Deliver(KeyEvent{kEsc, false}));
        break;
      }
      if (code == '[') {
        escape_ = Escape::kCsi;
        return;
      }
      if (code == 'O') {
        escape_ = Escape::kSs3;
        return;
      }
      if (code == kEsc) {
        sink(Deliver(KeyEvent{kEsc, false}));
        break;  // the second Esc starts again
      }
      // Ctrl-C always arrives as itself, and Ctrl-Z always suspends.
      if (code == kCtrlC || code == kCtrlZ) break;
      // Alt with a character that has no Alt code (Enter, Tab, Space, Backspace, ...) is no
      // key: neither Esc nor the character arrives.
      if (const auto alt = KeyDecoder::AltKey(code)) sink(Deliver(*alt));
      return;
    case Escape::kSs3:
      // Esc O and one final character: a key sequence that the terminal's entry does not know,
      // handed over byte by byte. It is dropped whole rather than delivered as Esc and stray
      // characters.
      escape_ = Escape::kNone;
      if (InSequence(functionKey, code)) return;
      break;  // anything else ends the sequence and counts on its own
    case Escape::kCsi:
      // Esc [, parameter and intermediate bytes (0x20..0x3F) up to one final byte (0x40..0x7E).
      if (InSequence(functionKey, code)) {
        if (code >= 0x40) escape_ = Escape::kNone;
        return;
      }
      escape_ = Escape::kNone;
      break;
  }
  // A character beyond ASCII arrives as on every host: its glyph's code, or for one the code
  // page lacks as the packer stores it in the volume (ø as o, — as --), so that typing the
  // book's own characters finds what the book shows.
  if (!functionKey && code >= 0x80) {
    for (const KeyEvent& key : TypedCharacterKeys(code)) sink(Deliver(key));
    return;
  }
  const KeyDecoder::Result result =
      functionKey ? decoder_.FromFunctionKey(static_cast<int>(code)) : decoder_.FromCharacter(code);
  if (result.action == KeyDecoder::Action::kEscape) {
    escape_ = Escape::kEsc;
    return;
  }
  if (result.action != KeyDecoder::Action::kNothing) sink(result);
}

void KeyReader::FeedMouse(const std::optional<MouseEvent>& mouse, const Sink& sink) {
  // A report ends what an Esc began: the Esc stands, a key sequence cut by it is dropped.
  if (escape_ == Escape::kEsc) sink(Deliver(KeyEvent{kEsc, false}));
  escape_ = Escape::kNone;
  if (mouse) sink({KeyDecoder::Action::kMouse, KeyEvent(*mouse)});
}

void KeyReader::Flush(const Sink& sink) {
  const Escape waiting = escape_;
  escape_ = Escape::kNone;
  if (waiting == Escape::kEsc) sink(Deliver(KeyEvent{kEsc, false}));
  // "O" with nothing behind it is Alt-O; "[" alone has no Alt code.
  if (waiting == Escape::kSs3) sink(Deliver(*KeyDecoder::AltKey('O')));
}

}  // namespace reader
