/*
 * Describes the messages of a SOAP trip service as constant tables and posts its two operations.
 * The tables nest through their Lista entries: a trip holds deliveries, a delivery holds invoices
 * and an invoice holds items, while the receipt stands apart. The constructor settles address,
 * namespace, action pattern and time-outs once; after that an operation only turns its arguments
 * into named parts, and retorno posts them and reads the reply into a receipt. Callers start at
 * obterServicoViagem, which refuses a blank address.
 */
#include "integrations/WSIntegracaoRavex.h"

#include "platform/core/Settings.h"
#include "platform/xml/Xml.h"

#include <QUrl>
#include <array>

namespace kavro::integrations {

namespace {

using TipoRavex = TipoElementoSoap;

// The innermost level: no entry is a Lista, so the nesting ends here. The array size is deduced
// from the entries.
constexpr std::array kElementosItem{
    ElementoSoap{"Sequencia", TipoRavex::Byte},          ElementoSoap{"Codigo", TipoRavex::Texto},
    ElementoSoap{"Descricao", TipoRavex::Texto},         ElementoSoap{"Unidade", TipoRavex::Texto},
    ElementoSoap{"Quantidade", TipoRavex::Decimal},      ElementoSoap{"ValorUnitario", TipoRavex::Decimal},
    ElementoSoap{"PesoUnitario", TipoRavex::Decimal},    ElementoSoap{"PesoTotalBruto", TipoRavex::Decimal},
    ElementoSoap{"PesoTotalLiquido", TipoRavex::Decimal}, ElementoSoap{"PesoLiquidoUnitario", TipoRavex::Decimal},
    ElementoSoap{"CubagemUnitaria", TipoRavex::Decimal}, ElementoSoap{"Lote", TipoRavex::Texto},
    ElementoSoap{"ValidoAte", TipoRavex::DataHora},      ElementoSoap{"FabricadoEm", TipoRavex::DataHora},
    ElementoSoap{"DiasValidade", TipoRavex::Inteiro},
};

// Itens takes the address of kTipoItem, which is defined only further down. That compiles because
// the header declares it extern and the address of a static object is a constant expression. Serie
// is an integer, so a series with letters has no place here.
constexpr std::array kElementosNotaFiscal{
    ElementoSoap{"Sequencia", TipoRavex::Curto},         ElementoSoap{"Numero", TipoRavex::Texto},
    ElementoSoap{"Serie", TipoRavex::Inteiro},           ElementoSoap{"TipoOperacao", TipoRavex::Texto},
    ElementoSoap{"Referencia", TipoRavex::Texto},        ElementoSoap{"EstimativaInicio", TipoRavex::DataHora},
    ElementoSoap{"EstimativaFim", TipoRavex::DataHora},  ElementoSoap{"Peso", TipoRavex::Decimal},
    ElementoSoap{"PesoLiquido", TipoRavex::Decimal},     ElementoSoap{"Cubagem", TipoRavex::Decimal},
    ElementoSoap{"Valor", TipoRavex::Decimal},           ElementoSoap{"Observacoes", TipoRavex::Texto},
    ElementoSoap{"CodigoVendedor", TipoRavex::Texto},    ElementoSoap{"CodigoPromotor", TipoRavex::Texto},
    ElementoSoap{"CodigoSupervisor", TipoRavex::Texto},  ElementoSoap{"CodigoGerente", TipoRavex::Texto},
    ElementoSoap{"IdVendedor", TipoRavex::Texto},        ElementoSoap{"NomeVendedor", TipoRavex::Texto},
    ElementoSoap{"FoneVendedor", TipoRavex::Texto},      ElementoSoap{"EmailVendedor", TipoRavex::Texto},
    ElementoSoap{"NomeSupervisor", TipoRavex::Texto},    ElementoSoap{"FoneSupervisor", TipoRavex::Texto},
    ElementoSoap{"EmailSupervisor", TipoRavex::Texto},   ElementoSoap{"IdPromotor", TipoRavex::Texto},
    ElementoSoap{"NomePromotor", TipoRavex::Texto},      ElementoSoap{"FonePromotor", TipoRavex::Texto},
    ElementoSoap{"EmailPromotor", TipoRavex::Texto},     ElementoSoap{"IdGerente", TipoRavex::Texto},
    ElementoSoap{"NomeGerente", TipoRavex::Texto},       ElementoSoap{"FoneGerente", TipoRavex::Texto},
    ElementoSoap{"EmailGerente", TipoRavex::Texto},      ElementoSoap{"Itens", TipoRavex::Lista, &kTipoItem},
    ElementoSoap{"DivisaoEmpresarial", TipoRavex::Inteiro}, ElementoSoap{"NumeroOrdem", TipoRavex::Texto},
    ElementoSoap{"QtdCaixas", TipoRavex::Inteiro},       ElementoSoap{"OrdemEspecial", TipoRavex::Flag},
    ElementoSoap{"NumeroPedido", TipoRavex::Inteiro},
};

// The receiving hours (IniRecebManha to FimRecebTarde) are declared as text, unlike the two
// estimates, which are DataHora.
constexpr std::array kElementosEntrega{
    ElementoSoap{"Sequencia", TipoRavex::Curto},         ElementoSoap{"Codigo", TipoRavex::Texto},
    ElementoSoap{"Referencia", TipoRavex::Texto},        ElementoSoap{"Latitude", TipoRavex::Decimal},
    ElementoSoap{"Longitude", TipoRavex::Decimal},       ElementoSoap{"EstimativaInicio", TipoRavex::DataHora},
    ElementoSoap{"EstimativaFim", TipoRavex::DataHora},  ElementoSoap{"Peso", TipoRavex::Decimal},
    ElementoSoap{"Cubagem", TipoRavex::Decimal},         ElementoSoap{"Valor", TipoRavex::Decimal},
    ElementoSoap{"Endereco", TipoRavex::Texto},          ElementoSoap{"Bairro", TipoRavex::Texto},
    ElementoSoap{"Cidade", TipoRavex::Texto},            ElementoSoap{"TipoCliente", TipoRavex::Texto},
    ElementoSoap{"NotasFiscais", TipoRavex::Lista, &kTipoNotaFiscal}, ElementoSoap{"QtdCaixas", TipoRavex::Inteiro},
    ElementoSoap{"TempoEntrega", TipoRavex::Inteiro},    ElementoSoap{"IniRecebManha", TipoRavex::Texto},
    ElementoSoap{"FimRecebManha", TipoRavex::Texto},     ElementoSoap{"IniRecebTarde", TipoRavex::Texto},
    ElementoSoap{"FimRecebTarde", TipoRavex::Texto},
};

// The outermost record, whose deliveries hang from Entregas. The two temperatures are integers, so
// a limit such as 2.5 can't be given exactly.
constexpr std::array kElementosViagem{
    ElementoSoap{"Identificador", TipoRavex::Texto},     ElementoSoap{"EstimativaInicio", TipoRavex::DataHora},
    ElementoSoap{"EstimativaFim", TipoRavex::DataHora},  ElementoSoap{"IdCliente", TipoRavex::Inteiro},
    ElementoSoap{"IdEmbarcador", TipoRavex::Inteiro},    ElementoSoap{"IdUnidade", TipoRavex::Inteiro},
    ElementoSoap{"CNPJUnidade", TipoRavex::Texto},       ElementoSoap{"IdCooperativa", TipoRavex::Inteiro},
    ElementoSoap{"IdTransportadora", TipoRavex::Inteiro}, ElementoSoap{"CodigoOrigem", TipoRavex::Texto},
    ElementoSoap{"Origem", TipoRavex::Texto},            ElementoSoap{"CodigoDestino", TipoRavex::Texto},
    ElementoSoap{"Destino", TipoRavex::Texto},           ElementoSoap{"TemperaturaMinima", TipoRavex::Inteiro},
    ElementoSoap{"TemperaturaMaxima", TipoRavex::Inteiro}, ElementoSoap{"Produto", TipoRavex::Texto},
    ElementoSoap{"Observacoes", TipoRavex::Texto},       ElementoSoap{"Motorista", TipoRavex::Texto},
    ElementoSoap{"Placa", TipoRavex::Texto},             ElementoSoap{"FoneMotorista", TipoRavex::Texto},
    ElementoSoap{"Tipo", TipoRavex::Texto},              ElementoSoap{"Peso", TipoRavex::Decimal},
    ElementoSoap{"Valor", TipoRavex::Decimal},           ElementoSoap{"Cubagem", TipoRavex::Decimal},
    ElementoSoap{"ViagemPrioritaria", TipoRavex::Inteiro}, ElementoSoap{"Entregas", TipoRavex::Lista, &kTipoEntrega},
    ElementoSoap{"NumeroOrdemCarregamento", TipoRavex::Texto}, ElementoSoap{"QtdCaixas", TipoRavex::Inteiro},
    ElementoSoap{"PossuiOrdemEspecial", TipoRavex::Flag}, ElementoSoap{"InicioCarregamento", TipoRavex::DataHora},
    ElementoSoap{"FimCarregamento", TipoRavex::DataHora}, ElementoSoap{"InicioPreFrio", TipoRavex::DataHora},
};

constexpr std::array kElementosRetorno{
    ElementoSoap{"Id", TipoRavex::Inteiro},
    ElementoSoap{"Mensagem", TipoRavex::Texto},
    ElementoSoap{"Identificador", TipoRavex::Texto},
};

} // namespace

// These sit outside the unnamed namespace to match the header's extern declarations, without which
// other sources could not link to them. constinit makes the compiler reject an initialiser that
// needs run time, so static objects elsewhere can use them during start-up in any order.
constinit const TipoRegistroSoap kTipoItem{"Item", kElementosItem};
constinit const TipoRegistroSoap kTipoNotaFiscal{"NotaFiscal", kElementosNotaFiscal};
constinit const TipoRegistroSoap kTipoEntrega{"Entrega", kElementosEntrega};
constinit const TipoRegistroSoap kTipoViagem{"Viagem", kElementosViagem};
constinit const TipoRegistroSoap kTipoRetorno{"Retorno", kElementosRetorno};

// A filled setting wins and the address is then ignored, so the client can post to one host and
// still use the namespace of another.
QString espacoNomesSiviraFull(const QString& endereco)
{
    QString host = setting(QStringLiteral("ravex_soap/host")).toString().trimmed();
    if (host.isEmpty()) {
        // Only scheme and host are kept: an address on port 8080 gives the same namespace as one
        // without a port, and its path or query is dropped too.
        const QUrl u(endereco.trimmed());
        host = u.scheme() + QStringLiteral("://") + u.host();
    }
    // The service path starts with its own slash, so a host ending in two slashes loses both.
    // Namespaces are compared character by character, and a doubled slash would make a different
    // one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QLatin1String(kCaminhoSiviraFull);
}

SiviraFullWebServiceSoap::SiviraFullWebServiceSoap(const QString& endereco)
{
    servico_.endereco = endereco;
    // Has to come before the action pattern, which reads this member.
    servico_.espacoNomes = espacoNomesSiviraFull(endereco);
    // The placeholder is stored unreplaced because one service record serves both operations; the
    // operation's name travels with each call.
    servico_.padraoAcao = servico_.espacoNomes + QStringLiteral("/%operationName%");
    servico_.presenca = PresencaSoap::TextosEListasQuandoAtribuidos;
    tempoSoapConfigurado(servico_, QStringLiteral("ravex_soap"));
}

// A refusal by the service is no exception here: it comes back as an ordinary record, so the
// caller has to look at Id before taking the operation as done.
RegistroSoap SiviraFullWebServiceSoap::retorno(const QString& operacao, const std::vector<ParteSoap>& partes)
{
    // The document owns the parsed tree and r is only a handle into it, so it must live until the
    // record has been read.
    pugi::xml_document resposta;
    const pugi::xml_node r = chamaSoapDocumento(servico_, operacao, partes, resposta);
    RegistroSoap ret(kTipoRetorno);
    // The result is the reply's first element, whatever the service description names it.
    leRegistroSoap(xml::firstElement(r), ret);
    return ret;
}

RegistroSoap SiviraFullWebServiceSoap::ImportarViagem(const QString& Login, const QString& Senha, const RegistroSoap& Viagem)
{
    // The literals are the part names of the message, independent of the C++ parameters: renaming
    // a parameter changes nothing, changing a literal changes what is sent.
    return retorno(QStringLiteral("ImportarViagem"),
                   {ParteSoap::deTexto(QStringLiteral("Login"), Login), ParteSoap::deTexto(QStringLiteral("Senha"), Senha),
                    ParteSoap::deRegistro(QStringLiteral("Viagem"), Viagem)});
}

RegistroSoap SiviraFullWebServiceSoap::CancelarViagem(const QString& Login, const QString& Senha, int IdViagem, const QString& Identificador,
                                                      const QString& Cnpj, const QString& Anomalia)
{
    return retorno(QStringLiteral("CancelarViagem"),
                   {ParteSoap::deTexto(QStringLiteral("Login"), Login), ParteSoap::deTexto(QStringLiteral("Senha"), Senha),
                    ParteSoap::deInteiro(QStringLiteral("IdViagem"), IdViagem),
                    ParteSoap::deTexto(QStringLiteral("Identificador"), Identificador),
                    ParteSoap::deTexto(QStringLiteral("Cnpj"), Cnpj), ParteSoap::deTexto(QStringLiteral("Anomalia"), Anomalia)});
}

std::unique_ptr<SiviraFullWebServiceSoap> obterServicoViagem(const QString& Endereco)
{
    if (Endereco.trimmed().isEmpty())
        throw Error(QStringLiteral("O endereço do serviço de viagens não foi informado."));
    // The constructor stores its argument untrimmed, so the blanks have to go here; otherwise they
    // would stay in the address posted to.
    return std::make_unique<SiviraFullWebServiceSoap>(Endereco.trimmed());
}

} // namespace kavro::integrations
