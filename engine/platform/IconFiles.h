// Icons taken from files, as the Windows shell takes them.
#pragma once

#include <string>

#include "platform/Image.h"

namespace brisko::platform {

class IconFiles {
 public:
  virtual ~IconFiles() = default;

  // The first icon (index 0) of a file, as the Windows shell takes it: an .ico file's image that
  // best fits 32 x 32, or the first icon group of a Windows executable or DLL. False when the file
  // holds no icon that can be read (an ELF program, a text file, a damaged file).
  virtual bool ExtractFirstIcon(const std::string& path, Image& out) = 0;
};

// The installed icon files: the native ones unless a test installed others (ScopedFileSystem).
IconFiles& Icons();
// Installs `icons` (not owned; nullptr puts the native ones back) and returns those it replaces.
IconFiles* Install(IconFiles* icons);

}  // namespace brisko::platform
