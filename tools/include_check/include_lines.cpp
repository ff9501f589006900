/*
 * Finds quoted includes by scanning the text line by line, without preprocessing, so a directive
 * inside a disabled #if block counts too. QuotedIncludes cuts and numbers the lines; QuotedName
 * strips each from the left until the name remains.
 */
#include "tools/include_check/include_lines.h"

namespace velnoris::tools {
namespace {

void SkipBlanks(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

// The quoted name of one line, or empty when the line is no quoted include.
std::string QuotedName(std::string_view line) {
  SkipBlanks(line);
  if (line.empty() || line.front() != '#') return {};
  line.remove_prefix(1);
  SkipBlanks(line);
  constexpr std::string_view kInclude = "include";
  // substr clamps to a shorter line, so the comparison simply fails there.
  if (line.substr(0, kInclude.size()) != kInclude) return {};
  line.remove_prefix(kInclude.size());
  SkipBlanks(line);
  if (line.empty() || line.front() != '"') return {};
  line.remove_prefix(1);
  const std::size_t close = line.find('"');
  if (close == std::string_view::npos) return {};
  return std::string(line.substr(0, close));
}

}  // namespace

std::vector<QuotedInclude> QuotedIncludes(std::string_view text) {
  std::vector<QuotedInclude> found;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    std::string name = QuotedName(text.substr(start, end - start));
    if (!name.empty()) found.push_back({number, std::move(name)});
    // Steps past the '\n'; after a last line without one, start is size + 1, which ends the loop.
    start = end + 1;
  }
  return found;
}

}  // namespace velnoris::tools
