#pragma once
// The two error kinds of the program: an error whose cp1252 text is shown by the general error
// box, and the silent abort that ends a command without a further message.
#include <exception>
#include <stdexcept>
#include <string>

namespace velnoris {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
  // The user-facing text, cp1252 bytes.
  std::string Text() const { return what(); }
};

class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "silent abort"; }
};

}  // namespace velnoris
