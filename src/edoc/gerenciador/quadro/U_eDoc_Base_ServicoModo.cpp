// TF_eDoc_Base: the requests to the fiscal-document service beside the roads: the NFC-e and NF-e modes,
// the NF-e status, the numbering configuration, the terminals' emission type with its log, and the
// server's date.
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/motor/TipoEmissaoPdv.h"
#include "edoc/rotas/conexao/ServicoModoEmissao.h"
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

namespace kavro::edoc {

namespace {

// Gives the form thin entry points to the fiscal-document service and to the terminals' emission
// data. Mode, status and numbering requests pass the shared servico to free functions, while the
// emission type, its log and the server date need a database connection. That connection is chosen
// here: the point-of-sale one when the type is tcDBE and it is valid, and "Data_Base" in every
// other case.
db::Database conexaoDoCupom(const db::Database& pontoVenda, TTipoConexao tipo)
{
    return tipo == TTipoConexao::tcDBE && pontoVenda.isValid() ? pontoVenda : db::Database::named(QStringLiteral("Data_Base"));
}

} // namespace

QString TF_eDoc_Base::ConsultaFormaEmissaoNFCE() { return consultaFormaEmissaoServico(servico, QStringLiteral("nfce")); }

QString TF_eDoc_Base::ConsultaFormaEmissaoNFE() { return consultaFormaEmissaoServico(servico, QStringLiteral("nfe")); }

void TF_eDoc_Base::SetarModoManagerNFCe(const QString& modo) { setarModoManagerNFCe(servico, modo); }

// The qualifier is required: the member has the same name as the free function and would otherwise
// hide it and be called with the wrong arguments.
bool TF_eDoc_Base::verificarManagerAtivoNFCe() { return edoc::verificarManagerAtivoNFCe(servico); }

void TF_eDoc_Base::AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                              const QString& Motivo_Contingencia, const QDateTime& Data_Contingencia)
{
    atualizarTipoEmissaoPDVs(conexaoDoCupom(conexaoPontoVenda, TipoConexao), TipoEmissao, Codigo_Empresa, Motivo_Contingencia,
                             Data_Contingencia);
}

void TF_eDoc_Base::InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                                           const QString& Motivo, const QString& Usuario, const QString& ContingenciaForma,
                                           TTipoConexao TipoConexao)
{
    // The record is filled by position. The first four values are all doubles and the last three
    // all strings, so two swapped neighbours of the same type would compile and be logged in the
    // wrong columns.
    inserirLogTipoEmissao(conexaoDoCupom(conexaoPontoVenda, TipoConexao),
                          {SequencialPDV, TipoEmissao, IdUsuario, CodigoEmpresa, Motivo, Usuario, ContingenciaForma});
}

void TF_eDoc_Base::AlterarModoNFeParametros(const QString& modo) { alterarModoNFeParametros(servico, modo); }

QString TF_eDoc_Base::ConsultarStatusNFeParametros()
{
    // The reply also goes through verificaCertificadoVencido(), so asking for the status can show
    // or hide the failure panel and switch the buttons.
    return consultarStatusNFeParametros(servico, [this](const QString& retorno) { return verificaCertificadoVencido(retorno); });
}

// Only interprets a reply already received; no request is sent.
TStatusNFCe TF_eDoc_Base::ValidarStatusNFeParametros(const QString& retorno) { return lerStatusNFeParametros(retorno); }

QString TF_eDoc_Base::consultarNumeracaoAutomatica(const QString& tipo) { return edoc::consultarNumeracaoAutomatica(servico, tipo); }

// Passing tcDBE prefers the point-of-sale connection, and the date comes from "Data_Base" when
// that one is not valid.
QDateTime TF_eDoc_Base::fDataServidor() { return edoc::fDataServidor(conexaoDoCupom(conexaoPontoVenda, TTipoConexao::tcDBE)); }

QDateTime TF_eDoc_Base::ServerDate() { return edoc::ServerDate(conexaoDoCupom(conexaoPontoVenda, TTipoConexao::tcDBE)); }

} // namespace kavro::edoc
