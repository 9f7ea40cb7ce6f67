#pragma once
// A reclassification client for tests: installed while the object lives, it records every post and
// answers from a script, one entry a post (a text, or an error it raises); "OK" once the script is
// spent.
#include "integrations/IReclassificacao.h"

#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace kavro::test {

class FakeReclassificacao {
public:
    struct Post {
        QString id, operacao, tipo, jsonRetorno;
    };
    struct Resposta {
        QString texto = QStringLiteral("OK");
        bool levanta = false;            // raises kavro::Error with the text instead of answering it
    };

    FakeReclassificacao();
    ~FakeReclassificacao();
    FakeReclassificacao(const FakeReclassificacao&) = delete;
    FakeReclassificacao& operator=(const FakeReclassificacao&) = delete;

    void responde(const QString& texto) { estado_->roteiro.push_back({texto, false}); }
    void levanta(const QString& mensagem) { estado_->roteiro.push_back({mensagem, true}); }
    const std::vector<Post>& posts() const { return estado_->posts; }
    // Clients made and not yet freed.
    int vivos() const { return estado_->vivos; }

    struct Estado {
        std::vector<Post> posts;
        std::deque<Resposta> roteiro;
        int vivos = 0;
    };

private:
    std::shared_ptr<Estado> estado_;
    std::unique_ptr<integrations::ReclassificacaoInstalada> instalada_;
};

} // namespace kavro::test
