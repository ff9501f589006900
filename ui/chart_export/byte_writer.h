#pragma once
// Little-endian fields appended to a growing byte string, and patched in place later (sizes and
// counts that are only known once everything after them is written).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velnoris {

class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(std::string_view b) { bytes_.append(b); }
  void Zeros(std::size_t n) { bytes_.append(n, '\0'); }

  void PatchU16(std::size_t at, uint16_t v) {
    bytes_[at] = static_cast<char>(v);
    bytes_[at + 1] = static_cast<char>(v >> 8);
  }
  void PatchU32(std::size_t at, uint32_t v) {
    PatchU16(at, static_cast<uint16_t>(v));
    PatchU16(at + 2, static_cast<uint16_t>(v >> 16));
  }

  std::size_t Size() const { return bytes_.size(); }
  const std::string& Bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }
  void Reserve(std::size_t n) { bytes_.reserve(n); }

 private:
  std::string bytes_;
};

}  // namespace velnoris
