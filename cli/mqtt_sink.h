#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "cli/heard_message.h"
#include "cli/message_output.h"

struct mosquitto;

namespace quorvel::cli {

struct MosquittoLibrary;

// Where --mqtt publishes: mqtt://HOST[:PORT]/PREFIX, or mqtts:// for TLS.
struct MqttTarget {
    bool tls = false;
    std::string host;
    int port = 1883;
    std::string prefix;
};
// Fails when `url` is no such address.
Result<MqttTarget> ParseMqttUrl(const std::string& url);

struct MqttSettings {
    MqttTarget target;
    std::string authFile;  // user on the first line, password on the second; none when empty
    std::string caFile;    // the system's certificates when empty
    std::size_t queueLimit = 10000;
};

// Publishes each message's JSON with QoS 1 to PREFIX/LABEL/FAMILY, in the order heard, one at
// a time: the next goes out when the broker has acknowledged the one before. While the broker
// is away the messages wait in a bounded queue; when it is full the oldest are dropped, and
// their count is published (PREFIX/dropped) and printed once the broker is back. Take never
// waits for the network.
class MqttSink final : public MessageSink {
public:
    explicit MqttSink(const OutputOptions& options) : m_options(options) {}
    ~MqttSink() override;
    MqttSink(const MqttSink&) = delete;
    MqttSink& operator=(const MqttSink&) = delete;

    // Reads the credentials and starts the connection.
    Result<void> Start(const MqttSettings& settings);
    void Take(const HeardMessage& heard) override;
    // Gives the queue up to `seconds` to go out, then ends the connection.
    void Stop(double seconds);

private:
    struct Outgoing {
        std::string topic;
        std::string payload;
    };
    static void OnConnect(mosquitto*, void* self, int result);
    static void OnDisconnect(mosquitto*, void* self, int result);
    static void OnPublish(mosquitto*, void* self, int mid);
    void SendNext();  // with m_mutex held

    OutputOptions m_options;
    MqttSettings m_settings;
    const MosquittoLibrary* m_library = nullptr;
    mosquitto* m_client = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Outgoing> m_queue;  // the front is in flight while m_inFlight
    bool m_connected = false;
    bool m_inFlight = false;
    int m_inFlightMid = 0;
    std::size_t m_dropped = 0;
};

// The topic level of a label: MQTT's wildcards and level separator become "_".
std::string TopicLevel(const std::string& label);

}  // namespace quorvel::cli
