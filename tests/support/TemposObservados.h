#pragma once
// While it lives, records the time-outs of every HTTP call as they go to the transfer and shortens them
// by `divisor`, so that a call against a server that never answers ends soon whatever its time-out.
#include "platform/http/HttpClient.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kavro::test {

class TemposObservados {
public:
    explicit TemposObservados(int divisor = 100)
    {
        http::defineObservadorTempos([this, divisor](const http::Request&, http::TemposChamada& t) {
            {
                const std::lock_guard lock(mutex_);
                vistos_.push_back(t);
            }
            t.conexaoMs = std::max(1, t.conexaoMs / divisor);
            t.totalMs = std::max(1, t.totalMs / divisor);
        });
    }
    ~TemposObservados() { http::defineObservadorTempos({}); }
    TemposObservados(const TemposObservados&) = delete;
    TemposObservados& operator=(const TemposObservados&) = delete;

    std::vector<http::TemposChamada> vistos() const
    {
        const std::lock_guard lock(mutex_);
        return vistos_;
    }
    void limpa()
    {
        const std::lock_guard lock(mutex_);
        vistos_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<http::TemposChamada> vistos_;
};

} // namespace kavro::test
