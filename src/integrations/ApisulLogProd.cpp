/*
 * Describes the SMP service as constant tables and calls three of its operations through them. The
 * element tables feed the kTipo records, which the SOAP layer uses to read replies and which
 * callers use to build requests. ObterClienteSMP checks the settings, settles the address, if
 * asked from the service description, and returns a ClienteSMP. Each of its operations goes
 * through chama, which sends the token and one record and turns the reply's result element into a
 * record. The tables of types and operations are descriptive: the client does not consult them.
 */
#include "integrations/ApisulLogProd.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/xml/Xml.h"

namespace kavro::integrations {

namespace {

using T = TipoElementoSoap;

// In each record's own elements the names stand in ordinal order, capitals before lower case,
// which is how data contracts order their members. So ANTT comes before Altura, and IdTipoPontoSMP
// before Identificador. A new element belongs in its sorted place, not at the end.
constexpr ElementoSoap kElementosRastreadorSmp[] = {
    {"EmitenteCNPJ", T::Texto}, {"EquipamentoMovel", T::Flag}, {"IdFabricante", T::Inteiro},
    {"IdRastreador", T::Inteiro}, {"IdTipoComunicacao", T::Byte}, {"Numero", T::Texto},
};

constexpr ElementoSoap kElementosMotoristaSmp[] = {
    {"Ativo", T::Flag}, {"DataInclusao", T::DataHora}, {"IdMotorista", T::Inteiro}, {"IdPais", T::Inteiro},
    {"IdTipoDocumento", T::Curto}, {"IdTipoMotorista", T::Curto}, {"Nome", T::Texto}, {"NumeroDocumento", T::Texto},
    {"Sobrenome", T::Texto},
};

constexpr ElementoSoap kElementosVeiculoSmp[] = {
    {"ANTT", T::Texto}, {"Altura", T::Inteiro}, {"AnoFabricacao", T::Curto}, {"AnoModelo", T::Curto},
    {"Autonomo", T::Flag}, {"Capacidade", T::Inteiro}, {"Chassi", T::Texto}, {"Emblemado", T::Flag},
    {"EmitenteCNPJ", T::Texto}, {"Frota", T::Texto}, {"IdCor", T::Curto}, {"IdPerfil", T::Curto},
    {"IdTipoClassificacao", T::Curto}, {"IdTipoCombustivel", T::Curto}, {"IdTipoFaturamento", T::Byte},
    {"IdVeiculo", T::Inteiro}, {"Largura", T::Inteiro}, {"Marca", T::Texto}, {"Modelo", T::Texto},
    {"Observacao", T::Texto}, {"Placa", T::Texto}, {"Profundidade", T::Inteiro},
    {"Rastreadores", T::Lista, &kTipoRastreadorModeloIntegracao}, {"Renavam", T::Texto}, {"TipoVeiculo", T::Texto},
    {"VelocidadeMedia", T::Curto},
};

constexpr ElementoSoap kElementosCoordenadaSmp[] = {
    {"Latitude", T::Decimal}, {"Longitude", T::Decimal},
};

// ListDocumentoSMP is a list of this same record, so documents can nest to any depth. That works
// because the table stores only the address of the record type, which the header declares and
// which is defined further down.
constexpr ElementoSoap kElementosDocumentoPontoSmp[] = {
    {"Documento", T::Texto}, {"IdTipoDocumentoSMP", T::Byte},
    {"ListDocumentoSMP", T::Lista, &kTipoSMPPontoDocumentoSMPModeloIntegracao}, {"Valor", T::Decimal},
};

constexpr ElementoSoap kElementosCargaPontoSmp[] = {
    {"CNPJRemetente", T::Texto}, {"IdEmitente", T::Inteiro}, {"IdProjeto", T::Inteiro}, {"IdSMPPonto", T::Longo},
    {"IdTipoCarga", T::Inteiro}, {"Projeto", T::Texto}, {"TipoCarga", T::Texto}, {"ValorCarga", T::Decimal},
};

// Each list names the record type of its entries as third value. Cargas, Coordenadas and
// Documentos hang below a point, and the points themselves hang below the SMP record, so one
// request can carry the whole tree.
constexpr ElementoSoap kElementosPontoSmp[] = {
    {"Apelido", T::Texto}, {"ApelidoRota", T::Texto}, {"CEP", T::Texto}, {"CNPJ", T::Texto},
    {"Cargas", T::Lista, &kTipoSMPPontoCargaModeloIntegracao}, {"Cidade", T::Texto}, {"CodigoIBGECidade", T::Inteiro},
    {"Coordenadas", T::Lista, &kTipoCoordenada}, {"Documentos", T::Lista, &kTipoSMPPontoDocumentoSMPModeloIntegracao},
    {"Endereco", T::Texto}, {"Estado", T::Texto}, {"IdPontoGeografico", T::Inteiro}, {"IdSMPPonto", T::Longo},
    {"IdTipoPontoSMP", T::Byte}, {"Identificador", T::Texto}, {"JanelaFinal", T::DataHora},
    {"JanelaInicial", T::DataHora}, {"NomeRota", T::Texto}, {"Pais", T::Texto}, {"PrevisaoChegada", T::DataHora},
    {"Raio", T::Inteiro}, {"Telefone", T::Texto}, {"TempoPermanencia", T::Inteiro},
};

// Rastreadores appears here and again inside each vehicle, and both use the same record type, so a
// change to the tracker table affects both places.
constexpr ElementoSoap kElementosSmp[] = {
    {"AnoSMP", T::Curto}, {"CNPJEmbarcador", T::Texto}, {"CNPJTransportadora", T::Texto},
    {"DataInicioViagem", T::DataHora}, {"DocumentoControle", T::Texto}, {"IdEmitenteEmbarcador", T::Inteiro},
    {"IdEmitenteTransportadora", T::Inteiro}, {"IdRota", T::Inteiro}, {"IdSMP", T::Longo},
    {"IdTipoOperacao", T::Curto}, {"Manifesto", T::Texto},
    {"Motoristas", T::Lista, &kTipoMotoristaModeloIntegracao}, {"NomeRota", T::Texto},
    {"NomeSolicitante", T::Texto}, {"NumeroSMP", T::Inteiro}, {"Observacao", T::Texto},
    {"Pontos", T::Lista, &kTipoSMPPontoModeloIntegracao}, {"Rastreadores", T::Lista, &kTipoRastreadorModeloIntegracao},
    {"Status", T::Texto}, {"Veiculos", T::Lista, &kTipoVeiculoModeloIntegracao},
};

// AnoSMP, IdSMP and NumeroSMP have the same types here as in the insert reply, so the values from
// that reply can be copied over unchanged.
constexpr ElementoSoap kElementosBuscaSmp[] = {
    {"AnoSMP", T::Curto}, {"IdSMP", T::Longo}, {"NumeroSMP", T::Inteiro},
};

// Cancelling goes by year and number. IdSMP, which the lookup also accepts, has no element here.
constexpr ElementoSoap kElementosCancelaSmp[] = {
    {"AnoSMP", T::Curto}, {"NumeroSMP", T::Inteiro},
};

constexpr ElementoSoap kElementosRetornoMensagemSmp[] = {
    {"Codigo", T::Inteiro}, {"Mensagem", T::Texto},
};

// A reply record writes its base record's elements first.
#define KAVRO_RETORNO_MODELO_SMP {"MensagensErro", T::Lista, &kTipoRetornoMensagem}, {"TransacaoOk", T::Flag}
// Extends the first macro, so it expands to four elements: MensagensErro, TransacaoOk,
// MensagensAviso and MensagensSucesso. The sorted order starts again at each level of inheritance,
// which is why MensagensAviso follows TransacaoOk.
#define KAVRO_RETORNO_MENSAGEM_MODELO_SMP \
    KAVRO_RETORNO_MODELO_SMP, {"MensagensAviso", T::Lista, &kTipoRetornoMensagem}, \
        {"MensagensSucesso", T::Lista, &kTipoRetornoMensagem}

constexpr ElementoSoap kElementosRetornoModeloSmp[] = {KAVRO_RETORNO_MODELO_SMP};
constexpr ElementoSoap kElementosRetornoMensagemModeloSmp[] = {KAVRO_RETORNO_MENSAGEM_MODELO_SMP};
// Three levels in a row: two elements of the base, two of the message record, then the three of
// its own, seven in all. AnoSMP therefore comes last in spite of its name.
constexpr ElementoSoap kElementosRetornoInsereSmp[] = {
    KAVRO_RETORNO_MENSAGEM_MODELO_SMP, {"AnoSMP", T::Curto}, {"IdSMP", T::Longo}, {"NumeroSMP", T::Inteiro},
};
// This reply builds on the plain base record, so it has no warning or success lists. Its SMP
// element is a single nested record and not a list.
constexpr ElementoSoap kElementosRetornoBuscaSmp[] = {
    KAVRO_RETORNO_MODELO_SMP, {"SMP", T::Registro, &kTipoSMPModeloIntegracao},
};
constexpr ElementoSoap kElementosRetornoCancelaSmp[] = {
    KAVRO_RETORNO_MODELO_SMP, {"SMPCancelada", T::Flag},
};
#undef KAVRO_RETORNO_MENSAGEM_MODELO_SMP
#undef KAVRO_RETORNO_MODELO_SMP

} // namespace

// A record without elements of its own. The header's extern declarations give this and the
// following constants external linkage, which a const at namespace scope would not have by itself,
// and let the tables above take their addresses before they are defined.
const TipoRegistroSoap kTipoBaseModeloIntegracao{"BaseModeloIntegracao", {}, kContratoModeloSmp};
const TipoRegistroSoap kTipoSMPModeloIntegracao{"SMPModeloIntegracao", kElementosSmp, kContratoModeloSmp};
const TipoRegistroSoap kTipoMotoristaModeloIntegracao{"MotoristaModeloIntegracao", kElementosMotoristaSmp, kContratoModeloSmp};
const TipoRegistroSoap kTipoVeiculoModeloIntegracao{"VeiculoModeloIntegracao", kElementosVeiculoSmp, kContratoModeloSmp};
const TipoRegistroSoap kTipoRastreadorModeloIntegracao{"RastreadorModeloIntegracao", kElementosRastreadorSmp, kContratoModeloSmp};
const TipoRegistroSoap kTipoSMPPontoModeloIntegracao{"SMPPontoModeloIntegracao", kElementosPontoSmp, kContratoModeloSmp};
const TipoRegistroSoap kTipoSMPPontoCargaModeloIntegracao{"SMPPontoCargaModeloIntegracao", kElementosCargaPontoSmp,
                                                          kContratoModeloSmp};
const TipoRegistroSoap kTipoSMPPontoDocumentoSMPModeloIntegracao{"SMPPontoDocumentoSMPModeloIntegracao",
                                                                 kElementosDocumentoPontoSmp, kContratoModeloSmp};
const TipoRegistroSoap kTipoCoordenada{"Coordenada", kElementosCoordenadaSmp, kContratoModeloSmp};
// The third value decides the namespace a record's elements are written in. Lookup and cancel
// requests use the call contract, while the SMP record and the parts below it use the model
// contract.
const TipoRegistroSoap kTipoBuscaSMPModeloIntegracao{"BuscaSMPModeloIntegracao", kElementosBuscaSmp, kContratoChamadaSmp};
const TipoRegistroSoap kTipoCancelaSMPModeloIntegracao{"CancelaSMPModeloIntegracao", kElementosCancelaSmp, kContratoChamadaSmp};
const TipoRegistroSoap kTipoRetornoMensagem{"RetornoMensagem", kElementosRetornoMensagemSmp, kContratoRetornoSmp};
const TipoRegistroSoap kTipoRetornoModelo{"RetornoModelo", kElementosRetornoModeloSmp, kContratoRetornoSmp};
const TipoRegistroSoap kTipoRetornoMensagemModelo{"RetornoMensagemModelo", kElementosRetornoMensagemModeloSmp, kContratoRetornoSmp};
const TipoRegistroSoap kTipoRetornoInsereSMP{"RetornoInsereSMP", kElementosRetornoInsereSmp, kContratoRetornoIntegracaoSmp};
const TipoRegistroSoap kTipoRetornoBuscaSMP{"RetornoBuscaSMP", kElementosRetornoBuscaSmp, kContratoRetornoIntegracaoSmp};
const TipoRegistroSoap kTipoRetornoCancelaSMP{"RetornoCancelaSMP", kElementosRetornoCancelaSmp, kContratoRetornoIntegracaoSmp};

// Every kTipo record above has an entry here, repeated as text, so a new or renamed record must be
// changed in both places. A list shares the contract of its entries and names their element in
// item; for plain records item stays null. The array is static, so the returned span stays valid
// for the whole run.
std::span<const TipoNomeadoSmp> tiposNomeadosSmp()
{
    static constexpr TipoNomeadoSmp tipos[] = {
        {"BaseModeloIntegracao", kContratoModeloSmp},
        {"SMPModeloIntegracao", kContratoModeloSmp},
        {"MotoristaModeloIntegracao", kContratoModeloSmp},
        {"ArrayOfMotoristaModeloIntegracao", kContratoModeloSmp, "MotoristaModeloIntegracao"},
        {"VeiculoModeloIntegracao", kContratoModeloSmp},
        {"ArrayOfVeiculoModeloIntegracao", kContratoModeloSmp, "VeiculoModeloIntegracao"},
        {"RastreadorModeloIntegracao", kContratoModeloSmp},
        {"ArrayOfRastreadorModeloIntegracao", kContratoModeloSmp, "RastreadorModeloIntegracao"},
        {"SMPPontoModeloIntegracao", kContratoModeloSmp},
        {"ArrayOfSMPPontoModeloIntegracao", kContratoModeloSmp, "SMPPontoModeloIntegracao"},
        {"SMPPontoCargaModeloIntegracao", kContratoModeloSmp},
        {"ArrayOfSMPPontoCargaModeloIntegracao", kContratoModeloSmp, "SMPPontoCargaModeloIntegracao"},
        {"SMPPontoDocumentoSMPModeloIntegracao", kContratoModeloSmp},
        {"ArrayOfSMPPontoDocumentoSMPModeloIntegracao", kContratoModeloSmp, "SMPPontoDocumentoSMPModeloIntegracao"},
        {"Coordenada", kContratoModeloSmp},
        {"ArrayOfCoordenada", kContratoModeloSmp, "Coordenada"},
        {"BuscaSMPModeloIntegracao", kContratoChamadaSmp},
        {"CancelaSMPModeloIntegracao", kContratoChamadaSmp},
        {"RetornoModelo", kContratoRetornoSmp},
        {"RetornoMensagemModelo", kContratoRetornoSmp},
        {"RetornoMensagem", kContratoRetornoSmp},
        {"ArrayOfRetornoMensagem", kContratoRetornoSmp, "RetornoMensagem"},
        {"RetornoInsereSMP", kContratoRetornoIntegracaoSmp},
        {"RetornoBuscaSMP", kContratoRetornoIntegracaoSmp},
        {"RetornoCancelaSMP", kContratoRetornoIntegracaoSmp},
    };
    return tipos;
}

// The names are plain text and may refer to types without a record table here, such as
// FinalizaSMPModeloIntegracao. ClienteSMP repeats the operation and parameter names of its three
// calls as literals, so a change here does not reach it.
std::span<const OperacaoSmp> operacoesSmp()
{
    // Unused places in parametros are null, so a reader must stop at the first null: BuscaListaSMP
    // fills one of the three, InserePontoSMP all of them. InserePreSMP is the only operation whose
    // result lies outside the common result contract.
    static constexpr OperacaoSmp operacoes[] = {
        {"InsereSMP", {"token:int", "smp:SMPModeloIntegracao"}, "RetornoInsereSMP", kContratoModeloSmp, kContratoRetornoIntegracaoSmp},
        {"BuscaSMP", {"token:int", "buscaSMPModeloIntegracao:BuscaSMPModeloIntegracao"}, "RetornoBuscaSMP", kContratoChamadaSmp,
         kContratoRetornoIntegracaoSmp},
        {"BuscaListaSMP", {"token:int"}, "RetornoBuscaListaSMP", nullptr, kContratoRetornoIntegracaoSmp},
        {"CancelaSMP", {"token:int", "cancelaSMPModeloIntegracao:CancelaSMPModeloIntegracao"}, "RetornoCancelaSMP",
         kContratoChamadaSmp, kContratoRetornoIntegracaoSmp},
        {"InserePontoSMP", {"token:int", "listPontoSMP:ArrayOfSMPPontoModeloIntegracao", "idSMP:long"}, "RetornoInserePontoSMP",
         kContratoModeloSmp, kContratoRetornoIntegracaoSmp},
        {"FinalizaSMP", {"token:int", "finalizaSMPModeloIntegracao:FinalizaSMPModeloIntegracao"}, "RetornoFinalizaSMP",
         kContratoChamadaSmp, kContratoRetornoIntegracaoSmp},
        {"BuscaTiposCarga", {"token:int", "buscaTiposCargaModeloIntegracao:BuscaTiposCargaModeloIntegracao"},
         "RetornoBuscaTiposCarga", kContratoChamadaSmp, kContratoRetornoIntegracaoSmp},
        {"BuscaTipoCarga", {"token:int", "buscaTipoCargaModeloIntegracao:BuscaTipoCargaModeloIntegracao"}, "RetornoBuscaTipoCarga",
         kContratoChamadaSmp, kContratoRetornoIntegracaoSmp},
        {"BuscaSMPPlanoViagem", {"token:int", "buscaSMPPlanoViagem:BuscaSMPPlanoViagemModeloIntegracao"},
         "RetornoBuscaSMPPlanoViagem", kContratoChamadaSmp, kContratoRetornoIntegracaoSmp},
        {"AtualizaPreSMPCarregamento", {"token:int", "preSMPModeloIntegracao:PreSMPCarregamentoModeloIntegracao"},
         "RetornoAtualizaPreSMPCarregamento", kContratoModeloSmp, kContratoRetornoIntegracaoSmp},
        {"ReprogramaSMP", {"token:int", "reprogramacaoModeloIntegracao:ReprogramaSMPModeloIntegracao"}, "RetornoReprogramaSMP",
         kContratoModeloSmp, kContratoRetornoIntegracaoSmp},
        {"InserePreSMP", {"token:int", "preSMP:PreSMPModeloIntegracao"}, "RetornoInserePreSMP", kContratoPreSmp,
         kContratoRetornoPreSmp},
    };
    return operacoes;
}

namespace {

// A namespace setting ends with "/": the SOAPAction and the contracts' namespaces continue it.
QString uriConfiguradaSmp(const char* chave)
{
    QString uri = setting(QLatin1String(chave)).toString().trimmed();
    if (!uri.isEmpty() && !uri.endsWith(QLatin1Char('/')))
        uri += QLatin1Char('/');
    return uri;
}

// Holds the connection data of one service and sends every call through chama. A component passed
// in is borrowed and must outlive the client; without one the client creates and owns its own.
class ClienteSMP final : public ISMP {
public:
    ClienteSMP(const ConfiguracaoSmp& configuracao, const QString& endereco, ComponenteSoap* componente)
        : proprio_(componente ? nullptr : std::make_unique<ComponenteSoap>()), componente_(componente ? componente : proprio_.get())
    {
        // The address is written over the component's URL and also copied into servico_. Calls use
        // the copy, so changing URL afterwards does not redirect this client.
        componente_->URL = endereco;
        servico_.endereco = endereco;
        servico_.espacoNomes = configuracao.espacoNomes;
        // Relies on the slash added by uriConfiguradaSmp: "urn:a/" gives "urn:a/ISMP/" and then
        // the operation, where "urn:a" would run into ISMP.
        servico_.padraoAcao = configuracao.espacoNomes + QStringLiteral("ISMP/%operationName%");
        servico_.presenca = PresencaSoap::QuandoAtribuidos;
        servico_.forma.raizContratos = configuracao.raizContratos;
        servico_.forma.dataHoraSemZona = true;
        tempoSoapConfigurado(servico_, QStringLiteral("apisul"));
        // The hook is looked up at each request and not copied now, so it can be set or replaced
        // after the client exists. The test is needed because calling an empty std::function
        // throws.
        servico_.antesDeEnviar = [this](const QString& operacao, const QByteArray& pedido) {
            if (componente_->OnBeforeExecute)
                componente_->OnBeforeExecute(operacao, pedido);
        };
    }

    RegistroSoap InsereSMP(int token, const RegistroSoap& smp) override
    {
        return chama("InsereSMP", token, "smp", smp, kTipoRetornoInsereSMP);
    }
    RegistroSoap BuscaSMP(int token, const RegistroSoap& busca) override
    {
        return chama("BuscaSMP", token, "buscaSMPModeloIntegracao", busca, kTipoRetornoBuscaSMP);
    }
    RegistroSoap CancelaSMP(int token, const RegistroSoap& cancela) override
    {
        return chama("CancelaSMP", token, "cancelaSMPModeloIntegracao", cancela, kTipoRetornoCancelaSMP);
    }

private:
    // Sends the token followed by one record and reads the reply into a record of tipoResultado. A
    // refusal by the service comes back as an ordinary return value, so callers have to look at
    // TransacaoOk themselves.
    RegistroSoap chama(const char* operacao, int token, const char* parametro, const RegistroSoap& registro,
                       const TipoRegistroSoap& tipoResultado)
    {
        const QString nome = QLatin1String(operacao);
        const std::vector<ParteSoap> partes{ParteSoap::deInteiro(QStringLiteral("token"), token),
                                            ParteSoap::deRegistro(QLatin1String(parametro), registro)};
        // Owns the parsed reply. The nodes below only point into it, so it has to stay alive until
        // leRegistroSoap has copied the values out.
        pugi::xml_document resposta;
        const pugi::xml_node r = chamaSoapDocumento(servico_, nome, partes, resposta);
        const QByteArray nomeResultado = (nome + QStringLiteral("Result")).toUtf8();
        const pugi::xml_node resultado = xml::child(r, nomeResultado.constData());
        // The wrapper is named after the operation, so InsereSMP must answer with InsereSMPResult.
        // Without this check a reply lacking it would look like a record with nothing filled in.
        if (!resultado)
            throw Error(QStringLiteral("O serviço SMP respondeu sem o elemento %1Result.").arg(nome));
        RegistroSoap retorno(tipoResultado);
        leRegistroSoap(resultado, retorno);
        return retorno;
    }

    // Declared before componente_ on purpose: members are initialised in this order, and
    // componente_ takes its pointer from proprio_ when no component was given.
    std::unique_ptr<ComponenteSoap> proprio_;
    ComponenteSoap* componente_;
    ServicoSoapDocumento servico_;
};

} // namespace

// Checks in a fixed order and names only the first gap, so with several settings missing the next
// one shows up after the first is filled in.
QString ConfiguracaoSmp::falta() const
{
    const auto texto = [](const char* chave) {
        return QStringLiteral("Atenção, serviço SMP não configurado: falta a configuração \"%1\".").arg(QLatin1String(chave));
    };
    if (endereco.isEmpty())
        return texto("apisul/endereco");
    if (espacoNomes.isEmpty())
        return texto("apisul/espaco_nomes");
    if (raizContratos.isEmpty())
        return texto("apisul/raiz_contratos");
    return {};
}

// Reads the settings on each call. A client keeps the values it was created with, so a changed
// setting reaches only clients created later.
ConfiguracaoSmp configuracaoSmp()
{
    ConfiguracaoSmp c;
    c.endereco = setting(QStringLiteral("apisul/endereco")).toString().trimmed();
    c.espacoNomes = uriConfiguradaSmp("apisul/espaco_nomes");
    c.raizContratos = uriConfiguradaSmp("apisul/raiz_contratos");
    return c;
}

std::unique_ptr<ISMP> ObterClienteSMP(bool UseWSDL, const QString& Addr, ComponenteSoap* HTTPRIO)
{
    // All three settings are required even when Addr is given, because this check comes before
    // Addr is looked at.
    const ConfiguracaoSmp configuracao = configuracaoSmp();
    if (const QString falta = configuracao.falta(); !falta.isEmpty())
        throw Error(falta);
    QString endereco = Addr.trimmed();
    // An explicit Addr is used exactly as given apart from trimming. With UseWSDL it must
    // therefore be the address of the description itself, since "?singleWsdl" is added only to the
    // configured endpoint.
    if (endereco.isEmpty())
        endereco = UseWSDL ? configuracao.endereco + QStringLiteral("?singleWsdl") : configuracao.endereco;
    if (UseWSDL) {
        // These fields record where the description was taken from. The component's URL is set
        // later, by the ClienteSMP constructor, to the address found in it. Without UseWSDL the
        // three fields keep what the caller had put there.
        if (HTTPRIO) {
            HTTPRIO->WSDLLocation = endereco;
            HTTPRIO->Service = QStringLiteral("SMP");
            HTTPRIO->Port = QStringLiteral("BasicHttpBinding_ISMP");
        }
        // Serves only to obtain the configured time-outs, so that reading the description has the
        // same limits as the calls that follow.
        ServicoSoapDocumento tempos;
        tempoSoapConfigurado(tempos, QStringLiteral("apisul"));
        // From here on endereco is the port's address and no longer that of the description. The
        // description is read during creation, so with UseWSDL this function can wait on the
        // network or fail before any operation is called.
        endereco = soap::enderecoNoWsdl(endereco, QStringLiteral("SMP"), QStringLiteral("BasicHttpBinding_ISMP"),
                                        tempos.tempoConexaoMs, tempos.tempoMaximoMs);
    }
    return std::make_unique<ClienteSMP>(configuracao, endereco, HTTPRIO);
}

} // namespace kavro::integrations
