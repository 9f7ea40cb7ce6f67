#pragma once
// A server on 127.0.0.1 that takes connections and never answers: the kernel completes the handshake
// (the socket listens and is never read), so a call waits until its own time-out ends it.
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kavro::test {

class ServidorMudo {
public:
    ServidorMudo()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 64) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        porta_ = ntohs(a.sin_port);
    }
    ~ServidorMudo()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ServidorMudo(const ServidorMudo&) = delete;
    ServidorMudo& operator=(const ServidorMudo&) = delete;

    int porta() const { return porta_; }
    // "<esquema>://127.0.0.1:<porta>"
    QString url(const QString& esquema = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(esquema).arg(porta_);
    }

private:
    int fd_ = -1;
    int porta_ = 0;
};

} // namespace kavro::test
