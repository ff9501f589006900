/*
 * Picks the lowest unused record number and builds the path that goes with it. Names still waiting
 * to be written and names found in the folder mark the same table, so a reserved number is not
 * given out twice.
 */
#include "engine/record_names.h"

#include <dirent.h>

#include <cstdio>
#include <string_view>
#include <vector>

namespace velnoris {
namespace {

// The number of a record name "<prefix>NNNN.dat", or 0 when `name` is none.
int RecordNumberOf(const char* name, const std::string& prefix) {
  if (prefix.compare(0, prefix.size(), name, prefix.size()) != 0) return 0;
  const char* p = name + prefix.size();
  int number = 0;
  for (int i = 0; i < 4; ++i, ++p) {
    // The terminating null fails this test too, so a short name stops here. "0042" builds 0, 0, 4,
    // 42.
    if (*p < '0' || *p > '9') return 0;
    number = number * 10 + (*p - '0');
  }
  // The rest must match whole: "0042.dat.tmp" gives 0. So does "0000.dat", which therefore never
  // counts as taken.
  return std::string_view(p) == ".dat" ? number : 0;
}

}  // namespace

int FirstFreeRecordNumber(const std::string& folder, const std::string& prefix,
                          const std::vector<std::string>& pending) {
  // Indexed by the number itself; slot 0 stays unused.
  std::vector<bool> taken(kLastRecordNumber + 1, false);
  for (const std::string& path : pending) {
    if (path.compare(0, folder.size(), folder) != 0) continue;
    const int number = RecordNumberOf(path.c_str() + folder.size(), prefix);
    if (number > 0) taken[static_cast<std::size_t>(number)] = true;
  }
  // A folder that cannot be opened adds nothing, leaving only the pending names as taken.
  if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const int number = RecordNumberOf(entry->d_name, prefix);
      if (number > 0) taken[static_cast<std::size_t>(number)] = true;
    }
    ::closedir(dir);
  }
  for (int i = 1; i <= kLastRecordNumber; ++i)
    if (!taken[static_cast<std::size_t>(i)]) return i;
  return 0;
}

std::string RecordFilePath(const std::string& folder, const std::string& prefix, int number) {
  char digits[16];
  // Pads to the four digits RecordNumberOf expects: 7 becomes "0007".
  std::snprintf(digits, sizeof digits, "%.4d", number);
  return folder + prefix + digits + ".dat";
}

}  // namespace velnoris
