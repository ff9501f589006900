#pragma once
// The names of the automatic record files: "dd_mm_yyyy_" + a four-digit number + ".dat" in the
// records folder, the first free number of the day taken.
#include <string>
#include <vector>

namespace velnoris {

constexpr int kLastRecordNumber = 9999;

// The first number of the day free in `folder` (ending with "/"), from one listing of the
// folder: any entry of a record name, a file or not, counts as taken, and so does every path of
// `pending` (records being written). 0 when all are taken. `prefix` is "dd_mm_yyyy_".
int FirstFreeRecordNumber(const std::string& folder, const std::string& prefix,
                          const std::vector<std::string>& pending = {});
std::string RecordFilePath(const std::string& folder, const std::string& prefix, int number);

}  // namespace velnoris
