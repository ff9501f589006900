// include_check SOURCE_ROOT [LAYER_LIST]: every quoted include of the tree against the layer
// list; prints each one that crosses a wall and fails when there is any.
#include <iostream>

#include "tools/include_check/include_check.h"

int main(int argc, char** argv) {
  return velnoris::tools::RunIncludeCheck(argc, argv, std::cout, std::cerr);
}
