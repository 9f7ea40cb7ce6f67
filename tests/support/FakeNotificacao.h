#pragma once
// A composer for tests: installed while the object lives, it records what the callers queue (the
// rows each notification would give, and the rows handed to the writer) and answers from its
// settings; nothing reaches the database.
#include "integrations/INotificacao.h"

#include <QString>
#include <memory>
#include <vector>

namespace kavro::test {

class FakeNotificacao {
public:
    struct Estado {
        std::vector<integrations::LinhaNotificacao> linhas;   // in the order queued
        std::vector<integrations::TNotificacoes> notificacoes; // what notificar was handed, with tags
        bool resposta = true;                                // what notificar answers
        QString falha;                                       // when set, gravaNotificacao raises it
        double proximoId = 1;
        int vivos = 0;
    };

    FakeNotificacao();
    ~FakeNotificacao();
    FakeNotificacao(const FakeNotificacao&) = delete;
    FakeNotificacao& operator=(const FakeNotificacao&) = delete;

    void responde(bool resposta) { estado_->resposta = resposta; }
    void falhaGravacao(const QString& mensagem) { estado_->falha = mensagem; }
    const std::vector<integrations::LinhaNotificacao>& linhas() const { return estado_->linhas; }
    const std::vector<integrations::TNotificacoes>& notificacoes() const { return estado_->notificacoes; }
    int vivos() const { return estado_->vivos; }

private:
    std::shared_ptr<Estado> estado_;
    std::unique_ptr<integrations::NotificacaoInstalada> instalada_;
};

} // namespace kavro::test
