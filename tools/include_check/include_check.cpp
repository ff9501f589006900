/*
 * Walks a source tree, takes the quoted includes out of its source files and judges them against
 * the layer list, from command line to exit code. RunIncludeCheck parses the list first, because
 * CheckTree needs its rules. CheckTree then goes through the sorted SourceFiles, looks up each
 * file's layer and hands its includes one by one to CheckInclude. Findings travel as Violation
 * values, which Report prints. Paths are held as text relative to the root, with forward slashes.
 */
#include "tools/include_check/include_check.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "tools/include_check/include_lines.h"

namespace velnoris::tools {
namespace fs = std::filesystem;
namespace {

// The match is exact and case-sensitive: "a.cpp" passes, "a.CPP" does not.
bool IsSource(const fs::path& p) {
  static const char* const kExtensions[] = {".h", ".hpp", ".c", ".cc", ".cpp"};
  const std::string ext = p.extension().string();
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* e) { return ext == e; });
}

// Binary mode keeps the bytes as stored, "\r" included. An empty file gives an empty string;
// nullopt means it could not be opened.
std::optional<std::string> ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `relative` made plain ("a/./b/../c" -> "a/c"); nullopt when it leaves the root.
std::optional<std::string> Plain(const fs::path& relative) {
  const fs::path plain = relative.lexically_normal();
  // Normalising leaves any climb above the root at the front ("a/../../b" becomes "../b"), so
  // testing the first part is enough. The empty test must come before *begin().
  if (plain.empty() || plain.is_absolute() || *plain.begin() == "..") return std::nullopt;
  return plain.generic_string();
}

bool RegularFileAt(const fs::path& root, const std::string& relative) {
  std::error_code ec;
  return fs::is_regular_file(root / relative, ec);
}

std::string AllowedText(const LayerRule& rule) {
  std::string text;
  for (const std::string& a : rule.allowed) text += (text.empty() ? "" : " ") + a;
  return text.empty() ? "nothing outside its own folder" : text;
}

// The violation of one include of `file`, if any.
std::optional<Violation> CheckInclude(const fs::path& root, const std::string& file,
                                      const Layer& layer, const LayerRules& rules,
                                      const QuotedInclude& inc) {
  Violation v{file, inc.line, inc.name, {}};
  // Such a layer is let off before the include is resolved, so even a name that matches no file
  // passes.
  if (layer.rule->everything) return std::nullopt;
  if (fs::path(inc.name).is_absolute()) {
    v.reason = "an absolute path";
    return v;
  }
  // For "ui/windows/a.cpp" including "../base/b.h", beside is "ui/base/b.h", while fromRoot is
  // nullopt because it leaves the root.
  const std::optional<std::string> beside = Plain(fs::path(file).parent_path() / inc.name);
  const std::optional<std::string> fromRoot = Plain(inc.name);
  std::optional<std::string> target;
  if (beside && RegularFileAt(root, *beside)) {
    target = beside;
  } else if (fromRoot && RegularFileAt(root, *fromRoot)) {
    target = fromRoot;
  } else if (!beside || !fromRoot) {
    // Neither place holds the file. One reading that leaves the root is enough for this reason,
    // even if the other stays inside.
    v.reason = "a path out of the source tree";
    return v;
  } else {
    v.reason = "no such file in the source tree";
    return v;
  }
  if (rules.MayInclude(layer, *target)) return std::nullopt;
  v.reason = layer.folder + " may not include " + *target + " (it may include " +
             AllowedText(*layer.rule) + ")";
  return v;
}

}  // namespace

std::vector<std::string> SourceFiles(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    // Must come first: is_directory and is_regular_file follow links and would answer for the
    // target.
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec)) {
      const std::string name = p.filename().string();
      // Stops the descent into this folder only; its siblings are still visited. The root itself
      // is not tested, as the walk starts with its entries.
      if ((!name.empty() && name.front() == '.') || fs::exists(p / "CMakeCache.txt", ec))
        it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && IsSource(p))
      files.push_back(p.lexically_relative(root).generic_string());
  }
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<Violation> CheckTree(const fs::path& root, const LayerRules& rules) {
  std::vector<Violation> violations;
  for (const std::string& file : SourceFiles(root)) {
    const std::optional<Layer> layer = rules.LayerOf(file);
    if (!layer) {
      violations.push_back({file, 0, {}, "its folder has no line in the layer list"});
      continue;
    }
    const std::optional<std::string> text = ReadText(root / file);
    if (!text) {
      violations.push_back({file, 0, {}, "cannot be read"});
      continue;
    }
    for (const QuotedInclude& inc : QuotedIncludes(*text))
      if (std::optional<Violation> v = CheckInclude(root, file, *layer, rules, inc))
        violations.push_back(std::move(*v));
  }
  return violations;
}

void Report(const std::vector<Violation>& violations, std::ostream& out) {
  for (const Violation& v : violations) {
    out << v.file << ':' << v.line << ": ";
    // A violation of the whole file has no include and prints as "file:0: reason".
    if (!v.include.empty()) out << '"' << v.include << "\": ";
    out << v.reason << '\n';
  }
}

int RunIncludeCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // argc counts the program name, so 2 or 3 means one or two arguments.
  if (argc < 2 || argc > 3) {
    err << "usage: include_check SOURCE_ROOT [LAYER_LIST]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path listPath = argc == 3 ? fs::path(argv[2]) : root / "cmake" / "layers.txt";
  const std::optional<std::string> listText = ReadText(listPath);
  if (!listText) {
    err << listPath.string() << ": cannot be read\n";
    return 2;
  }
  std::string problem;
  const std::optional<LayerRules> rules = LayerRules::Parse(*listText, &problem);
  if (!rules) {
    err << listPath.string() << ": " << problem << '\n';
    return 2;
  }
  const std::vector<Violation> violations = CheckTree(root, *rules);
  Report(violations, out);
  if (violations.empty()) return 0;
  out << violations.size() << " include(s) against the layer list " << listPath.string() << '\n';
  return 1;
}

}  // namespace velnoris::tools
