#pragma once

#include <string>
#include <string_view>

namespace reader {

// A print run's bytes as the plain text a browser's print dialog takes: the printer's codes
// left out (PCL's ESC ( and ESC & sequences up to their final byte, @ to ^; ESC/P's ESC - n
// and ESC C n with their parameter byte, any other ESC with the byte after it), the code page
// 437 characters in UTF-8, CR LF and a lone CR as one line end, a form feed kept as the end of
// a page.
std::string PrintedText(std::string_view bytes);

}  // namespace reader
