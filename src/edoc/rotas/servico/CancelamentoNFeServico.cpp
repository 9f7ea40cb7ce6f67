#include "edoc/rotas/servico/CancelamentoNFeServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConexaoServicoEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <optional>

namespace kavro::edoc {
namespace {

const QString kBaseCancelamentoServico = QStringLiteral("Data_Base");

QString campoCancelamentoServico(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

} // namespace

QString linhaCancelamentoNFeServico(const QString& chave, const QString& justificativa)
{
    return QStringLiteral("ChaveNota=") + chave + QStringLiteral("&Justificativa=") + codificaValorServico(justificativa);
}

QString mensagemRetornoCancelamento(const QString& retorno, const QString& delimitador)
{
    QString resto = retorno;
    if (delimitador.isEmpty())
        return resto;
    for (int passo = 0; passo < 2; ++passo) {
        const int i = int(resto.indexOf(delimitador));
        if (i >= 0)
            resto = resto.mid(i + delimitador.size());
    }
    return resto;
}

CancelamentoNFeServico::CancelamentoNFeServico(ContextoCancelamentoNFeServico contexto) : c_(std::move(contexto)) {}

void CancelamentoNFeServico::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

const ConexaoServicoEdoc& CancelamentoNFeServico::servico() const
{
    if (!c_.servico || !c_.servico->configurada())
        throw Error(QStringLiteral("Os parâmetros do eDoc não foram configurados."));
    return *c_.servico;
}

core::TRetornoManager CancelamentoNFeServico::validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave_acesso)
{
    mensagemCancelamento = mensagemRetornoCancelamento(retorno, servico().delimitador);
    if (!c_.consultarNFe)
        throw Error(QStringLiteral("A consulta da NF-e não está disponível."));
    return c_.consultarNFe(chave_acesso, id_nota);
}

void CancelamentoNFeServico::cancelarNFe(double id_nota_fiscal, const QString& chave_acesso, db::Query* selecao)
{
    chaveAcesso_ = chave_acesso;
    mensagemCancelamento.clear();
    FluxoNFe(*this, passosFluxoNFeDe(c_)).cancelar(id_nota_fiscal, selecao);
    mensagemCancelamento.clear();
}

RespostaCancelamentoNFe CancelamentoNFeServico::pedirCancelamentoNFe(double id_nota_fiscal, db::Query& nota, DadosCancelamentoNFe& dados,
                                                                     const LinhaCancelamentoNFe& linha)
{
    cancelarNFeBanco(int(id_nota_fiscal), nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asDateTime(), dados, linha);
    core::TRetornoManager resultado;
    if (c_.abaNFSe) {
        const QStringList campos{QStringLiteral("NomeCidade=") + codificaValorServico(c_.cidade),
                                 QStringLiteral("SerieRPS=") + codificaValorServico(campoCancelamentoServico(nota, "SERIE")),
                                 QStringLiteral("NumRPS=") + codificaValorServico(campoCancelamentoServico(nota, "NUMERO_DOCUMENTO")),
                                 QStringLiteral("IDIntegracao=") + codificaValorServico(campoCancelamentoServico(nota, "ID_NOTA_FISCAL")),
                                 QStringLiteral("CNPJ=") + codificaValorServico(c_.cnpj),
                                 QStringLiteral("Grupo=") + codificaValorServico(c_.grupo)};
        log(QStringLiteral("Carregando dados Cancelamento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        const QString retorno = servico().post(QStringLiteral("/ManagerAPIWeb/nfse/cancela"), campos);
        validaException(retorno, servico().delimitador);
        resultado = validaRetornoCancelamento(retorno, id_nota_fiscal, chaveAcesso_);
        resultado.situacao = QStringLiteral("C");
        resultado.protocoloCancelamento.clear();
        resultado.dataCancelamento = core::dataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
        mensagemCancelamento = QStringLiteral("Cancelamento de NFSe feito com sucesso!");
    } else {
        const QStringList campos{linhaCancelamentoNFeServico(campoCancelamentoServico(nota, "CHAVE_ACESSO"), dados.justificativa),
                                 QStringLiteral("CNPJ=") + codificaValorServico(c_.cnpj),
                                 QStringLiteral("Grupo=") + codificaValorServico(c_.grupo)};
        log(QStringLiteral("Carregando dados Cancelamento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        const QString retorno = servico().post(QStringLiteral("/ManagerAPIWeb/nfe/cancela"), campos);
        validaException(retorno, servico().delimitador);
        resultado = validaRetornoCancelamento(retorno, id_nota_fiscal, chaveAcesso_);
    }
    return {resultado, mensagemCancelamento};
}

void CancelamentoNFeServico::gravarCancelamentoNFe(double id_nota_fiscal, db::Query& nota, const RespostaCancelamentoNFe& resposta,
                                                   DadosCancelamentoNFe&, const LinhaCancelamentoNFe&)
{
    if (c_.abaNFSe)
        return;
    // state C, protocol, date and XML in the unit of the package's work
    const QString chave = campoCancelamentoServico(nota, "CHAVE_ACESSO");
    const QString xml = c_.buscarXmlCancelamentoNFe ? c_.buscarXmlCancelamentoNFe(chave) : QString();
    gravarNFeCancelada(id_nota_fiscal, resposta.consulta.protocoloCancelamento, resposta.consulta.dataCancelamento, xml);
}

} // namespace kavro::edoc
