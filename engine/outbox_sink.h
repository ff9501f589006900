#pragma once
// The message sink of a real station: the outbox's connection to the broker, whose listener
// keeps the latest problem for the window and the terminal, and sends the station's status
// again after each connection.
#include <memory>

#include "engine/message_sink.h"

namespace velnoris {

std::unique_ptr<MessageSink> MakeOutboxSink(publish::SessionSettings session, publish::OutboxLimits limits);

}  // namespace velnoris
