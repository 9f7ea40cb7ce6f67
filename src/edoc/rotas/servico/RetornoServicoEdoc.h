#pragma once
// What the service manager reads of the fiscal-document service's replies: a consult line by the
// positions of the NF-e, CT-e and MDF-e field lists into a result with its state letter (the state
// rules are the NFS-e reader's, letraSituacaoServico), the result builder with the contingency
// overrides of the native road, the recipient XML cut at its proc tag, the NF-e consult by key, the
// mode in force of a configuration reply and the certificate's expiry.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace kavro::edoc {

// The tab the manager shows, which decides a line's last fields (MDF-e: closing date and protocol),
// the recipient XML's closing tag (CT-e context: "</cteProc>") and the state's description (NFS-e:
// the state itself).
struct AbaRetornoServico {
    bool mdfe = false;
    bool cte = false;
    bool nfse = false;
};

// The recipient XML of a line's rest after its twelfth field: empty stays empty; else, trimmed, its
// first nine characters dropped and the text cut after the first closing tag (kept). A field without
// the tag gives no XML: the roads then fetch the document by its key.
QString recortaXmlDestinatario(const QString& resto, const QString& tagFim);

// normalizarRetorno: one consult line (fields by the delimiter, in the order of the field lists:
// nprotenvio, chave, cstat, motivo, situacao, envemail, email, dtCancelamento, dtAutorizacao, número,
// serie, nprotcanc, then the MDF-e's closing or the recipient XML) as the result of document `id`: the
// key's digit, emission form and model, the EPEC flag (model 55 with " EPEC " in the line or form 4),
// the state letter and its description. A failure raises kFalhaLeituraEdoc + CR + its message.
core::TRetornoManager normalizarRetornoServico(const QString& linha, const QString& delimitador, double id, const AbaRetornoServico& aba);

// The consult of a document by key as the visible kind asks it (consultarPorChave).
using ConsultaPorChaveServico = std::function<core::TRetornoManager(const QString& chave, double id)>;

// montarRetornoNFe: a send's, batch consult's or resolve's result. The registration in contingency is
// judged on the whole reply line for the emission form's description `forma`; the result is the line
// read (or, with `reconsultar`, the document consulted again by key) with the overrides of
// ajustaRetornoContingenciaEdoc. A failure raises kFalhaRetornoNFeEdoc + CR + its message.
core::TRetornoManager montarRetornoServico(double id, const QString& chave, bool reconsultar, const QString& forma, const QString& linha,
                                           const QString& delimitador, const AbaRetornoServico& aba,
                                           const ConsultaPorChaveServico& consultaPorChave);

// consultarNFe: the consult of one NF-e by key (the key URL-encoded), checked for an exception reply and
// its first line read for `id`.
QString caminhoConsultaNFePorChave(const QString& chave);
core::TRetornoManager consultarNFeServico(const ConexaoServicoEdoc& servico, const QString& chave, double id, const AbaRetornoServico& aba);

// The mode box's entry for the service's ModoOperacao (upper-cased): NORMAL 0, FSDA or FS 1, SVCAN or
// SVCRS 2, EPEC 3; any other value leaves the box as it is.
std::optional<int> indiceModoOperacaoServico(const QString& modoOperacao);

// The certificate's expiry asked of the service for a kind ("nfe", "cte", "mdfe"; "nfse" names the
// company's town first), each value URL-encoded.
QString caminhoVencimentoCertificado(const QString& tipo, const QString& grupo, const QString& cnpj, const QString& cidade);
// The expiry date of the service's text ("dd/mm/yyyy hh24:mi:ss", or the date alone); a text that is
// no date raises.
QDate dataVencimentoCertificado(const QString& resposta);

} // namespace kavro::edoc
