#include "files/ini_document.h"

#include <algorithm>
#include <array>
#include <cstring>


namespace velnoris {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only ASCII letters fold: cp1252 letters above 127 compare exactly.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// CR and LF would end the line early and turn the rest of the value into a line of its own.
// The text is copied only when it holds one (`store` keeps the copy).
std::string_view OneLine(std::string_view text, std::string& store) {
  if (text.empty() || (std::memchr(text.data(), '\r', text.size()) == nullptr &&
                       std::memchr(text.data(), '\n', text.size()) == nullptr)) {
    return text;
  }
  store.assign(text);
  std::replace(store.begin(), store.end(), '\r', ' ');
  std::replace(store.begin(), store.end(), '\n', ' ');
  return store;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names are mostly spelt alike: one comparison of the bytes settles those.
  if (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// The result is a view into the caller's characters, so it lasts no longer than they do. Text made
// of blanks alone comes out empty.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// A section line starts (after blanks) with "[" and has a "]" after it; a key line is any other
// line, not a ";" comment, with an "=" after a non-empty name.
IniDocument::Line IniDocument::MakeLine(std::string text, Ending ending) {
  Line line;
  line.text = std::move(text);
  line.ending = ending;
  const std::string_view whole(line.text);
  const std::string_view body = TrimBlanks(whole);
  if (body.empty() || body.front() == ';') return line;
  const auto setName = [&](std::string_view name) {
    line.nameStart = static_cast<uint32_t>(name.data() - whole.data());
    line.nameSize = static_cast<uint32_t>(name.size());
  };
  if (body.front() == '[') {
    const std::size_t close = body.find(']');
    if (close != std::string_view::npos) {
      line.kind = Kind::Section;
      setName(TrimBlanks(body.substr(1, close - 1)));
    }
    return line;
  }
  const std::size_t eq = whole.find('=');
  if (eq == std::string_view::npos) return line;
  const std::string_view name = TrimBlanks(whole.substr(0, eq));
  if (name.empty()) return line;
  line.kind = Kind::Key;
  setName(name);
  // Blanks after the "=" belong to the line's layout, kept when the value is replaced.
  std::size_t start = eq + 1;
  while (start < whole.size() && IsBlank(whole[start])) ++start;
  line.valueStart = start;
  return line;
}

std::string_view IniDocument::EndingText(Ending ending) {
  switch (ending) {
    case Ending::CrLf: return "\r\n";
    case Ending::Lf: return "\n";
    case Ending::Cr: return "\r";
    case Ending::None: break;
  }
  return {};
}

std::size_t IniDocument::FoldedHash::operator()(std::string_view name) const {
  std::size_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(Fold(c))) * 1099511628211ull;
  return hash;
}

bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsIgnoringAsciiCase(a, b);
}

IniDocument::IniDocument(std::string_view text) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    byteOrderMark_ = kUtf8Mark;
    text.remove_prefix(kUtf8Mark.size());
  }
  std::array<int, 3> counts{};  // CR LF, LF, CR
  // The next CR and the next LF, each found once with memchr rather than byte by byte.
  const auto next = [&](char c, std::size_t from) {
    if (from >= text.size()) return std::string_view::npos;
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
  };
  std::size_t nextCr = next('\r', 0);
  std::size_t nextLf = next('\n', 0);
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (nextCr < pos) nextCr = next('\r', pos);
    if (nextLf < pos) nextLf = next('\n', pos);
    const std::size_t stop = std::min(nextCr, nextLf);
    if (stop == std::string_view::npos) {
      lines_.push_back(MakeLine(std::string(text.substr(pos)), Ending::None));
      break;
    }
    Ending ending = text[stop] == '\n' ? Ending::Lf : Ending::Cr;
    if (ending == Ending::Cr && stop + 1 < text.size() && text[stop + 1] == '\n') ending = Ending::CrLf;
    ++counts[ending == Ending::CrLf ? 0 : (ending == Ending::Lf ? 1 : 2)];
    lines_.push_back(MakeLine(std::string(text.substr(pos, stop - pos)), ending));
    pos = stop + (ending == Ending::CrLf ? 2 : 1);
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::Section) firstHeader_.emplace(lines_[i].Name(), i);
  }
  if (counts[1] > counts[0] && counts[1] >= counts[2]) {
    newLine_ = Ending::Lf;
  } else if (counts[2] > counts[0] && counts[2] > counts[1]) {
    newLine_ = Ending::Cr;
  }
}

std::string IniDocument::Serialize() const {
  std::size_t size = byteOrderMark_.size();
  for (const Line& line : lines_) size += line.text.size() + 2;
  std::string out;
  out.reserve(size);
  out += byteOrderMark_;
  for (const Line& line : lines_) {
    out += line.text;
    out += EndingText(line.ending);
  }
  return out;
}

std::size_t IniDocument::FindSection(std::string_view section) const {
  if (firstHeader_.empty()) return std::string::npos;
  if (lastHeader_ != std::string::npos && section == lastAsked_) return lastHeader_;
  const auto found = firstHeader_.find(TrimBlanks(section));
  if (found == firstHeader_.end()) return std::string::npos;
  lastAsked_.assign(section);
  lastHeader_ = found->second;
  return lastHeader_;
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return i;
}

bool IniDocument::SectionExists(std::string_view section) const {
  return FindSection(section) != std::string::npos;
}

std::vector<std::string> IniDocument::SectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return keys;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind != Kind::Key) continue;
    const std::string_view name = lines_[i].Name();
    const bool seen = std::any_of(keys.begin(), keys.end(),
                                  [&](const std::string& k) { return EqualsIgnoringAsciiCase(k, name); });
    if (!seen) keys.emplace_back(name);
  }
  return keys;
}

std::optional<std::string_view> IniDocument::Value(std::string_view section,
                                                   std::string_view key) const {
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return std::nullopt;
  const std::string_view wanted = TrimBlanks(key);
  // Up to the next header, in one pass.
  for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Key && EqualsIgnoringAsciiCase(line.Name(), wanted)) {
      return TrimBlanks(std::string_view(line.text).substr(line.valueStart));
    }
  }
  return std::nullopt;
}

void IniDocument::TerminateLine(std::size_t index) {
  if (lines_[index].ending == Ending::None) lines_[index].ending = newLine_;
}

// Every added line is complete, the last one of the text included.
void IniDocument::InsertLine(std::size_t index, std::string text) {
  PlaceLine(index, MakeLine(std::move(text), newLine_));
  if (lines_[index].kind == Kind::Section) {
    const auto added = firstHeader_.emplace(lines_[index].Name(), index);
    // A header of a name asked for before now answers it.
    if (added.second) lastHeader_ = std::string::npos;
  }
}

void IniDocument::PlaceLine(std::size_t index, Line line) {
  if (index > 0) TerminateLine(index - 1);
  // A line added at the end (every key of a new file) moves no header.
  if (index < lines_.size()) {
    for (auto& entry : firstHeader_) {
      if (entry.second >= index) ++entry.second;
    }
    if (lastHeader_ != std::string::npos && lastHeader_ >= index) ++lastHeader_;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

// The line MakeLine gives for "name=value" with a plain name of nameSize bytes.
void IniDocument::InsertKeyLine(std::size_t index, std::string text, std::size_t nameSize) {
  Line line;
  line.text = std::move(text);
  line.ending = newLine_;
  line.kind = Kind::Key;
  line.nameSize = static_cast<uint32_t>(nameSize);
  std::size_t start = nameSize + 1;
  while (start < line.text.size() && IsBlank(line.text[start])) ++start;
  line.valueStart = start;
  PlaceLine(index, std::move(line));
}

bool IniDocument::SetValue(std::string_view section, std::string_view key,
                           std::string_view value) {
  std::string sectionStore;
  std::string keyStore;
  std::string valueStore;
  const std::string_view sectionName = OneLine(TrimBlanks(section), sectionStore);
  const std::string_view keyName = OneLine(TrimBlanks(key), keyStore);
  const std::string_view newValue = OneLine(value, valueStore);

  const auto keyLine = [&] {
    std::string text;
    text.reserve(keyName.size() + 1 + newValue.size());
    text.append(keyName).append("=").append(newValue);
    return text;
  };
  // A plain name (no blank at either end, no "=", not read as a header or a comment) makes a
  // key line that reads back as that name and value without parsing it again.
  const bool plainKey = !keyName.empty() && !IsBlank(keyName.front()) && !IsBlank(keyName.back()) &&
                        keyName.front() != '[' && keyName.front() != ';' &&
                        keyName.find('=') == std::string_view::npos;
  std::size_t header = FindSection(sectionName);
  if (header == std::string::npos) {
    std::string headerLine;
    headerLine.reserve(sectionName.size() + 2);
    headerLine.append("[").append(sectionName).append("]");
    InsertLine(lines_.size(), std::move(headerLine));
    if (plainKey) {
      InsertKeyLine(lines_.size(), keyLine(), keyName.size());
    } else {
      InsertLine(lines_.size(), keyLine());
    }
    return true;
  }
  std::size_t lastKey = header;
  for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
    Line& line = lines_[i];
    if (line.kind != Kind::Key) continue;
    if (EqualsIgnoringAsciiCase(line.Name(), keyName)) {
      // A value that already reads as the new one is left as it is, blanks and all.
      const std::string_view current = std::string_view(line.text).substr(line.valueStart);
      if (TrimBlanks(current) == TrimBlanks(newValue)) return false;
      line.text.resize(line.valueStart);
      line.text.append(newValue);
      return true;
    }
    lastKey = i;
  }
  if (plainKey) {
    InsertKeyLine(lastKey + 1, keyLine(), keyName.size());
  } else {
    InsertLine(lastKey + 1, keyLine());
  }
  return true;
}

}  // namespace velnoris
