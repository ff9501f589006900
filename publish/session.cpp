/*
 * Drives a single MQTT connection through libmosquitto without a thread of the library's. Start
 * creates the client, applies login, will and TLS, then begins connecting; the owner must keep
 * calling Pump, which runs the library's loop, and the loop calls back into the session to record
 * acceptance, acknowledgements and disconnection. The state goes from Connecting to Connected to
 * Ended, or straight to Ended, and the first recorded reason for the end is kept. Nothing is
 * locked, so a session's calls belong on one thread.
 */
#include "publish/session.h"

#include <mosquitto.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "common/paths.h"
#include "publish/password_file.h"

namespace velnoris::publish {
namespace {

// Under MQTT a broker may drop a client silent for one and a half times this, here 45 s, so Pump
// has to be called well within the interval.
constexpr int kKeepAliveSeconds = 30;

// The library's initialisation is not thread-safe, and sessions may be started from different
// threads; call_once makes later callers wait until the first has finished.
void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

// Some literals are split after \xE9 because a hex escape takes every hex digit that follows:
// "\xE9" "e" joined would be read as one escape, \xE9e.
std::string NetworkReason(int error) {
  switch (error) {
    case ECONNREFUSED: return "connexion refus\xE9" "e";
    case ETIMEDOUT: return "d\xE9lai d\xE9pass\xE9";
    case EHOSTUNREACH:
    case ENETUNREACH: return "r\xE9seau ou h\xF4te inaccessible";
    case ECONNRESET:
    case EPIPE: return "connexion coup\xE9" "e par le broker";
    case EADDRNOTAVAIL: return "adresse indisponible";
    default: return "erreur syst\xE8me " + std::to_string(error);
  }
}

// These are the CONNACK return codes of MQTT 3.1.1, the version Start selects; MQTT 5 numbers its
// reasons differently.
std::string LoginReason(int rc) {
  switch (rc) {
    case 1: return "version du protocole refus\xE9" "e";
    case 2: return "identifiant de client refus\xE9";
    case 3: return "service indisponible";
    case 4: return "identifiant ou mot de passe refus\xE9";
    case 5: return "connexion non autoris\xE9" "e";
    default: return "code " + std::to_string(rc);
  }
}

std::string UnverifiedText(const std::string& where) {
  return "Le certificat du broker " + where +
         " n'a pas pu \xEAtre v\xE9rifi\xE9 (autorit\xE9 de certification ou nom d'h\xF4te) ; "
         "aucune connexion non chiffr\xE9" "e n'est tent\xE9" "e.";
}

}  // namespace

// The client is not created here but in Start, which can report a failure.
Session::Session(const SessionSettings& settings)
    : where_(BrokerAddressText(settings.broker)), tls_(settings.broker.tls) {}

// The client is null when mosquitto_new failed. Destroying a connected client sends no DISCONNECT,
// so the broker then publishes the will; call Disconnect first for a clean end.
Session::~Session() {
  if (client_ != nullptr) mosquitto_destroy(client_);
}

std::unique_ptr<Session> Session::Start(const SessionSettings& settings,
                                        SessionFailure& failure) {
  InitLibraryOnce();
  std::unique_ptr<Session> session(new Session(settings));
  const char* id = settings.clientId.empty() ? nullptr : settings.clientId.c_str();
  // A null id lets the library generate one, which it allows only with the clean session asked for
  // here. The session's address becomes the callbacks' `self`, so the object must stay where it is
  // while the client lives.
  session->client_ = mosquitto_new(id, true, session.get());
  if (session->client_ == nullptr) {
    failure = {Trouble::Unreachable, "Impossible de pr\xE9parer la connexion au broker " +
                                         session->where_ +
                                         " (m\xE9moire insuffisante ou identifiant invalide)."};
    return nullptr;
  }
  mosquitto_int_option(session->client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  // Login and will travel in the CONNECT packet and TLS must be set before the socket opens, so
  // Connect comes last. The first step to fail fills `failure`, and the unique_ptr then destroys
  // the client.
  if (!session->SetLogin(settings, failure) || !session->SetWill(settings, failure) ||
      !session->SetTls(settings, failure) || !session->Connect(settings, failure)) {
    return nullptr;
  }
  return session;
}

bool Session::SetLogin(const SessionSettings& settings, SessionFailure& failure) {
  // Without a user name the login is anonymous and the password file is not even opened.
  if (settings.username.empty()) return true;
  std::string password;
  if (!settings.passwordFile.empty()) {
    std::string problem;
    if (!ReadPasswordFile(settings.passwordFile, password, problem)) {
      failure = {Trouble::Credentials, problem};
      return false;
    }
  }
  // The library keeps its own copy for the connection; this one goes at once.
  const int rc = mosquitto_username_pw_set(client_, settings.username.c_str(),
                                           password.empty() ? nullptr : password.c_str());
  password.assign(password.size(), '\0');
  if (rc != MOSQ_ERR_SUCCESS) {
    failure = {Trouble::Credentials, "Identifiant du broker " + where_ + " invalide."};
    return false;
  }
  return true;
}

bool Session::SetWill(const SessionSettings& settings, SessionFailure& failure) {
  if (settings.willTopic.empty()) return true;
  // QoS 1 and retained: a subscriber arriving after the station was lost still receives the
  // status.
  if (mosquitto_will_set(client_, settings.willTopic.c_str(),
                         static_cast<int>(settings.willPayload.size()),
                         settings.willPayload.data(), 1, true) != MOSQ_ERR_SUCCESS) {
    failure = {Trouble::Unreachable, "Message de d\xE9part invalide pour le broker " + where_ + "."};
    return false;
  }
  return true;
}

// The broker's certificate and name are always checked: a broker that fails the check is not
// talked to, and never in the clear instead. No authority file: the system's authorities.
bool Session::SetTls(const SessionSettings& settings, SessionFailure& failure) {
  if (!settings.broker.tls) return true;
  int rc = settings.caFile.empty()
               ? mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
               : mosquitto_tls_set(client_, settings.caFile.c_str(), nullptr, nullptr, nullptr,
                                   nullptr);
  // The 1 demands a valid certificate from the broker, and the next call keeps the host name check
  // on. Each step runs only if the one before succeeded.
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(client_, 1, nullptr, nullptr);
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(client_, false);
  if (rc != MOSQ_ERR_SUCCESS) {
    failure = {Trouble::Certificate, "Impossible de lire le fichier d'autorit\xE9 de certification \"" +
                                         PathForText(settings.caFile) + "\" pour le broker " +
                                         where_ + "."};
    return false;
  }
  return true;
}

bool Session::Connect(const SessionSettings& settings, SessionFailure& failure) {
  mosquitto_connect_callback_set(client_, &Session::OnConnect);
  mosquitto_disconnect_callback_set(client_, &Session::OnDisconnect);
  mosquitto_publish_callback_set(client_, &Session::OnPublish);
  // Success means only that the connection has begun; the broker's answer arrives in OnConnect,
  // during a later Pump.
  const int rc = mosquitto_connect_async(client_, settings.broker.host.c_str(),
                                         settings.broker.port, kKeepAliveSeconds);
  if (rc == MOSQ_ERR_SUCCESS) return true;
  if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE) {
    failure = {Trouble::Certificate, UnverifiedText(where_)};
    return false;
  }
  // Copied at once, since the calls that build the text may change errno.
  const int error = errno;
  const std::string reason = rc == MOSQ_ERR_ERRNO ? NetworkReason(error)
                             : rc == MOSQ_ERR_EAI ? std::string("nom d'h\xF4te inconnu")
                                                  : "erreur " + std::to_string(rc);
  failure = {Trouble::Unreachable, "Le broker " + where_ + " est injoignable (" + reason + ")."};
  return false;
}

// The first reason wins. After a refused login, OnConnect records LoginRefused; when the loop then
// returns an error for the closed socket, that later report is ignored.
void Session::End(Trouble kind, std::string text) {
  if (state_ == State::Ended) return;
  state_ = State::Ended;
  failure_ = {kind, std::move(text)};
}

// Turns a library return code into the reason for the end. The order of the cases matters: an end
// we asked for comes first and has no text, then TLS trouble, then the loss of an accepted
// connection, then a broker never reached.
void Session::Ended(int rc) {
  if (state_ == State::Ended) return;
  if (disconnecting_) {
    End(Trouble::Lost, "");
  } else if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE ||
             (tls_ && !wasConnected_ && rc != MOSQ_ERR_ERRNO)) {
    // Before the broker has accepted, a TLS connection that breaks without a system error counts
    // as a certificate failure: MOSQ_ERR_CONN_LOST ends here with TLS, but as "connexion
    // interrompue" without it.
    End(Trouble::Certificate, UnverifiedText(where_));
  } else if (wasConnected_) {
    End(Trouble::Lost, "La connexion au broker " + where_ + " a \xE9t\xE9 perdue.");
  } else {
    const int error = errno;
    const std::string reason = rc == MOSQ_ERR_ERRNO ? NetworkReason(error)
                                                    : std::string("connexion interrompue");
    End(Trouble::Unreachable, "Le broker " + where_ + " est injoignable (" + reason + ").");
  }
}

void Session::OnConnect(struct mosquitto*, void* self, int rc) {
  auto* session = static_cast<Session*>(self);
  if (rc == 0) {
    session->state_ = State::Connected;
    session->wasConnected_ = true;
    return;
  }
  session->End(Trouble::LoginRefused,
               "Le broker " + session->where_ + " a refus\xE9 la connexion (" + LoginReason(rc) + ").");
}

// The library's return code from the loop says why; this only notes that the socket is gone.
void Session::OnDisconnect(struct mosquitto*, void* self, int) {
  static_cast<Session*>(self)->disconnectSeen_ = true;
}

// Runs inside a library call, so it only notes the id for TakeAcknowledged. The library also
// reports QoS 0 messages here once written, although Publish returned 0 for them.
void Session::OnPublish(struct mosquitto*, void* self, int mid) {
  static_cast<Session*>(self)->acknowledged_.push_back(mid);
}

bool Session::Pump(int timeoutMs, int wakeFd) {
  pollfd fds[2] = {};
  int count = 0;
  // An ended session no longer touches the library, yet Pump still waits on wakeFd or for the
  // timeout, so a caller's loop does not spin.
  const int socket = state_ == State::Ended ? -1 : mosquitto_socket(client_);
  if (socket >= 0) {
    fds[count++] = {socket, static_cast<short>(POLLIN | (mosquitto_want_write(client_) ? POLLOUT : 0)), 0};
  }
  // The wake-up descriptor is at index 1 behind a socket, at 0 without one.
  const int wakeAt = count;
  if (wakeFd >= 0) fds[count++] = {wakeFd, POLLIN, 0};
  ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
  // The array starts zeroed, so a poll interrupted by a signal reads as not woken.
  const bool woke = wakeFd >= 0 && (fds[wakeAt].revents & POLLIN) != 0;
  if (state_ == State::Ended) return woke;
  if (socket < 0) {
    Ended(MOSQ_ERR_NO_CONN);
    return woke;
  }
  // The library's own loop, without waiting: it knows what the socket is ready for
  // (connection steps, TLS handshake, packets) and keeps the connection alive.
  errno = 0;
  // errno was cleared just above so that Ended does not report a stale error from an earlier call.
  const int rc = mosquitto_loop(client_, 0, 1);
  if (rc != MOSQ_ERR_SUCCESS) Ended(rc);
  else if (disconnectSeen_) Ended(MOSQ_ERR_CONN_LOST);
  return woke;
}

// The id returned for QoS 1 has meaning only within this session, where TakeAcknowledged gives it
// back later.
int Session::Publish(const Message& message, int qos) {
  if (state_ != State::Connected) return kNotNow;
  int mid = 0;
  const int rc = mosquitto_publish(client_, &mid, message.topic.c_str(),
                                   static_cast<int>(message.payload.size()),
                                   message.payload.data(), qos, message.retain);
  // These codes condemn the message itself, so trying it again on another connection would fail
  // the same way.
  if (rc == MOSQ_ERR_INVAL || rc == MOSQ_ERR_PAYLOAD_SIZE || rc == MOSQ_ERR_MALFORMED_UTF8 ||
      rc == MOSQ_ERR_OVERSIZE_PACKET) {
    return kNever;
  }
  if (rc != MOSQ_ERR_SUCCESS) {
    // Connection errors also end the session; other failures, such as lack of memory, leave it
    // running and the message may be offered again.
    if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO) Ended(rc);
    return kNotNow;
  }
  return qos == 0 ? 0 : mid;
}

bool Session::Backlogged() const {
  return state_ != State::Ended && mosquitto_want_write(client_);
}

std::vector<int> Session::TakeAcknowledged() {
  std::vector<int> taken;
  // The swap hands over the ids and leaves the list empty, so each is reported once.
  taken.swap(acknowledged_);
  return taken;
}

void Session::Disconnect(int timeoutMs) {
  if (state_ != State::Connected) return;
  // Set before the library is called, so that Ended takes the closing socket for the requested end
  // and not for a lost connection.
  disconnecting_ = true;
  mosquitto_disconnect(client_);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (state_ != State::Ended && std::chrono::steady_clock::now() < until) Pump(20, -1);
  // Does nothing if the loop already saw the end; on a timeout it forces Ended, so the session is
  // over either way.
  End(Trouble::Lost, "");
}

}  // namespace velnoris::publish
