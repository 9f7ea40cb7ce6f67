#include "edoc/ComponentesFiscais.h"

#include "core/U_Utilitarios_Texto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"

#include <map>

namespace kavro::edoc {
namespace {

struct Implementacao {
    FabricaSpdNFe nfe;
    FabricaSpdCTe cte;
};

std::map<QString, Implementacao>& implementacoes()
{
    static std::map<QString, Implementacao> m;
    return m;
}

const Implementacao& implementacaoConfigurada()
{
    const QString nome = componentesFiscaisConfigurados();
    const auto it = implementacoes().find(nome);
    if (it == implementacoes().end())
        throw Error(QStringLiteral("Componentes fiscais \"%1\" não disponíveis. Verifique a configuração edoc/componentes_fiscais.").arg(nome));
    return it->second;
}

} // namespace

void registraComponentesFiscais(const QString& nome, FabricaSpdNFe nfe, FabricaSpdCTe cte)
{
    implementacoes()[nome] = Implementacao{std::move(nfe), std::move(cte)};
}

QString componentesFiscaisConfigurados()
{
    const QString nome = setting(QStringLiteral("edoc/componentes_fiscais")).toString().trimmed();
    return nome.isEmpty() ? QStringLiteral("simulador") : nome;
}

ParametrosFiscaisEmpresa carregarParametrosEmpresa(double codigo_empresa)
{
    ParametrosFiscaisEmpresa p;
    db::Query q(db::Database::named(QStringLiteral("Data_Base")));
    q.sql() << "SELECT E.UF,"
            << "       E.CGC,"
            << "       P.DIRETORIO_TEMPLATES AS DiretorioTemplates,"
            << "       P.CAMINHO_CERTIFICADO AS CaminhoCertificado,"
            << "       P.SENHA_CERTIFICADO AS SenhaCertificado,"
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
    if (q.eof())
        return p;
    p.UF = q.fieldByName("UF").asString();
    p.CNPJ = core::somenteNumeros(q.fieldByName("CGC").asString());
    p.diretorioTemplates = q.fieldByName("DiretorioTemplates").asString();
    p.caminhoCertificado = q.fieldByName("CaminhoCertificado").asString();
    p.senhaCertificado = q.fieldByName("SenhaCertificado").asString();
    p.mensageiro = q.fieldByName("MENSAGEIRO").asString();
    p.arquivoLogo = q.fieldByName("ARQUIVO_LOGO").asString();
    return p;
}

std::unique_ptr<TspdNFe> criarSpdNFe(const ParametrosFiscaisEmpresa& parametros)
{
    return implementacaoConfigurada().nfe(parametros);
}

std::unique_ptr<TspdCTe> criarSpdCTe(const ParametrosFiscaisEmpresa& parametros)
{
    return implementacaoConfigurada().cte(parametros);
}

void instalaComponentesFiscais()
{
    fabricasComponentesFiscais().nfe = [](int codigo_empresa) { return criarSpdNFe(carregarParametrosEmpresa(codigo_empresa)); };
    fabricasComponentesFiscais().cte = [](int codigo_empresa) { return criarSpdCTe(carregarParametrosEmpresa(codigo_empresa)); };
}

} // namespace kavro::edoc
