#pragma once

#include <cstdint>
#include <string>

#include "host/pc_hardware.h"
#include "volume/manuscript_header.h"

namespace reader::soak {

// The two bars of the reader screen as they must stand whenever the key loop waits, worked out
// from the header and the window alone (not with the reader's own drawing code).

// Row 1: the short title, the info and menu piece, the current section's field.
std::string ExpectedTopBar(const ManuscriptHeader& header, uint16_t topLine);
// Row screenRows: the key help, the output commands and the status field.
std::string ExpectedBottomBar(const ManuscriptHeader& header, uint16_t topLine, int screenRows);
// The bar attribute of the scheme in force: the header's scheme on a colour adapter (Alt-C
// steps it there), scheme 0 on a monochrome one. No command-line scheme is given.
uint8_t ExpectedBarAttr(const ManuscriptHeader& header, Adapter adapter);

}  // namespace reader::soak
