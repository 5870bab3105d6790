// Deterministic junk trees for the benchmarks: the same arguments always give the same names,
// sizes, hidden folders and links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brisko::bench {

struct TreeShape {
  std::size_t files = 200000;
  std::size_t filesPerFolder = 32;  // on average; each folder draws between 1 and twice this
  std::size_t subfoldersPerFolder = 6;
  std::uint32_t maxFileSize = 64 * 1024;  // sizes are drawn up to this many bytes
  std::uint64_t seed = 20261215;
};

struct TreeStats {
  std::size_t files = 0;    // every file, hidden folders' included
  std::size_t folders = 0;  // every folder below the root
  std::size_t links = 0;
  std::uint64_t pathBytes = 0;  // total length of every file's full path
};

// Creates the tree under `root` (which must not exist yet). Files are sparse: their sizes are set
// without writing their bytes, so building a million of them takes seconds, not minutes.
TreeStats BuildTree(const std::string& root, const TreeShape& shape);

// Removes a tree the fastest way the system offers (rm -rf), whatever it holds.
void RemoveTree(const std::string& root);

}  // namespace brisko::bench
