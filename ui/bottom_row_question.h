#pragma once

#include <cstdint>
#include <string_view>

#include "ui/reader.h"

namespace reader {

// A question on the bottom row that ends with its default letter. The text is written over the
// bottom bar from column 1, the cursor is put `back` columns left of the cursor's end position
// (onto the default letter), and keys are read and upper-cased (a to z only) until a plain key
// that is one of `acceptedKeys` arrives; extended keys and every other key are ignored. The
// accepted key is the answer: 13 for Enter (the caller's default) and 27 for Esc when accepted.
//
// The questions of the reader, as values of this record:
//   scope (search)   {" <G>lobal or <L>ocal search? G " or "... L ", promptAttr, 2, "\r\x1bGL",
//   true} yes/no           {" " + question + " ? (Y/N) Y ", promptAttr, 2, "\rNY", true} (AskYesNo)
//   output range     {" <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ",
//                     promptAttr, 2, "\r\x1b" "CSW", true}
//   printer kind     {" <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ",
//                     promptAttr, 2, "\r\x1b" "EH", false}
//   overwrite        {" File already exists, Overwrite? (Y/N) Y ", promptAttr, 2, "\r\x1bNY",
//                     false}; the caller turns the cursor on and draws the bars first
//   Quit             {"  Quit? (Y/N) Y  ", 0x07, 3, "\r\x1bNY", false, true}; on yes the key loop
//                     ends the program between WaitForBottomRowAnswer and
//                     CloseBottomRowQuestion, so the question is asked in those two steps.
// Mind that "\x1b" followed by a letter A to F reads as one longer escape: write "\r\x1b" "EH".
struct BottomRowQuestion {
  std::string_view text;
  uint8_t attr = 0x1F;
  int back = 2;
  std::string_view acceptedKeys;  // upper-case letters, "\r" for Enter, "\x1b" for Esc
  bool useTextAttr = true;        // consoleAttr := textAttr before the bars are drawn again
  bool recordLastKey = false;     // every key read goes into lastKey (the Quit prompt)
};

// The whole question: WaitForBottomRowAnswer, then CloseBottomRowQuestion. Returns the answer.
uint8_t AskBottomRowQuestion(Reader& r, const BottomRowQuestion& question);

// Writes the question, puts the cursor on the default letter, turns it on and waits for an
// accepted key, which it returns upper-cased. The cursor stays on.
uint8_t WaitForBottomRowAnswer(Reader& r, const BottomRowQuestion& question);

// Turns the cursor off, sets consoleAttr to textAttr when the question says so, and draws the
// bars again.
void CloseBottomRowQuestion(Reader& r, const BottomRowQuestion& question);

}  // namespace reader
