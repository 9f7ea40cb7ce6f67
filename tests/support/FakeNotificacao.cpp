/*
 * Takes the place of the notification composer through an installed factory. Both ways in, a list
 * given to notificar and a single row given to gravaNotificacao, end in the same linhas of the
 * shared Estado. Its vivos goes up and down with the composers' lifetimes, so a test can spot one
 * left alive.
 */
#include "FakeNotificacao.h"

#include <QFileInfo>

namespace kavro::test {
namespace {

class ComposicaoFalsa : public integrations::INotificacao {
public:
    explicit ComposicaoFalsa(std::shared_ptr<FakeNotificacao::Estado> estado) : estado_(std::move(estado)) { ++estado_->vivos; }
    ~ComposicaoFalsa() override { --estado_->vivos; }

    bool notificar(const integrations::TListaNotificacoes& notificacoes) override
    {
        for (const auto& n : notificacoes) {
            integrations::LinhaNotificacao l;
            l.idProcesso = n->idProcesso.toDouble();
            l.remetente = n->remetente;
            l.destinatario = n->destinatario;
            l.assunto = n->assunto;
            l.mensagem = n->mensagem;
            l.tabela = n->tabela;
            l.chave = n->chave.toString();
            l.codigoEmpresa = n->codigoEmpresa.toDouble();
            for (const auto& a : n->ListaAnexos)
                l.anexos.push_back({a.nomeArquivo, a.caminhoArquivo});
            estado_->linhas.push_back(l);
            estado_->notificacoes.push_back(*n);
        }
        // The rows above are recorded even when resposta is false; an empty list answers false
        // even when it is true.
        return estado_->resposta && !notificacoes.empty();
    }
    QString getTamanhoArquivoFormatado(const QString& caminho) override
    {
        return QString::number(QFileInfo(caminho).size()) + QStringLiteral(" bytes");
    }
    double gravaNotificacao(const integrations::LinhaNotificacao& linha) override
    {
        // Checked first: a failing write adds no row and uses up no id.
        if (!estado_->falha.isEmpty())
            throw Error(estado_->falha);
        estado_->linhas.push_back(linha);
        // Hands out the current id, then advances: 1, 2, 3 from the initial state.
        return estado_->proximoId++;
    }

private:
    std::shared_ptr<FakeNotificacao::Estado> estado_;
};

} // namespace

FakeNotificacao::FakeNotificacao() : estado_(std::make_shared<Estado>())
{
    instalada_ = std::make_unique<integrations::NotificacaoInstalada>(
        [estado = estado_]() -> std::unique_ptr<integrations::INotificacao> { return std::make_unique<ComposicaoFalsa>(estado); });
}

FakeNotificacao::~FakeNotificacao() = default;

} // namespace kavro::test
