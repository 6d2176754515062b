#include "ui/info_box.h"

#include <algorithm>

#include "ui/console_attributes.h"
#include "ui/screen_layout.h"

namespace reader {

void ShowInfoBox(Reader& r) {
  const bool colour = r.screen.IsColourAdapter();
  const int fore = colour ? 15 : 7;
  const int back = colour ? 1 : 0;
  r.screen.OpenPopup(8, 6, 72, 20, fore, back, 1);
  const ManuscriptHeader& header = r.volume.header;
  // The header record has room for ten lines; a larger count would read past it.
  const int lines = std::min<int>(header.infoLineCount(), header_layout::kMaxInfoLines);
  for (int i = 1; i <= lines; ++i) {
    r.screen.WriteCentred(10, 70, 7 + i, fore, back, header.infoLine(i));
  }
  {
    const KeepOnResize shown(r, {.left = 8, .right = 72, .top = 6, .bottom = 20});
    r.input.ReadKeyCode();
  }
  r.screen.ClosePopup();
  UseTextAttr(r);
}

}  // namespace reader
