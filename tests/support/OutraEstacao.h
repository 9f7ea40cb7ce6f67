#pragma once
// Another workstation for the tests of two sessions at once: a thread with a connection of its own
// to the test's database. It opens a unit of work, does its part inside it (`dentro`: take a hold,
// write its rows) and keeps the unit open until the main thread lets it go; then it commits a
// moment later, so that the main thread's action, started in between, is held by what the unit
// holds (the order is the hold's, the pause only gives the main thread the time to reach it).
// The connection is opened and closed while the main thread waits for it.
#include "TestDatabase.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace kavro::test {

class OutraEstacao {
public:
    OutraEstacao(TestDatabase& banco, std::function<void(const db::Database&)> dentro,
                 std::chrono::milliseconds pausa = std::chrono::milliseconds(400))
    {
        std::promise<void> pronta;
        std::future<void> aberta = pronta.get_future();
        std::shared_future<void> solta = solta_.get_future().share();
        std::shared_future<void> fecha = fecha_.get_future().share();
        thread_ = std::thread([this, &banco, dentro = std::move(dentro), pausa, solta, fecha, pronta = std::move(pronta)]() mutable {
            const QString nome = QStringLiteral("outra_estacao_thread");
            try {
                const db::Database d = banco.openAnother(nome);
                d.session().userName = QStringLiteral("MARIA");
                d.session().company = 1;
                {
                    db::Transaction unidade(d);
                    dentro(d);
                    pronta.set_value();
                    solta.wait();
                    std::this_thread::sleep_for(pausa);
                    unidade.commit();
                }
            } catch (const std::exception& e) {
                falha_ = QString::fromUtf8(e.what());
                try {
                    pronta.set_value();
                } catch (const std::future_error&) {
                }
            }
            fecha.wait();
            db::Database::close(nome);
        });
        aberta.wait();
    }
    ~OutraEstacao() { termina(); }
    OutraEstacao(const OutraEstacao&) = delete;
    OutraEstacao& operator=(const OutraEstacao&) = delete;

    // The unit commits a moment from now: call it just before the action it must hold.
    void solta()
    {
        if (!soltou_)
            solta_.set_value();
        soltou_ = true;
    }
    // The thread's end (its connection closed); what failed in it, empty when nothing did.
    QString termina()
    {
        if (thread_.joinable()) {
            solta();
            fecha_.set_value();
            thread_.join();
        }
        return falha_;
    }

private:
    std::promise<void> solta_, fecha_;
    bool soltou_ = false;
    QString falha_;
    std::thread thread_;
};

} // namespace kavro::test
