#pragma once
// The coded fields of the invoice header besides the counterpart and the model: what each search
// lists, what each exit reads and what it refuses; the carrier a transport document proposes; the
// commission closings; the locks of the two dates and the automatic-reimbursement switch.
#include <QString>
#include <QVariant>
#include <optional>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// ---- company ----
QString sqlPesquisaEmpresa();
struct EmpresaNota {
    bool permitida = false;     // exists and the session user may use it
    QVariant razaoSocial, uf, codigoPais;
};
EmpresaNota leEmpresaNota(const QVariant& codigoEmpresa);

// ---- currency, requester, cities ----
QString sqlPesquisaIndice();
QString sqlPesquisaSolicitante();   // word search over the name (:wordsearch)
struct SolicitanteNota {
    QVariant nome;
    QVariant idEntidade;
};
SolicitanteNota leSolicitante(const QVariant& codigoFuncionario);
QString sqlPesquisaCidade();

// ---- carrier and transport modality ----
QString sqlPesquisaTransportadora();     // word search (:wordsearch)
struct TransportadoraNota {
    bool encontrada = false;
    QVariant razaoSocial, placa, ufPlaca, idEntidade;
};
TransportadoraNota leTransportadora(const QVariant& sequencial);

QString sqlPesquisaModalidadeTransporte();   // word search (:wordsearch)
struct ModalidadeTransporteNota {
    bool encontrada = false;
    QVariant id, descricao, utilizaPlaca;
};
ModalidadeTransporteNota leModalidadeTransporte(const QVariant& codigo);
// The code of the modality with the id (Null when none).
QVariant codigoModalidadeTransporte(const QVariant& id);

// The carrier proposed for a CT-e: the carrier of the counterpart's own entity.
struct PropostaTransportadora {
    enum class Acao { Nada, Limpa, Pergunta, Substitui };
    Acao acao = Acao::Nada;
    QVariant transportadora;    // the carrier found (Pergunta, Substitui); Null for Limpa
    bool executaSaida = false;  // the carrier exit runs afterwards
};
struct EntradaPropostaTransportadora {
    QString modelo;
    bool abaTransporteVisivel = false;
    bool contraparteMudou = false;   // supplier or client differ from the last ones seen
    bool cliente = false;            // the counterpart is a client (CODIGO_CLIENTE not blank)
    QVariant codigoContraparte;
    bool notaNova = false;           // insert state
    QVariant transportadoraAtual;
};
PropostaTransportadora propoeTransportadora(const EntradaPropostaTransportadora& e);

// ---- commission closings ----
// The closings of the supplier's sales representative that no other invoice uses (:codigo_fornecedor,
// :sequencial_nota_entrada).
QString sqlPesquisaFechamentoComissao();
struct FechamentoLido {
    bool encontrado = false;
    QVariant codigoFornecedor;    // the supplier of the representative or of the entity
};
FechamentoLido leFechamentoComissao(const QVariant& id, const QVariant& sequencialNotaEntrada);
// The entity closings of the kind ("CG" commission, "FG" freight) of the supplier.
QString sqlPesquisaFechamentoEntidade();
FechamentoLido leFechamentoEntidade(const QVariant& id, const QString& tipo, const QVariant& sequencialNotaEntrada);
// Binds the parameters of either search: the day the closing process starts, the supplier, the
// invoice and, for the entity closings, the kind.
void ligaPesquisaFechamento(db::Query& q, bool entidade, const QString& tipo, const QVariant& codigoFornecedor,
                            const QVariant& sequencialNotaEntrada);
// The warning when no entity closing of the kind is found.
QString avisoFechamentoEntidadeNaoLocalizado(bool frete);

// ---- dates and reimbursement ----
// The date edit is locked: the category asks for occurrence reports, the invoice has some and the
// plant prints it. nullopt: the category does not ask, nothing changes.
std::optional<bool> dataBloqueadaPorBoletim(int solicitarBoletim, bool temBoletins, const QVariant& imprimeNota);
QString avisoDataComBoletim(bool dataEntrada);
// The company's automatic-reimbursement switch ("N" without a row).
QString ressarcimentoAutomaticoEmpresa(const QVariant& codigoEmpresa);

} // namespace kavro::inbound
