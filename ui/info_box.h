#pragma once

#include "ui/reader.h"

namespace reader {

// The volume's information lines, centred in a framed box over rows 6 to 20; one key closes it
// and the screen under it comes back exactly as it was.
void ShowInfoBox(Reader& r);

}  // namespace reader
