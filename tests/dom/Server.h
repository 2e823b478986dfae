// A server of HTTP on the loopback, for the tests that fetch URLs.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

// What the server sends for one path, write by write, and whether it then keeps the connection without a
// word.
struct Answer {
    std::vector<std::string> writes;
    bool stalls = false;
    std::chrono::milliseconds pause{}; // between two writes
};

inline std::string Head(std::string_view status, std::size_t length, std::string_view headers = "")
{
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Length: " + std::to_string(length)
           + "\r\nConnection: close\r\n" + std::string(headers) + "\r\n";
}

inline Answer Whole(std::string_view status, const std::string& body, std::string_view headers = "")
{
    return {{Head(status, body.size(), headers) + body}};
}

// A server on a port of the loopback that the kernel picks. It answers one connection at a time, by the path
// that the request names, and an unknown path with 404.
class Server {
public:
    explicit Server(std::map<std::string, Answer> answers)
        : m_answers(std::move(answers))
        , m_listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* named = reinterpret_cast<sockaddr*>(&address);
        if (bind(m_listener, named, length) != 0 || listen(m_listener, 8) != 0
            || getsockname(m_listener, named, &length) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot listen");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~Server()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_isStopping = true;
        }
        m_stopping.notify_all();
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::string url(std::string_view path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }

    // The requests that have come, whole, in order.
    std::vector<std::string> requests()
    {
        const std::scoped_lock lock(m_mutex);
        return m_requests;
    }

    std::vector<std::string> paths()
    {
        std::vector<std::string> paths;
        for (const std::string& request : requests()) {
            const std::size_t start = request.find(' ') + 1;
            paths.push_back(request.substr(start, request.find(' ', start) - start));
        }
        return paths;
    }

private:
    void serve()
    {
        while (true) {
            const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            answer(connection);
            close(connection);
        }
    }

    void answer(int connection)
    {
        std::string request;
        const auto hasCome = [&] {
            const std::size_t end = request.find("\r\n\r\n");
            const std::size_t length = request.find("\r\nContent-Length: ");
            return end != std::string::npos
                   && request.size()
                          >= end + 4 + (length < end ? std::stoul(request.substr(length + 18)) : 0);
        };
        char block[4096];
        while (!hasCome()) {
            const ssize_t size = recv(connection, block, sizeof block, 0);
            if (size <= 0)
                return;
            request.append(block, static_cast<std::size_t>(size));
        }
        {
            const std::scoped_lock lock(m_mutex);
            m_requests.push_back(request);
        }
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const auto found = m_answers.find(path);
        const Answer answer = found != m_answers.end() ? found->second : Whole("404 Not Found", "absent");

        const int noDelay = 1;
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        for (const std::string& write : answer.writes) {
            if (&write != &answer.writes.front())
                std::this_thread::sleep_for(answer.pause);
            for (std::size_t sent = 0; sent < write.size();) {
                const ssize_t size = send(connection, write.data() + sent, write.size() - sent, MSG_NOSIGNAL);
                if (size <= 0)
                    return;
                sent += static_cast<std::size_t>(size);
            }
        }
        std::unique_lock lock(m_mutex);
        m_stopping.wait(lock, [&] { return !answer.stalls || m_isStopping; });
    }

    std::map<std::string, Answer> m_answers;
    int m_listener;
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_isStopping = false;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
