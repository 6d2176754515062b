#pragma once

namespace reader {

// The call that makes the contents of a file or a folder durable (fsync), given its descriptor:
// the atomic writes sync the temporary file before the rename and its folder after it. Tests put
// a call of their own in its place to see the order or to make it fail; returns the one it
// replaces.
using SyncCall = int (*)(int fd);
SyncCall ReplaceSyncCall(SyncCall call);

// Syncs the file or folder open at fd through the call in place: fsync, or a test's own.
int SyncThroughCall(int fd);

}  // namespace reader
