#pragma once

#include <string>
#include <string_view>

namespace reader {

// The files of the send-to-file command. One output file is open at a time. Erase removes the
// file only when it is a regular file that Create made or emptied.
class FileService {
 public:
  virtual ~FileService() = default;
  // True when something of that name exists (a link too, even one that leads nowhere), other
  // than a folder. Whether it can be read does not matter.
  virtual bool Exists(const std::string& name) = 0;
  // Creates the file, or empties an existing one, and keeps it open for writing. Right after
  // Exists for the same name, only the file found then is written: a name that has come to
  // stand for another file (or for a file where there was none) cannot be created.
  virtual bool Create(const std::string& name) = 0;
  // Writes bytes to the open file; false on failure.
  virtual bool Write(std::string_view bytes) = 0;
  // Closes the open file; false when the data did not reach the file.
  virtual bool Close() = 0;
  // Closes the open file if need be and removes it (only a regular file that Create made or
  // emptied; never a device).
  virtual void Erase() = 0;
  // True while a file is open (an end of the program then erases it).
  virtual bool IsOpen() const = 0;
};

}  // namespace reader
