#include "FakeCompositor.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The wire protocol's numbers for the few messages served (wayland.xml).
const std::uint32_t DisplayId = 1;
const std::uint16_t DisplaySync = 0;
const std::uint16_t DisplayGetRegistry = 1;
const std::uint16_t DisplayDeleteId = 1;
const std::uint16_t RegistryGlobal = 0;
const std::uint16_t CallbackDone = 0;

void putWord(QByteArray &message, std::uint32_t word)
{
    message.append(reinterpret_cast<const char *>(&word), sizeof word);
}

// An event to object: its header, then its arguments (words, and strings as the protocol pads
// them).
class Event
{
public:
    Event(std::uint32_t object, std::uint16_t opcode) : FObject(object), FOpcode(opcode) {}
    Event &word(std::uint32_t word)
    {
        putWord(FArguments, word);
        return *this;
    }
    Event &string(const QByteArray &text)
    {
        putWord(FArguments, std::uint32_t(text.size() + 1));
        FArguments.append(text);
        FArguments.append(4 - text.size() % 4, '\0');
        return *this;
    }
    void sendTo(int fd) const
    {
        QByteArray message;
        putWord(message, FObject);
        putWord(message, std::uint32_t(8 + FArguments.size()) << 16 | FOpcode);
        message.append(FArguments);
        qsizetype sent = 0;
        while (sent < message.size()) {
            const ssize_t n = ::send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            sent += n;
        }
    }

private:
    std::uint32_t FObject;
    std::uint16_t FOpcode;
    QByteArray FArguments;
};

// Answers what the client has sent in full; what is left is the start of a message still coming.
void serve(int fd, QByteArray &pending, const QByteArrayList &globals)
{
    while (pending.size() >= 8) {
        std::uint32_t header[2];
        std::memcpy(header, pending.constData(), sizeof header);
        const std::uint32_t size = header[1] >> 16;
        if (size < 8 || pending.size() < qsizetype(size))
            return;
        std::uint32_t newId = 0;
        if (size >= 12)
            std::memcpy(&newId, pending.constData() + 8, sizeof newId);
        if (header[0] == DisplayId && (header[1] & 0xffff) == DisplayGetRegistry) {
            std::uint32_t name = 1;
            for (const QByteArray &global : globals)
                Event(newId, RegistryGlobal).word(name++).string(global).word(1).sendTo(fd);
        } else if (header[0] == DisplayId && (header[1] & 0xffff) == DisplaySync) {
            Event(newId, CallbackDone).word(0).sendTo(fd);
            Event(DisplayId, DisplayDeleteId).word(newId).sendTo(fd);
        }
        pending.remove(0, size);
    }
}

[[noreturn]] void run(int listener, const QByteArrayList &globals)
{
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    std::vector<QByteArray> pending{QByteArray()};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            ::_exit(1);
        for (size_t i = fds.size(); i-- > 0;) {
            if (!fds[i].revents)
                continue;
            if (i == 0) {
                const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    fds.push_back({client, POLLIN, 0});
                    pending.emplace_back();
                }
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fds[i].fd);
                fds.erase(fds.begin() + qsizetype(i));
                pending.erase(pending.begin() + qsizetype(i));
                continue;
            }
            pending[i].append(buffer, n);
            serve(fds[i].fd, pending[i], globals);
        }
    }
}

} // namespace

FakeCompositor::FakeCompositor(const QByteArray &socketPath, const QByteArrayList &globals)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
    // Listening before the fork: the socket takes connections once the constructor returns.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(listener, 8) == 0) {
        FChild = ::fork();
        if (FChild == 0)
            run(listener, globals);
    }
    ::close(listener);
}

FakeCompositor::~FakeCompositor()
{
    if (FChild <= 0)
        return;
    ::kill(FChild, SIGKILL);
    while (::waitpid(FChild, nullptr, 0) < 0 && errno == EINTR) {}
}
