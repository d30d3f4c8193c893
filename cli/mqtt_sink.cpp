/*
 * Publishes heard messages to an MQTT broker through a queue shared by two threads. Take adds to
 * the queue on the caller's thread, while the connect, disconnect and publish callbacks run on the
 * client's own thread once Start has started it. m_mutex guards the queue, the connection and
 * in-flight flags and the drop count. SendNext publishes the front, and OnPublish removes it on
 * acknowledgement and sends the one after, so a message stays queued until the broker has
 * confirmed it.
 */
#include "cli/mqtt_sink.h"

#include <chrono>
#include <fstream>

#include "cli/error_report.h"
#include "cli/mosquitto_library.h"
#include "report/json_line.h"

namespace quorvel::cli {

namespace {

constexpr int kMqttPort = 1883;
constexpr int kMqttsPort = 8883;
constexpr int kQosAtLeastOnce = 1;
constexpr int kKeepAliveSeconds = 30;
// A broker that went away is tried again after 1 s, then less and less often, at most every 5 s.
constexpr unsigned kReconnectMinSeconds = 1;
constexpr unsigned kReconnectMaxSeconds = 5;
// A directory, so it goes to mosquitto_tls_set as the certificate path, whereas caFile goes in as
// a single file.
constexpr char kSystemCertificates[] = "/etc/ssl/certs";

// Without a prefix no slash is written, since a leading one would add an empty topic level.
std::string Prefixed(const std::string& prefix, const std::string& rest) {
    return prefix.empty() ? rest : prefix + "/" + rest;
}

}  // namespace

Result<MqttTarget> ParseMqttUrl(const std::string& url) {
    MqttTarget target;
    std::string rest;
    if (url.rfind("mqtt://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("mqtts://", 0) == 0) {
        target.tls = true;
        rest = url.substr(8);
    } else {
        return Error{"not an mqtt:// or mqtts:// address"};
    }
    const std::size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    target.prefix = slash == std::string::npos ? "" : rest.substr(slash + 1);
    while (!target.prefix.empty() && target.prefix.back() == '/') target.prefix.pop_back();
    target.port = target.tls ? kMqttsPort : kMqttPort;
    const std::size_t colon = hostPort.rfind(':');
    if (colon != std::string::npos) {
        const std::string port = hostPort.substr(colon + 1);
        hostPort = hostPort.substr(0, colon);
        // The length and digit checks come first, so std::stoi gets at most five digits and can
        // neither throw nor overflow.
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) < 1 ||
            std::stoi(port) > 65535) {
            return Error{"not a port from 1 to 65535: " + port};
        }
        target.port = std::stoi(port);
    }
    if (hostPort.empty()) {
        return Error{"no broker named"};
    }
    // MQTT allows wildcards in subscriptions only, not in a topic that is published to.
    if (target.prefix.find_first_of("+#") != std::string::npos) {
        return Error{"the topic prefix holds a wildcard"};
    }
    target.host = hostPort;
    return target;
}

// Keeps a label to exactly one level, so that the topic's depth does not depend on it: "a/b+"
// becomes "a_b_", and an empty label becomes "1".
std::string TopicLevel(const std::string& label) {
    std::string level = label.empty() ? "1" : label;
    for (char& c : level)
        if (c == '/' || c == '+' || c == '#') c = '_';
    return level;
}

MqttSink::~MqttSink() {
    if (!m_client) return;
    // The order matters: the client's thread has to be stopped before the client is destroyed, and
    // both before the members that the callbacks reach through `self` go away.
    m_library->mosquitto_disconnect(m_client);
    m_library->mosquitto_loop_stop(m_client, true);
    m_library->mosquitto_destroy(m_client);
    m_library->mosquitto_lib_cleanup();
}

Result<void> MqttSink::Start(const MqttSettings& settings) {
    m_settings = settings;
    std::string user, password;
    if (!settings.authFile.empty()) {
        std::ifstream file(settings.authFile);
        // A missing file and an empty first line both fail here; a missing second line just leaves
        // the password empty.
        if (!file || !std::getline(file, user) || user.empty()) {
            return Error{"cannot read a user from " + settings.authFile};
        }
        std::getline(file, password);
    }
    std::string error;
    m_library = LoadMosquittoLibrary(error);
    if (!m_library) return Error{error};
    m_library->mosquitto_lib_init();
    // No client id is given, so the library makes one up, which it permits only with a clean
    // session (true). `this` comes back to the callbacks as `self`.
    m_client = m_library->mosquitto_new(nullptr, true, this);
    if (!m_client) {
        return Error{"cannot make an MQTT client"};
    }
    // Set before the connection and the thread start, so that no event goes unnoticed.
    m_library->mosquitto_connect_callback_set(m_client, OnConnect);
    m_library->mosquitto_disconnect_callback_set(m_client, OnDisconnect);
    m_library->mosquitto_publish_callback_set(m_client, OnPublish);
    m_library->mosquitto_reconnect_delay_set(m_client, kReconnectMinSeconds, kReconnectMaxSeconds,
                                             true);
    if (!user.empty() && m_library->mosquitto_username_pw_set(
                             m_client, user.c_str(), password.c_str()) != MOSQ_ERR_SUCCESS) {
        return Error{"cannot use the credentials of " + settings.authFile};
    }
    if (settings.target.tls) {
        // The broker's certificate is always checked, its name included: against the given
        // authority, else the system's.
        const int result = m_library->mosquitto_tls_set(
            m_client, settings.caFile.empty() ? nullptr : settings.caFile.c_str(),
            settings.caFile.empty() ? kSystemCertificates : nullptr, nullptr, nullptr, nullptr);
        if (result != MOSQ_ERR_SUCCESS) {
            return Error{std::string("cannot use TLS: ") + m_library->mosquitto_strerror(result)};
        }
        m_library->mosquitto_tls_opts_set(m_client, 1, nullptr, nullptr);
        m_library->mosquitto_tls_insecure_set(m_client, false);
    }
    const int connected = m_library->mosquitto_connect_async(
        m_client, settings.target.host.c_str(), settings.target.port, kKeepAliveSeconds);
    // MOSQ_ERR_ERRNO is a system failure such as a refused connection, which may pass, so it does
    // not end the start; other errors do.
    if (connected != MOSQ_ERR_SUCCESS && connected != MOSQ_ERR_ERRNO) {
        return Error{std::string("cannot reach the broker: ") +
                     m_library->mosquitto_strerror(connected)};
    }
    // A broker not there yet is tried again by the client's own thread.
    if (m_library->mosquitto_loop_start(m_client) != MOSQ_ERR_SUCCESS) {
        return Error{"cannot start the MQTT client"};
    }
    return {};
}

void MqttSink::Take(const HeardMessage& heard) {
    Outgoing outgoing{Prefixed(m_settings.target.prefix,
                               TopicLevel(heard.label) + "/" + FamilyName(heard.message)),
                      report::JsonLine(HeardMessageJson(heard, m_options))};
    // The payload is finished before the lock is taken, so building the JSON does not hold up the
    // callbacks.
    outgoing.payload.pop_back();  // the line break
    const std::lock_guard lock(m_mutex);
    // The oldest waiting message makes room; the one in flight is the broker's already.
    if (m_queue.size() >= m_settings.queueLimit + (m_inFlight ? 1 : 0)) {
        // The limit counts waiting messages only. With a limit of 3 and one in flight, a queue of
        // 4 loses index 1; the front must stay, because OnPublish pops it when its acknowledgement
        // comes.
        m_queue.erase(m_queue.begin() + (m_inFlight ? 1 : 0));
        ++m_dropped;
    }
    m_queue.push_back(std::move(outgoing));
    SendNext();
}

void MqttSink::SendNext() {
    // Called after each change that could allow a send; it does nothing while disconnected, while
    // a message is unacknowledged or when none waits.
    if (!m_connected || m_inFlight || m_queue.empty()) return;
    const Outgoing& next = m_queue.front();
    // m_mutex stays held during the call, so an acknowledgement arriving at once on the client's
    // thread waits in OnPublish until m_inFlightMid and m_inFlight are set.
    const int result = m_library->mosquitto_publish(m_client, &m_inFlightMid, next.topic.c_str(),
                                                    static_cast<int>(next.payload.size()),
                                                    next.payload.data(), kQosAtLeastOnce, false);
    // Not sent: it waits until the connection is back.
    m_inFlight = result == MOSQ_ERR_SUCCESS;
}

void MqttSink::OnConnect(mosquitto*, void* self, int result) {
    auto* sink = static_cast<MqttSink*>(self);
    // The broker answered but refused: m_connected stays false, and messages go on waiting in the
    // queue.
    if (result != 0) {
        ReportError("MQTT broker " + sink->m_settings.target.host + ": " +
                    sink->m_library->mosquitto_connack_string(result));
        return;
    }
    const std::lock_guard lock(sink->m_mutex);
    sink->m_connected = true;
    if (sink->m_dropped > 0) {
        ReportError("MQTT broker " + sink->m_settings.target.host + " back: " +
                    std::to_string(sink->m_dropped) + " messages were dropped while it was away");
        report::JsonObject dropped;
        dropped["type"] = "dropped";
        dropped["count"] = sink->m_dropped;
        std::string payload = report::JsonLine(dropped);
        payload.pop_back();
        // After the one in flight, ahead of those that waited.
        sink->m_queue.insert(sink->m_queue.begin() + (sink->m_inFlight ? 1 : 0),
                             {Prefixed(sink->m_settings.target.prefix, "dropped"), payload});
        // Counts afresh, so the next notice covers only messages dropped after this one.
        sink->m_dropped = 0;
    }
    sink->SendNext();
}

void MqttSink::OnDisconnect(mosquitto*, void* self, int) {
    auto* sink = static_cast<MqttSink*>(self);
    const std::lock_guard lock(sink->m_mutex);
    // A message in flight is sent again by the client itself once it is connected again
    // (a second sending of ours would be a duplicate), and acknowledged then.
    sink->m_connected = false;
    sink->m_changed.notify_all();
}

void MqttSink::OnPublish(mosquitto*, void* self, int mid) {
    auto* sink = static_cast<MqttSink*>(self);
    const std::lock_guard lock(sink->m_mutex);
    // Only the acknowledgement of the front message may pop the queue; any other id would remove a
    // message not yet confirmed.
    if (!sink->m_inFlight || mid != sink->m_inFlightMid) return;
    sink->m_queue.pop_front();
    sink->m_inFlight = false;
    sink->SendNext();
    sink->m_changed.notify_all();
}

void MqttSink::Stop(double seconds) {
    std::unique_lock lock(m_mutex);
    // The wait releases the mutex, which lets OnPublish empty the queue meanwhile; it ends early
    // once nothing is left.
    m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                       [&] { return m_queue.empty(); });
    // A message sent but not yet acknowledged is still in the queue and counts as not published.
    if (!m_queue.empty()) {
        ReportError("MQTT broker " + m_settings.target.host + ": " +
                    std::to_string(m_queue.size()) + " messages not published");
    }
}

}  // namespace quorvel::cli
