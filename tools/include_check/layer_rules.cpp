/*
 * Reads the layer list into rules and answers from them which layer holds a path and whether one
 * layer may include a file. Parse builds the rules in list order and gives up at the first bad
 * line. LayerOf picks among them by longest folder, and MayInclude runs it on the target to
 * recognise the layer's own files. A Layer points into the rules, so it must not outlive the
 * LayerRules it came from.
 */
#include "tools/include_check/layer_rules.h"

#include <sstream>

namespace velnoris::tools {
namespace {

std::string_view Trim(std::string_view s) {
  // '\r' counts as blank, so a list with CR LF line ends parses the same.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A folder or entry as the list may name it: relative, no "..", no trailing "/".
bool WellFormed(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    // "a//b" yields an empty part between its slashes and is refused here.
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::string LineError(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool PathWithin(std::string_view path, std::string_view folder) {
  if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) return false;
  // The character after the match must be a slash: "engine" holds "engine/a.cpp" but not
  // "engineering/a.cpp".
  return path.size() == folder.size() || path[folder.size()] == '/';
}

std::optional<LayerRules> LayerRules::Parse(std::string_view text, std::string* error) {
  LayerRules rules;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // The comment is cut first, so a colon inside it is not taken for the separator.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (error) *error = LineError(number, "no colon after the folder");
      return std::nullopt;
    }
    LayerRule rule;
    rule.folder = std::string(Trim(line.substr(0, colon)));
    std::string_view base = rule.folder;
    if (base.size() > 2 && base.substr(base.size() - 2) == "/*") {
      rule.eachChild = true;
      base.remove_suffix(2);
    }
    if (!WellFormed(base)) {
      if (error) *error = LineError(number, "\"" + rule.folder + "\" is no folder of the tree");
      return std::nullopt;
    }
    for (const LayerRule& other : rules.rules_) {
      if (other.folder == rule.folder) {
        if (error) *error = LineError(number, "\"" + rule.folder + "\" is listed twice");
        return std::nullopt;
      }
    }
    for (std::string& word : Words(line.substr(colon + 1))) {
      if (word == "*") {
        rule.everything = true;
      } else if (!WellFormed(word)) {
        if (error) *error = LineError(number, "\"" + word + "\" is no path of the tree");
        return std::nullopt;
      } else {
        rule.allowed.push_back(std::move(word));
      }
    }
    rules.rules_.push_back(std::move(rule));
  }
  return rules;
}

std::optional<Layer> LayerRules::LayerOf(std::string_view path) const {
  std::optional<Layer> best;
  std::size_t bestLength = 0;
  for (const LayerRule& rule : rules_) {
    std::string own;
    if (rule.eachChild) {
      const std::string_view parent = std::string_view(rule.folder).substr(0, rule.folder.size() - 2);
      if (path.size() <= parent.size() + 1 || !PathWithin(path, parent)) continue;
      const std::size_t childEnd = path.find('/', parent.size() + 1);
      own = std::string(path.substr(0, childEnd));
      if (childEnd == std::string_view::npos) continue;  // a file right in the parent folder
    } else if (PathWithin(path, rule.folder)) {
      own = rule.folder;
    } else {
      continue;
    }
    if (!best || rule.folder.size() > bestLength) {
      best = Layer{&rule, own};
      bestLength = rule.folder.size();
    }
  }
  return best;
}

bool LayerRules::MayInclude(const Layer& from, std::string_view target) const {
  if (from.rule == nullptr) return false;
  if (from.rule->everything) return true;
  const std::optional<Layer> to = LayerOf(target);
  if (to && to->rule == from.rule && to->folder == from.folder) return true;
  for (const std::string& allowed : from.rule->allowed)
    if (PathWithin(target, allowed)) return true;
  return false;
}

}  // namespace velnoris::tools
