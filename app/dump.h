#pragma once

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "volume/volume.h"

namespace reader {

// --dump: the lines that `request` names, each as the text window shows it (the margin, tabs as
// blanks, markup, the hidden mark and blanks at the end left out, the whole line however long)
// with a line feed, in
// the encoding of the locale (LC_CTYPE; a glyph it cannot hold as "?"), written to outFd.
// Returns the exit code: 0; 1 where the volume allows no output to a file or a write fails, 2
// for a part the volume does not have (one line on `errors`, beginning with programName each);
// 141 (as SIGPIPE would) without a word when the reader of a pipe has gone.
int DumpText(const Volume& volume, const DumpRequest& request, const std::string& programName,
             int outFd, FILE* errors);

}  // namespace reader
