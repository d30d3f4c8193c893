#include "keying/rigctld_key.h"

#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using SocketHandle = SOCKET;
// Winsock counts lengths in int, POSIX in size_t and socklen_t.
using SendLength = int;
using AddressLength = int;
constexpr int kSendFlags = 0;
int CloseSocket(SocketHandle socket) { return closesocket(socket); }
int PollSocket(SocketHandle socket, int milliseconds) {
    WSAPOLLFD wait{socket, POLLIN, 0};
    return WSAPoll(&wait, 1, milliseconds);
}
std::string SocketErrorText() { return "socket error " + std::to_string(WSAGetLastError()); }
#else
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
using SocketHandle = int;
using SendLength = std::size_t;
using AddressLength = socklen_t;
// A daemon that went away must give an error here, not end the tool by SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
int CloseSocket(SocketHandle socket) { return close(socket); }
int PollSocket(SocketHandle socket, int milliseconds) {
    pollfd wait{socket, POLLIN, 0};
    return poll(&wait, 1, milliseconds);
}
std::string SocketErrorText() { return std::strerror(errno); }
#endif

namespace quorvel {

namespace {

// The daemon answers at once; a radio behind it may take a moment over CAT.
constexpr int kAnswerMilliseconds = 2000;
constexpr char kRelease[] = "T 0\n";

bool SendAll(SocketHandle socket, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const auto got = send(socket, text.data() + sent,
                              static_cast<SendLength>(text.size() - sent), kSendFlags);
        if (got <= 0) return false;
        sent += static_cast<std::size_t>(got);
    }
    return true;
}

#ifdef _WIN32
bool StartSockets() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
#else
bool StartSockets() { return true; }
#endif

}  // namespace

RigctldKey::RigctldKey(std::intptr_t socket, std::string name)
    : m_socket(socket), m_name(std::move(name)) {}

RigctldKey::~RigctldKey() { CloseSocket(static_cast<SocketHandle>(m_socket)); }

Result<std::unique_ptr<RigctldKey>> RigctldKey::Connect(const std::string& host,
                                                        const std::string& port) {
    if (!StartSockets()) return Error{"no sockets: " + SocketErrorText()};
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int failed = getaddrinfo(host.c_str(), port.c_str(), &hints, &found))
        return Error{std::string("cannot resolve ") + host + ": " + gai_strerror(failed)};
    std::string error = "no address";
    for (const addrinfo* address = found; address; address = address->ai_next) {
        const SocketHandle socket =
            ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (socket == static_cast<SocketHandle>(-1)) continue;
        if (connect(socket, address->ai_addr, static_cast<AddressLength>(address->ai_addrlen)) ==
            0) {
            freeaddrinfo(found);
            return std::unique_ptr<RigctldKey>(
                new RigctldKey(static_cast<std::intptr_t>(socket), "rigctld " + host + ":" + port));
        }
        error = "cannot connect: " + SocketErrorText();
        CloseSocket(socket);
    }
    freeaddrinfo(found);
    return Error{error};
}

Result<std::string> RigctldKey::Ask(const std::string& command) {
    const auto socket = static_cast<SocketHandle>(m_socket);
    if (!SendAll(socket, command)) return Error{"cannot send: " + SocketErrorText()};
    std::string line;
    while (line.empty() || line.back() != '\n') {
        if (PollSocket(socket, kAnswerMilliseconds) <= 0) return Error{"no answer"};
        char c = 0;
        if (recv(socket, &c, 1, 0) != 1) return Error{"the connection closed"};
        line.push_back(c);
    }
    line.pop_back();
    return line;
}

Result<void> RigctldKey::Set(bool keyed) {
    const Result<std::string> answer = Ask(keyed ? "T 1\n" : kRelease);
    if (!answer) return Error{answer.error()};
    // "RPRT 0" is done; a negative code is the daemon's error number.
    if (*answer != "RPRT 0") return Error{"refused: " + *answer};
    return {};
}

void RigctldKey::ReleaseInHaste() noexcept {
    const auto socket = static_cast<SocketHandle>(m_socket);
    if (send(socket, kRelease, sizeof kRelease - 1, kSendFlags) <= 0) return;
    // The daemon works on a connection after its peer has gone, so the tool waits for the
    // answer before it ends: the transmitter is off once the tool is gone. poll and recv are
    // safe in a signal handler; the answer itself is not judged here.
    char answer[16];
    for (bool answered = false; !answered && PollSocket(socket, kAnswerMilliseconds) > 0;) {
        const auto got = recv(socket, answer, sizeof answer, 0);
        if (got <= 0) return;
        answered = answer[got - 1] == '\n';
    }
}

std::string RigctldKey::Name() const { return m_name; }

Result<std::string> RigctldKey::State() { return Ask("t\n"); }

}  // namespace quorvel
