/*
 * Turns one keypress into the line range that printing and sending to a file then loop over. Both
 * callers test cancelKey before they use the range.
 */
#include "output/output_range.h"

#include "host/key_codes.h"
#include "ui/bottom_row_question.h"
#include "ui/reader.h"
#include "volume/section_lookup.h"

namespace reader {

namespace {}  // namespace

void ChooseOutputRange(Reader& r) {
  ReaderState& s = r.state;
  // The key list is split in two because a hex escape takes in every hex digit after it, and C is
  // one.
  const BottomRowQuestion question{
      .text = " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ",
      .attr = s.promptAttr,
      .back = 2,
      .acceptedKeys =
          "\r\x1b"
          "CSW",
      .useTextAttr = true};
  const uint8_t answer = WaitForBottomRowAnswer(r, question);
  if (answer == kEsc) {
    s.cancelKey = kEsc;
    CloseBottomRowQuestion(r, question);
    return;
  }
  s.cancelKey = 0;
  uint8_t choice = answer == kEnter ? 'S' : answer;
  if (choice == 'S' && r.volume.header.sectionCount() == 0) choice = 'W';
  switch (choice) {
    case 'W':
      // With no lines this gives 1 to 0, and the callers' loops run zero times.
      s.rangeFirst = 1;
      s.rangeLast = s.lineCount;
      break;
    case 'S':
      s.rangeFirst = SectionFirstLine(r.volume, s, s.topLine);
      s.rangeLast = SectionLastLine(r.volume, s, s.topLine);
      break;
    default: {  // C: the lines in the text window
      // With topIndex 0 and 25 rows the range is 1 to 23, cut to lineCount if the text ends
      // sooner.
      const unsigned last = s.topIndex + s.screenRows - 2u;
      s.rangeFirst = static_cast<uint16_t>(s.topIndex + 1);
      s.rangeLast = static_cast<uint16_t>(last > s.lineCount ? s.lineCount : last);
      break;
    }
  }
  CloseBottomRowQuestion(r, question);
}

}  // namespace reader
