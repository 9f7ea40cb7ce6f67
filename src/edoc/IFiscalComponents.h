#pragma once
// The fiscal components through which the workspace reaches the tax authority: one interface per kind
// of document (NF-e, CT-e) with the operations the workspace calls, and the factories that give one
// configured for a company (criarSpdNFe, criarSpdCTe), filled by the plug-in's composition root with
// the implementation the setting "edoc/componentes_fiscais" chooses (edoc/ComponentesFiscais.h).
// Every operation answers the tax authority's reply as XML text; failures are raised (kavro::Error).
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <QString>
#include <functional>
#include <memory>

namespace kavro::edoc {

// The company values a component is configured with (carregarParametrosEmpresa). The certificate
// password is a per-company secret: it goes to the component and nowhere else.
struct ParametrosFiscaisEmpresa {
    double codigoEmpresa = 0;
    QString mensageiro;
    QString CNPJ;                 // digits
    QString UF;
    QString caminhoCertificado;
    QString senhaCertificado;
    QString arquivoLogo;
    QString diretorioTemplates;
};

// Which documents a distribution by NSU asks for.
enum TipoNSU { nkUltimoNSU, nkEspecifico };

// Recipient-manifestation events of the NF-e component (aTpEvento).
enum TipoManifestacao {
    manConfirmacao = 1,           // confirmação da operação
    manCiencia = 2,               // ciência da operação
    manDesconhecimento = 3,       // desconhecimento da operação
    manOperacaoNaoRealizada = 4,  // operação não realizada
};

class TspdNFe {
public:
    virtual ~TspdNFe() = default;
    // The configured company's CNPJ and state.
    virtual QString CNPJ() const = 0;
    virtual QString UF() const = 0;
    QString GetCNPJ() const { return CNPJ(); }
    QString GetUF() const { return UF(); }
    // Folder of the print templates, with its trailing separator when set.
    virtual QString DiretorioTemplates() const = 0;

    // The distribution reply (retDistDFeInt) for one access key.
    virtual QString ConsultarDistribuicaoDFeChave(const QString& aCodigoUF, const QString& aCNPJCPF, const QString& aChave) = 0;
    // The XML packed in a docZip text (Base64 of the gzip data).
    virtual QString DescompactarXMLZip(const QString& aXML) = 0;
    // Sends a recipient manifestation; aDataHoraEvento "YYYY-MM-DDTHH:MM:SS", aFusoHorario "-03:00".
    virtual QString EnviarManifestacaoDestinatario(int aTpEvento, const QString& aNotaID, const QString& aCNPJCPF,
                                                   const QString& aJustificativa, const QString& aDataHoraEvento,
                                                   int aSequenciaEvento, const QString& aFusoHorario,
                                                   const QString& aCOrgao) = 0;
    // Writes the DANFE of a processed NF-e to aArquivo (aFormato 1: PDF).
    virtual void ExportarDanfe(const QString& aLote, const QString& aXML, const QString& aModelo, int aFormato,
                               const QString& aArquivo, bool aCNPJOutraEmpresa) = 0;
    // Voids the numbers aNFIni to aNFFin of a series at the tax authority; the reply (retInutNFe). aAno
    // is the two-digit year, aModelo "55"; aNotaID is empty for a range. A component that cannot void
    // raises.
    virtual QString InutilizarNF(const QString& /*aNotaID*/, const QString& /*aAno*/, const QString& /*aCNPJCPF*/,
                                 const QString& /*aModelo*/, const QString& /*aSerie*/, const QString& /*aNFIni*/,
                                 const QString& /*aNFFin*/, const QString& /*aJustificativa*/)
    {
        throw Error(QStringLiteral("Os componentes fiscais desta instalação não inutilizam numeração de NF-e."));
    }
};

class TspdCTe {
public:
    virtual ~TspdCTe() = default;
    virtual QString CNPJ() const = 0;
    virtual QString UF() const = 0;
    QString GetCNPJ() const { return CNPJ(); }
    QString GetUF() const { return UF(); }

    // The situation of one CT-e (retConsSitCTe).
    virtual QString ConsultarCT(const QString& aChave) = 0;
    // The distribution reply for the taker: the document of one NSU (nkEspecifico) or those after it.
    virtual QString ConsultarDistribuicaoDFe(const QString& aCodigoUF, const QString& aCNPJCPF, TipoNSU aTipo,
                                             const QString& aNSU) = 0;
    virtual QString DescompactarXMLZip(const QString& aXML) = 0;
    // The taker's disagreement with a CT-e; aDataHoraEvento carries its zone ("...T10:00:00-03:00").
    virtual QString EnviarDesacordo(const QString& aChave, const QString& aDataHoraEvento, const QString& aObservacao,
                                    const QString& aSequenciaEvento) = 0;
    // Writes the DACTE of a processed CT-e to aArquivo (aFormato 1: PDF).
    virtual void ExportarDACTEParaPDF(const QString& aXML, const QString& aModelo, const QString& aArquivo, int aFormato) = 0;
};

// The factories the callers use; the composition root fills them.
struct FabricasComponentesFiscais {
    std::function<std::unique_ptr<TspdNFe>(int codigo_empresa)> nfe;
    std::function<std::unique_ptr<TspdCTe>(int codigo_empresa)> cte;
};
inline FabricasComponentesFiscais& fabricasComponentesFiscais()
{
    static FabricasComponentesFiscais f;
    return f;
}

// Components configured for the company (its CNPJ, state, certificate and templates); the caller owns
// them. kavro::Error when no implementation is installed.
inline std::unique_ptr<TspdNFe> criarSpdNFe(int codigo_empresa)
{
    if (!fabricasComponentesFiscais().nfe)
        throw Error(QStringLiteral("Os componentes fiscais não estão disponíveis nesta instalação."));
    return fabricasComponentesFiscais().nfe(codigo_empresa);
}
inline std::unique_ptr<TspdCTe> criarSpdCTe(int codigo_empresa)
{
    if (!fabricasComponentesFiscais().cte)
        throw Error(QStringLiteral("Os componentes fiscais não estão disponíveis nesta instalação."));
    return fabricasComponentesFiscais().cte(codigo_empresa);
}

// The state's time-zone offset as stored ("-03:00"); empty when the state has no row.
inline QString buscarFusoHorario(const QString& uf)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "select fuso_horario from kavro_mat.estado where uf = :pUF";
    q.paramByName("pUF").setAsString(uf);
    q.open();
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("fuso_horario")).asString();
}

// How the company reaches the tax authority (MENSAGEIRO of its fiscal parameters): "M" through the
// fiscal-document service, any other value through its own components; empty without a row.
inline QString buscarMensageiro(double codigo_empresa)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "select mensageiro from kavro_nfe.parametros where codigo_empresa = :pEmpresa";
    q.paramByName("pEmpresa").setAsFloat(codigo_empresa);
    q.open();
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("mensageiro")).asString();
}

} // namespace kavro::edoc
