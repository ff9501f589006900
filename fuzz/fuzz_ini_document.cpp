// The INI text in memory: any text comes back byte for byte, and a value set reads back, before
// and after the text is written and parsed again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/ini_document.h"
#include "fuzz/fuzz_support.h"

namespace {

using velnoris::IniDocument;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The value as a later read gives it: line breaks written as spaces, blanks around it dropped.
std::string AsRead(std::string value) {
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return std::string(TrimBlanks(value));
}

// Names as the program writes them: not blank, no "=", "[" or "]", not a comment, one line.
bool IsProgramName(std::string_view name) {
  const std::string_view trimmed = TrimBlanks(name);
  if (trimmed.empty() || trimmed.front() == ';') return false;
  return name.find_first_of("=[]\r\n") == std::string_view::npos;
}

void ExpectValue(const IniDocument& doc, const std::string& section, const std::string& key,
                 const std::string& value) {
  const std::optional<std::string_view> got = doc.Value(section, key);
  if (!got || *got != value) velnoris::fuzz::Fail("value set does not read back");
  if (!doc.SectionExists(section)) velnoris::fuzz::Fail("section of a value set is missing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string section = in.ConsumeRandomLengthString(40);
  const std::string key = in.ConsumeRandomLengthString(40);
  const std::string value = in.ConsumeRandomLengthString(200);
  const std::string text = in.ConsumeRemainingBytesAsString();

  IniDocument doc(text);
  if (doc.Serialize() != text) velnoris::fuzz::Fail("text does not come back byte for byte");
  for (const std::string& name : doc.SectionKeys(section)) {
    if (!doc.Value(section, name)) velnoris::fuzz::Fail("listed key has no value");
  }
  if (!IsProgramName(section) || !IsProgramName(key)) return 0;

  const std::string before = doc.Serialize();
  const bool changed = doc.SetValue(section, key, value);
  if (!changed && doc.Serialize() != before) velnoris::fuzz::Fail("unchanged text changed");
  ExpectValue(doc, section, key, AsRead(value));
  const IniDocument again(doc.Serialize());
  ExpectValue(again, section, key, AsRead(value));
  if (again.Serialize() != doc.Serialize()) velnoris::fuzz::Fail("second parse differs");
  return 0;
}
