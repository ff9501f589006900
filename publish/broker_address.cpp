/*
 * Splits the broker address a user types into TLS choice, host and port, and writes one back as
 * text. Parsing works from the left: scheme, then a bracketed or plain host, then an optional
 * port, and the first part that does not fit ends it with a French reason. The host is kept
 * without its brackets, so the writer has to put them back.
 */
#include "publish/broker_address.h"

#include <charconv>

namespace velnoris::publish {
namespace {

constexpr std::string_view kPlainScheme = "mqtt://";
constexpr std::string_view kTlsScheme = "mqtts://";

// Lets each failing branch refuse in one return statement; a successful parse never touches the
// caller's string.
std::optional<BrokerAddress> Refuse(std::string* reason, std::string text) {
  if (reason != nullptr) *reason = std::move(text);
  return std::nullopt;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A host name or an IPv4 address: letters, digits, '-', '.'. Nothing that a resolver or a
// command line could take for something else (spaces, '@', '/', '%').
bool IsHostName(std::string_view host) {
  // 253 characters is the longest a DNS name can be in text form.
  if (host.empty() || host.size() > 253) return false;
  for (const char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return host.front() != '-' && host.front() != '.';
}

// A filter on characters, not a full IPv6 parse. The colon it requires is one IsHostName refuses,
// so the stored host alone tells the two kinds apart.
bool IsIpv6Literal(std::string_view host) {
  if (host.size() < 2) return false;
  for (const char c : host) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                    c == ':' || c == '.';
    if (!ok) return false;
  }
  return host.find(':') != std::string_view::npos;
}

}  // namespace

std::optional<BrokerAddress> ParseBrokerAddress(std::string_view text, std::string* reason) {
  BrokerAddress address;
  std::string_view rest;
  if (StartsWith(text, kTlsScheme)) {
    address.tls = true;
    rest = text.substr(kTlsScheme.size());
  } else if (StartsWith(text, kPlainScheme)) {
    rest = text.substr(kPlainScheme.size());
  } else {
    return Refuse(reason, "L'adresse du broker doit commencer par mqtt:// ou mqtts://.");
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);

  std::string_view host;
  std::string_view port;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) return Refuse(reason, "Adresse IPv6 du broker sans ].");
    // For "[::1]:1883", close is 4, host becomes "::1" and after is ":1883".
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        return Refuse(reason, "Caract\xE8re inattendu apr\xE8s l'adresse du broker.");
      }
      port = after.substr(1);
      if (port.empty()) return Refuse(reason, "Num\xE9ro de port du broker absent apr\xE8s :.");
    }
    if (!IsIpv6Literal(host)) return Refuse(reason, "Adresse IPv6 du broker invalide.");
  } else {
    const size_t colon = rest.find(':');
    // Without a colon, npos makes this take all of rest. An IPv6 address typed without brackets,
    // such as "::1", has its colon at 0 and is refused for its empty host.
    host = rest.substr(0, colon);
    if (colon != std::string_view::npos) {
      port = rest.substr(colon + 1);
      if (port.empty()) return Refuse(reason, "Num\xE9ro de port du broker absent apr\xE8s :.");
    }
    if (host.empty()) return Refuse(reason, "Nom du broker absent.");
    if (!IsHostName(host)) return Refuse(reason, "Nom du broker invalide.");
  }

  address.host = std::string(host);
  address.port = address.tls ? kTlsPort : kPlainPort;
  if (!port.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first character it cannot use: "18a" yields 18 with end before the
    // "a", hence the comparison with the end of the text. Overflow comes back as an error.
    if (error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
      return Refuse(reason, "Num\xE9ro de port du broker invalide (1 \xE0 65535).");
    }
    address.port = value;
  }
  return address;
}

std::string BrokerAddressText(const BrokerAddress& address) {
  std::string text(address.tls ? kTlsScheme : kPlainScheme);
  const bool ipv6 = address.host.find(':') != std::string::npos;
  text += ipv6 ? "[" + address.host + "]" : address.host;
  text += ":" + std::to_string(address.port);
  return text;
}

}  // namespace velnoris::publish
