/*
 * Creates the fiscal document components of a company from whichever implementation the settings
 * name. Implementations put their factories in one map shared by the whole process, and an
 * implementation must be there before a component is asked of it. The criarSpd functions look up
 * the configured entry and hand its factory to cria, which applies the defaults and then the
 * company's parameters. instalaComponentesFiscais ties this to the database, so that callers need
 * just a company code.
 */
#include "edoc/ComponentesFiscais.h"

#include "core/U_Utilitarios_Texto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"

#include <map>

namespace kavro::edoc {
namespace {

std::map<QString, ImplementacaoComponentesFiscais>& implementacoes()
{
    // Built on first use, so a registration made during static initialisation of another source
    // file still finds a constructed map.
    static std::map<QString, ImplementacaoComponentesFiscais> m;
    return m;
}

const ImplementacaoComponentesFiscais& implementacaoConfigurada()
{
    const QString nome = componentesFiscaisConfigurados();
    // Uses find because operator[] would add an empty implementation under an unknown name. The
    // match is exact, including upper and lower case.
    const auto it = implementacoes().find(nome);
    if (it == implementacoes().end())
        throw Error(QStringLiteral("Componentes fiscais \"%1\" não disponíveis. Verifique a configuração edoc/componentes_fiscais.").arg(nome));
    return it->second;
}

// Common path of the criarSpd functions. The defaults are assigned before configurar runs, because
// they replace the whole configuration: in the opposite order they would wipe out the company's
// values.
template <class Componente>
std::unique_ptr<Componente> cria(const std::function<std::unique_ptr<Componente>()>& fabrica, ConfiguracaoSpd padrao,
                                 void (*configurar)(Componente&, const ParametrosFiscaisEmpresa&),
                                 const ParametrosFiscaisEmpresa& parametros)
{
    // An implementation may leave a document type without a factory. Calling an empty
    // std::function would raise std::bad_function_call, which tells the user nothing about the
    // configuration.
    if (!fabrica)
        throw Error(QStringLiteral("Os componentes fiscais \"%1\" não oferecem este tipo de documento.").arg(componentesFiscaisConfigurados()));
    std::unique_ptr<Componente> c = fabrica();
    c->configuracao() = std::move(padrao);
    configurar(*c, parametros);
    return c;
}

} // namespace

void registraComponentesFiscais(const QString& nome, ImplementacaoComponentesFiscais implementacao)
{
    implementacoes()[nome] = std::move(implementacao);
}

QString componentesFiscaisConfigurados()
{
    // Trimming makes a setting of blanks count as unset, so "  " gives "simulador". The setting is
    // asked for on each call and not cached here, so two components created at different times may
    // come from different implementations.
    const QString nome = setting(QStringLiteral("edoc/componentes_fiscais")).toString().trimmed();
    return nome.isEmpty() ? QStringLiteral("simulador") : nome;
}

// The company is an inner join and the state an outer one: a missing company gives the same empty
// result as missing parameters, while a UF without a state row loses just the time zone.
ParametrosFiscaisEmpresa carregarParametrosEmpresa(double codigo_empresa)
{
    ParametrosFiscaisEmpresa p;
    db::Query q(db::Database::named(QStringLiteral("Data_Base")));
    q.sql() << "SELECT E.UF,"
            << "       E.CGC,"
            << "       P.ARQUIVO_SERVIDORES_HOM AS ArquivoServidoresHom,"
            << "       P.ARQUIVO_SERVIDORES_PROD AS ArquivoServidoresProd,"
            << "       P.DIRETORIO_ESQUEMAS AS DiretorioEsquemas,"
            << "       P.DIRETORIO_TEMPLATES AS DiretorioTemplates,"
            << "       P.DIRETORIO_LOG AS DiretorioLog,"
            << "       P.DIRETORIO_XML_DEST AS Destinatario,"
            << "       P.TIPO_CERTIFICADO AS TipoCertificado,"
            << "       P.CAMINHO_CERTIFICADO AS CaminhoCertificado,"
            << "       P.SENHA_CERTIFICADO AS SenhaCertificado,"
            << "       P.IDENTIFICACAO_AMBIENTE_NFE AS Ambiente,"
            << "       P.MENSAGEIRO,"
            << "       ES.FUSO_HORARIO,"
            << "       P.ARQUIVO_LOGO"
            << "  FROM KAVRO_NFE.PARAMETROS P"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = E.UF"
            << " WHERE P.CODIGO_EMPRESA = :P_CODIGO_EMPRESA";
    q.paramByName("P_CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    q.open();
    // Set before the empty check, so the result names its company even when no row was found.
    p.codigoEmpresa = codigo_empresa;
    if (q.eof())
        return p;
    // The names passed here must match the aliases of the SELECT, or the bare column names where
    // it has no alias (UF, CGC, MENSAGEIRO, FUSO_HORARIO, ARQUIVO_LOGO). Rename both sides
    // together.
    const auto campo = [&q](const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); };
    p.UF = campo("UF");
    p.CNPJ = core::somenteNumeros(campo("CGC"));
    p.arquivoServidoresHom = campo("ArquivoServidoresHom");
    p.arquivoServidoresProd = campo("ArquivoServidoresProd");
    p.diretorioEsquemas = campo("DiretorioEsquemas");
    p.diretorioTemplates = campo("DiretorioTemplates");
    p.diretorioLog = campo("DiretorioLog");
    p.diretorioXmlDestinatario = campo("Destinatario");
    p.tipoCertificado = campo("TipoCertificado");
    p.caminhoCertificado = campo("CaminhoCertificado");
    p.senhaCertificado = campo("SenhaCertificado");
    p.ambiente = campo("Ambiente");
    p.mensageiro = campo("MENSAGEIRO");
    p.fusoHorario = campo("FUSO_HORARIO");
    p.arquivoLogo = campo("ARQUIVO_LOGO");
    return p;
}

// Two different errors can come from here: an unregistered name fails in implementacaoConfigurada,
// and a registered implementation without an NF-e factory fails in cria. The other criarSpd
// functions follow the same pattern with their own factory, defaults and configuring function.
std::unique_ptr<TspdNFe> criarSpdNFe(const ParametrosFiscaisEmpresa& parametros)
{
    return cria(implementacaoConfigurada().nfe, configuracaoPadraoNFe(), &configurarSpdNFe, parametros);
}

std::unique_ptr<TspdCTe> criarSpdCTe(const ParametrosFiscaisEmpresa& parametros)
{
    return cria(implementacaoConfigurada().cte, configuracaoPadraoCTe(), &configurarSpdCTe, parametros);
}

std::unique_ptr<TspdMDFe> criarSpdMDFe(const ParametrosFiscaisEmpresa& parametros)
{
    return cria(implementacaoConfigurada().mdfe, configuracaoPadraoMDFe(), &configurarSpdMDFe, parametros);
}

std::unique_ptr<TspdNFCe> criarSpdNFCe(const ParametrosFiscaisEmpresa& parametros)
{
    return cria(implementacaoConfigurada().nfce, configuracaoPadraoNFCe(), &configurarSpdNFCe, parametros);
}

void instalaComponentesFiscais()
{
    // The factories are filled in place through the reference. Each lambda loads the parameters
    // when it is called, not at installation, so a changed parameters row applies to the next
    // component. A company without such a row still gets a component, configured from empty
    // values.
    auto& f = fabricasComponentesFiscais();
    f.nfe = [](int codigo_empresa) { return criarSpdNFe(carregarParametrosEmpresa(codigo_empresa)); };
    f.cte = [](int codigo_empresa) { return criarSpdCTe(carregarParametrosEmpresa(codigo_empresa)); };
    f.mdfe = [](int codigo_empresa) { return criarSpdMDFe(carregarParametrosEmpresa(codigo_empresa)); };
    f.nfce = [](int codigo_empresa) { return criarSpdNFCe(carregarParametrosEmpresa(codigo_empresa)); };
}

} // namespace kavro::edoc
