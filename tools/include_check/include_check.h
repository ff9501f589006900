#pragma once
// Holds every source file of a tree to the layer list: each quoted include must name a file of
// the tree that the including file's layer may include. An include resolves as the compiler
// finds it: beside the including file first, then from the source root.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tools/include_check/layer_rules.h"

namespace velnoris::tools {

struct Violation {
  std::string file;     // relative to the source root
  int line = 0;         // 0: the file as a whole
  std::string include;  // as written; empty for the file as a whole
  std::string reason;
};

// Every .h, .hpp, .c, .cc and .cpp file under `root`, except in hidden folders and in build
// folders (those holding a CMakeCache.txt); symbolic links are not followed.
std::vector<std::string> SourceFiles(const std::filesystem::path& root);

// The violations of the files under `root`, in file order.
std::vector<Violation> CheckTree(const std::filesystem::path& root, const LayerRules& rules);

// One line per violation: "file:line: reason".
void Report(const std::vector<Violation>& violations, std::ostream& out);

// The command: include_check SOURCE_ROOT [LAYER_LIST]; the list defaults to
// SOURCE_ROOT/cmake/layers.txt. 0 when every include is allowed, 1 on a violation, 2 when the
// list cannot be read.
int RunIncludeCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace velnoris::tools
