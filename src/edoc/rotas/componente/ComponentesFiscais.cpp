/*
 * Chooses the implementation of the fiscal components named in the settings, loading its library
 * on first need, and makes components configured for a company. Implementations are kept by name
 * in one registry shared by the whole library, filled by direct registration or by a loaded
 * library's entry point. Each create call looks up the configured name, runs the factory for its
 * document type, puts in the default configuration and then applies the company's parameters. The
 * installed factories do all this when called, so installing them needs neither a configured name
 * nor a database.
 */
#include "edoc/rotas/componente/ComponentesFiscais.h"

#include "core/U_Utilitarios_Texto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <dlfcn.h>
#include <map>

namespace kavro::edoc {
namespace {

// A function-local static is built on first use, so registration works even from another unit's
// static initialiser. Adding entries to a std::map does not move the existing ones, which lets
// implementacaoConfigurada return a reference.
std::map<QString, ImplementacaoComponentesFiscais>& implementacoes()
{
    static std::map<QString, ImplementacaoComponentesFiscais> m;
    return m;
}

// The folder of the library this code is in (the plug-in's, or a test's executable).
QString pastaDestaBiblioteca()
{
    // dladdr finds the loaded object that contains this function's own address, which gives the
    // plug-in's folder and not the host program's.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pastaDestaBiblioteca), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

// Loads "libkavro_componentes_<nome>.so" from beside the plug-in and registers what its entry point
// gives. Only a plain name is taken, so the setting never names a path.
void carregaBibliotecaComponentes(const QString& nome)
{
    // A name such as abc_2 becomes libkavro_componentes_abc_2.so; one with a capital, a dot or a
    // slash returns with nothing loaded.
    static const QRegularExpression simples(QStringLiteral("^[a-z0-9_]{1,40}$"));
    if (!simples.match(nome).hasMatch())
        return;
    const QString caminho = pastaDestaBiblioteca() + QStringLiteral("/libkavro_componentes_") + nome + QStringLiteral(".so");
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a later call. The
    // library has to stay mapped because the registered factories run its code, hence
    // RTLD_NODELETE and no dlclose.
    void* biblioteca = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // Failures return silently; implementacaoConfigurada then finds the name still unregistered
    // and raises the error the user sees.
    if (!biblioteca)
        return;
    const auto entrada = reinterpret_cast<EntradaComponentesFiscais>(dlsym(biblioteca, kEntradaComponentesFiscais));
    if (!entrada)
        return;
    ImplementacaoComponentesFiscais implementacao;
    entrada(&implementacao);
    registraComponentesFiscais(nome, std::move(implementacao));
}

// An implementation already registered under the name is used without touching the disk. A failed
// load leaves no entry, so the next call tries again.
const ImplementacaoComponentesFiscais& implementacaoConfigurada()
{
    exigeComponentesConfigurados();
    const QString nome = componentesFiscaisConfigurados();
    auto it = implementacoes().find(nome);
    if (it == implementacoes().end()) {
        carregaBibliotecaComponentes(nome);
        it = implementacoes().find(nome);
    }
    if (it == implementacoes().end())
        throw Error(QStringLiteral("Componentes fiscais \"%1\" não disponíveis. Verifique a configuração edoc/componentes_fiscais.").arg(nome));
    return it->second;
}

// Shared by the four document types. An implementation may leave a factory empty, and asking for
// that type raises an error instead of calling it. The defaults must be assigned before configurar
// runs, as the assignment replaces the whole configuration and would wipe out the company's
// values.
template <class Componente>
std::unique_ptr<Componente> cria(const std::function<std::unique_ptr<Componente>()>& fabrica, ConfiguracaoSpd padrao,
                                 void (*configurar)(Componente&, const ParametrosFiscaisEmpresa&),
                                 const ParametrosFiscaisEmpresa& parametros)
{
    if (!fabrica)
        throw Error(QStringLiteral("Os componentes fiscais \"%1\" não oferecem este tipo de documento.").arg(componentesFiscaisConfigurados()));
    std::unique_ptr<Componente> c = fabrica();
    c->configuracao() = std::move(padrao);
    configurar(*c, parametros);
    return c;
}

} // namespace

// Registering a name again replaces its implementation; components already made from the old one
// are not touched.
void registraComponentesFiscais(const QString& nome, ImplementacaoComponentesFiscais implementacao)
{
    implementacoes()[nome] = std::move(implementacao);
}

QString componentesFiscaisConfigurados()
{
    // Trimmed, so a setting of blanks counts as not configured.
    return setting(QStringLiteral("edoc/componentes_fiscais")).toString().trimmed();
}

QString mensagemSemComponentesFiscais()
{
    return QStringLiteral("Componentes fiscais não configurados: defina edoc/componentes_fiscais nas configurações da "
                          "instalação. Nada foi enviado à SEFAZ nem gravado.");
}

// Checks only that a name is set. Whether an implementation exists for it comes out later, when a
// component is created.
void exigeComponentesConfigurados()
{
    if (componentesFiscaisConfigurados().isEmpty())
        throw Error(mensagemSemComponentesFiscais());
}

QString descricaoComponentesFiscais()
{
    const QString nome = componentesFiscaisConfigurados();
    if (nome.isEmpty())
        return QStringLiteral("Não configurados (edoc/componentes_fiscais)");
    if (nome == QLatin1String(kNomeSimulador))
        return QStringLiteral("Simulador — sem valor fiscal");
    return nome;
}

// The company must have a row in both PARAMETROS and EMPRESA to be found, while a state with no
// row in ESTADO still lets the other values load.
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
    p.codigoEmpresa = codigo_empresa;
    // A company that is not found raises no error: the result has only codigoEmpresa filled, and
    // the caller gets the other fields at their defaults.
    if (q.eof())
        return p;
    // Fields are read by the aliases of the SELECT, such as Destinatario for DIRETORIO_XML_DEST,
    // so an alias and its reading here must change together.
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

// The configured implementation is looked up again at each creation, so an unset or unavailable
// name raises its error here, before any component exists.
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

// Each factory reads the company's parameters from the database before the configured name is
// checked, because they are the argument of the create call. The exige hook lets a caller make
// that check first, without a query.
void instalaComponentesFiscais()
{
    auto& f = fabricasComponentesFiscais();
    f.nfe = [](int codigo_empresa) { return criarSpdNFe(carregarParametrosEmpresa(codigo_empresa)); };
    f.cte = [](int codigo_empresa) { return criarSpdCTe(carregarParametrosEmpresa(codigo_empresa)); };
    f.mdfe = [](int codigo_empresa) { return criarSpdMDFe(carregarParametrosEmpresa(codigo_empresa)); };
    f.nfce = [](int codigo_empresa) { return criarSpdNFCe(carregarParametrosEmpresa(codigo_empresa)); };
    f.exige = &exigeComponentesConfigurados;
}

} // namespace kavro::edoc
