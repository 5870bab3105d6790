// The message catalogues compiled into the program: po/<language>.po for every language that
// po/LINGUAS names, compiled by msgfmt when the program is built (cmake/BriskoCatalogues.cmake),
// each in gettext's binary format (MoCatalogue.h).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace brisko {

struct TEmbeddedCatalogue {
  std::string_view language;  // the catalogue's name: "de", "pt_BR"
  const unsigned char* bytes;
  std::size_t size;
};

std::span<const TEmbeddedCatalogue> EmbeddedCatalogues();

}  // namespace brisko
