#pragma once

// libmosquitto (and with it the TLS libraries), loaded when a decode first hands messages to a
// broker: loading them at every start would cost more than the rest of a short command.

#include <mosquitto.h>

#include <string>

namespace quorvel::cli {

#define QUORVEL_MOSQUITTO_CALLS(CALL)       \
    CALL(mosquitto_lib_init)                \
    CALL(mosquitto_lib_cleanup)             \
    CALL(mosquitto_new)                     \
    CALL(mosquitto_destroy)                 \
    CALL(mosquitto_strerror)                \
    CALL(mosquitto_connack_string)          \
    CALL(mosquitto_username_pw_set)         \
    CALL(mosquitto_tls_set)                 \
    CALL(mosquitto_tls_opts_set)            \
    CALL(mosquitto_tls_insecure_set)        \
    CALL(mosquitto_connect_callback_set)    \
    CALL(mosquitto_disconnect_callback_set) \
    CALL(mosquitto_publish_callback_set)    \
    CALL(mosquitto_reconnect_delay_set)     \
    CALL(mosquitto_connect_async)           \
    CALL(mosquitto_disconnect)              \
    CALL(mosquitto_loop_start)              \
    CALL(mosquitto_loop_stop)               \
    CALL(mosquitto_publish)

struct MosquittoLibrary {
#define QUORVEL_MOSQUITTO_POINTER(name) decltype(&::name) name = nullptr;
    QUORVEL_MOSQUITTO_CALLS(QUORVEL_MOSQUITTO_POINTER)
#undef QUORVEL_MOSQUITTO_POINTER
};

// The library, loaded once and kept to the end of the process; nullptr with the reason in
// `error` when it cannot be loaded. Safe from any thread.
const MosquittoLibrary* LoadMosquittoLibrary(std::string& error);

}  // namespace quorvel::cli
