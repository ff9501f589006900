#pragma once
// The two documents the window works on, the input configuration and the data, each with its
// file name (empty until one is opened or saved) and whether it changed since.
#include <string>

namespace velnoris {

struct Documents {
  std::string ConfigFileName;
  bool ConfigModified = false;
  std::string DataFileName;
  bool DataModified = false;
};

}  // namespace velnoris
