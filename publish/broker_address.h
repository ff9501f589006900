#pragma once
// Where the publisher sends: a broker's address as the user writes it in the settings,
// "mqtt://host:port" for a plain connection or "mqtts://host:port" for TLS.
#include <optional>
#include <string>
#include <string_view>

namespace velnoris::publish {

struct BrokerAddress {
  bool tls = false;
  std::string host;
  int port = 0;
};

constexpr int kPlainPort = 1883;
constexpr int kTlsPort = 8883;

// "mqtt://host:port" / "mqtts://host:port" (port optional: 1883 / 8883); an IPv6 host is
// written in brackets ("mqtt://[::1]:1883"). nullopt, and `reason` (French, when given) says
// what is wrong otherwise. Like every user text of the core, the reason is cp1252.
std::optional<BrokerAddress> ParseBrokerAddress(std::string_view text, std::string* reason);

// The address written back as the user would type it.
std::string BrokerAddressText(const BrokerAddress& address);

}  // namespace velnoris::publish
