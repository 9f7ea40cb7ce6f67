#pragma once
// The fiscal components through which the workspace and the fiscal-document managers reach the tax
// authority: one interface per kind of document (NF-e, CT-e, MDF-e, NFC-e) with the operations they
// call and the properties they read, and the factories that give one configured for a company
// (criarSpdNFe, criarSpdCTe, criarSpdMDFe, criarSpdNFCe), filled by the plug-in's composition root with
// the implementation the setting "edoc/componentes_fiscais" chooses (edoc/ComponentesFiscais.h).
// Every operation answers the tax authority's reply as XML text; failures are raised (kavro::Error).
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace kavro::edoc {

// The company's fiscal parameters (carregarParametrosEmpresa). A component takes CNPJ, UF, the
// certificate and the logo; the other columns are read and left to the configuration file. The
// certificate password is a per-company secret: it goes to the component and nowhere else.
struct ParametrosFiscaisEmpresa {
    double codigoEmpresa = 0;
    QString mensageiro;
    QString CNPJ;                 // digits
    QString UF;
    QString caminhoCertificado;
    QString senhaCertificado;
    QString arquivoLogo;
    QString diretorioTemplates;
    QString arquivoServidoresHom;
    QString arquivoServidoresProd;
    QString diretorioEsquemas;
    QString diretorioLog;
    QString diretorioXmlDestinatario;
    QString tipoCertificado;
    QString ambiente;             // IDENTIFICACAO_AMBIENTE_NFE
    QString fusoHorario;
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

// The environment a component transmits to.
enum TAmbiente { akProducao, akHomologacao };
// Operation modes: NF-e moNormal, moSVCAN, moSVCRS, moEPEC (moFSDA, moSCAN, moDPEC through the
// service); CT-e moNormal, moFSDA, moSVCRS, moSVCSP, moEPEC, moNFF; MDF-e moNormal, moContingencia.
enum TModoOperacao { moNormal, moSCAN, moDPEC, moFSDA, moSVCAN, moSVCRS, moSVCSP, moEPEC, moNFF, moContingencia };
enum TTipoCertificado { ckFile, ckMemory };
// The batch kind of ConverterLoteParaXml: TX2 lines.
enum TTipoLote { lkTXTDataSet };

// The properties of a component that the configuration sets and the operations read. The certificate
// password goes to the component and nowhere else.
struct ConfiguracaoSpd {
    QString CNPJ;
    QString UF;
    QString CaminhoCertificado;
    QString SenhaCertificado;
    TAmbiente Ambiente = akHomologacao;
    TModoOperacao ModoOperacao = moNormal;
    TTipoCertificado TipoCertificado = ckMemory;
    QString VersaoManual;
    int MaxSizeLoteEnvio = 500;
    bool AtualizarArquivoServidores = true;
    bool DiagnosticMode = true;
    QString DiretorioXml;          // where authorised documents and events land (per kind's property name)
    QString DiretorioTemplates;    // print models, with its trailing separator when set
    // The kind's print settings (DanfeSettings, DacteSettings, DAMDFESettings, DanfceSettings).
    QString LogotipoEmitente;
    QString FraseContingencia;
    QString FraseHomologacao;
    int QtdeCopias = 1;
    bool AnexarPDF = false;        // AnexarDanfePDF / AnexarDactePDF
    QString ArquivoConfiguracao;   // the file loaded; empty when none was
};

// The SMTP account and message of a component's e-mail operations (EmailSettings).
struct TEmailSettings {
    QString ServidorSmtp;
    int Porta = 0;
    QString EmailRemetente;
    QString Usuario;
    QString Senha;
    QString EmailDestinatario;
    QString CC;
    QString CCo;
    QString Assunto;
    QString Mensagem;
};

[[noreturn]] inline void operacaoIndisponivel(const char* operacao)
{
    throw Error(QStringLiteral("Os componentes fiscais desta instalação não oferecem a operação %1.").arg(QLatin1String(operacao)));
}

// What the four components share: their properties, certificate expiry and service status.
class TspdComponente {
public:
    virtual ~TspdComponente() = default;
    ConfiguracaoSpd& configuracao() { return cfg_; }
    const ConfiguracaoSpd& configuracao() const { return cfg_; }
    TEmailSettings& EmailSettings() { return email_; }

    // The configured company's CNPJ and state.
    virtual QString CNPJ() const { return cfg_.CNPJ; }
    virtual QString UF() const { return cfg_.UF; }
    QString GetCNPJ() const { return CNPJ(); }
    QString GetUF() const { return UF(); }
    // Folder of the print templates, with its trailing separator when set.
    virtual QString DiretorioTemplates() const { return cfg_.DiretorioTemplates; }
    TAmbiente Ambiente() const { return cfg_.Ambiente; }
    TModoOperacao ModoOperacao() const { return cfg_.ModoOperacao; }
    void SetModoOperacao(TModoOperacao modo) { cfg_.ModoOperacao = modo; }
    // The expiry date of the configured certificate.
    virtual QDate GetVencimentoCertificado() { operacaoIndisponivel("GetVencimentoCertificado"); }
    QDate VencimentoCertificado() { return GetVencimentoCertificado(); }
    // The status of the service in the current operation mode (retConsStatServ).
    virtual QString StatusDoServico() { operacaoIndisponivel("StatusDoServico"); }

protected:
    ConfiguracaoSpd cfg_;
    TEmailSettings email_;
};

class TspdNFe : public TspdComponente {
public:
    // The folder where the component leaves each NF-e as key + "-nfe.xml" (and its cancellation as
    // key + "-caneve.xml").
    QString DiretorioXmlDestinatario() const { return cfg_.DiretorioXml; }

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
    // is the two-digit year, aModelo "55"; aNotaID is empty for a range.
    virtual QString InutilizarNF(const QString& /*aNotaID*/, const QString& /*aAno*/, const QString& /*aCNPJCPF*/,
                                 const QString& /*aModelo*/, const QString& /*aSerie*/, const QString& /*aNFIni*/,
                                 const QString& /*aNFFin*/, const QString& /*aJustificativa*/)
    {
        throw Error(QStringLiteral("Os componentes fiscais desta instalação não inutilizam numeração de NF-e."));
    }

    // The batch of TX2 documents as XML (enviNFe); aVersao the layout ("pl_009o").
    virtual QString ConverterLoteParaXml(const QString& /*aLote*/, TTipoLote /*aTipo*/, const QString& /*aVersao*/) { operacaoIndisponivel("ConverterLoteParaXml"); }
    // The batch signed with the configured certificate.
    virtual QString AssinarNota(const QString& /*aXML*/) { operacaoIndisponivel("AssinarNota"); }
    // Transmits a signed batch: the reception reply (retEnviNFe, the receipt in infRec/nRec), or with
    // aSincrono the protocols at once.
    virtual QString EnviarNF(const QString& /*aNumLote*/, const QString& /*aXML*/, bool /*aSincrono*/) { operacaoIndisponivel("EnviarNF"); }
    // The receipt consult (retConsReciNFe: 105 in processing, 104 with one protNFe per NF-e).
    virtual QString ConsultarRecibo(const QString& /*aRecibo*/) { operacaoIndisponivel("ConsultarRecibo"); }
    // The situation consult of one NF-e (retConsSitNFe).
    virtual QString ConsultarNF(const QString& /*aNotaID*/) { operacaoIndisponivel("ConsultarNF"); }
    // The cancellation event (retEnvEvento); aDataHoraEvento "yyyy-mm-ddThh:nn:ss", aFusoHorario "-03:00".
    virtual QString CancelarNFeEvento(const QString& /*aNotaID*/, const QString& /*aNumProtocolo*/, const QString& /*aJustificativa*/,
                                      const QString& /*aDataHoraEvento*/, int /*aSequenciaEvento*/, const QString& /*aFusoHorario*/,
                                      const QString& /*aIdLote*/) { operacaoIndisponivel("CancelarNFeEvento"); }
    // Prints the DANFE of the batch's NF-e on a printer (an empty model: the component's own).
    virtual void ImprimirDanfe(const QString& /*aNumLote*/, const QString& /*aLoteNotas*/, const QString& /*aArquivoModelo*/,
                               const QString& /*aImpressora*/) { operacaoIndisponivel("ImprimirDanfe"); }
    // Mails the NF-e with the EmailSettings; aOutros more attachments separated by ";". Raises when
    // the mail cannot be sent.
    virtual void EnviarNotaDestinatarioAnexos(const QString& /*aArquivoPDF*/, const QString& /*aArquivoXML*/,
                                              const QString& /*aOutros*/) { operacaoIndisponivel("EnviarNotaDestinatarioAnexos"); }
};

class TspdCTe : public TspdComponente {
public:
    // The folder where the component leaves each authorised CT-e as key + "-cte.xml".
    QString DiretorioXmlTomadorServico() const { return cfg_.DiretorioXml; }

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

    // The TX2 batch ("Formato=tx2", incluirCTe ... salvarCTe) as XML.
    virtual QString GerarXMLporTX2(const QString& /*aTx2*/) { operacaoIndisponivel("GerarXMLporTX2"); }
    virtual QString AssinarCT(const QString& /*aXML*/) { operacaoIndisponivel("AssinarCT"); }
    // Sends one signed CT-e and answers the authorisation (retCTe with protCTe).
    virtual QString EnviarCTSincrono(const QString& /*aXML*/) { operacaoIndisponivel("EnviarCTSincrono"); }
    // The cancellation event (retEventoCTe); aDataHoraEvento with its zone.
    virtual QString CancelarCTEvento(const QString& /*aChave*/, const QString& /*aProtocolo*/, const QString& /*aJustificativa*/,
                                     const QString& /*aDataHoraEvento*/, const QString& /*aSequenciaEvento*/) { operacaoIndisponivel("CancelarCTEvento"); }
    virtual void ImprimirDACTE(const QString& /*aXML*/, const QString& /*aArquivoRtm*/, const QString& /*aImpressora*/) { operacaoIndisponivel("ImprimirDACTE"); }
    // Mails the CT-e to the taker with the EmailSettings; aAnexos more attachments separated by ";".
    virtual void EnviarConhecimentoTomadorAnexos(const QString& /*aCaminhoXML*/, const QString& /*aCaminhoPDF*/,
                                                 const QString& /*aAnexos*/) { operacaoIndisponivel("EnviarConhecimentoTomadorAnexos"); }
};

class TspdMDFe : public TspdComponente {
public:
    // The folder where the component leaves each authorised MDF-e as key + "-mdfe.xml".
    QString GetDiretorioXmlDestinatario() const { return cfg_.DiretorioXml; }

    virtual QString ConverterTx2ParaXml(const QString& /*aTx2*/) { operacaoIndisponivel("ConverterTx2ParaXml"); }
    virtual QString AssinarMDFe(const QString& /*aXML*/) { operacaoIndisponivel("AssinarMDFe"); }
    // Sends one signed MDF-e and answers the authorisation (retMDFe with protMDFe).
    virtual QString EnviarMDFeSincrono(const QString& /*aXML*/) { operacaoIndisponivel("EnviarMDFeSincrono"); }
    // The situation of one MDF-e (retConsSitMDFe, with procEventoMDFe after a cancellation or closing).
    virtual QString ConsultarMDFe(const QString& /*aChave*/) { operacaoIndisponivel("ConsultarMDFe"); }
    // The cancellation event (retEventoMDFe).
    virtual QString CancelarMDFe(const QString& /*aChave*/, const QString& /*aProtocolo*/, const QString& /*aJustificativa*/,
                                 const QString& /*aDataHoraEvento*/, const QString& /*aSequenciaEvento*/,
                                 const QString& /*aFusoHorario*/) { operacaoIndisponivel("CancelarMDFe"); }
    // The closing event (retEventoMDFe); aDataEncerramento "yyyy-mm-dd", aCodigoUF and aCodigoMunicipio
    // the IBGE codes of the closing place.
    virtual QString EncerrarMDFe(const QString& /*aChave*/, const QString& /*aProtocolo*/, const QString& /*aDataHoraEvento*/,
                                 const QString& /*aSequenciaEvento*/, const QString& /*aDataEncerramento*/,
                                 const QString& /*aCodigoUF*/, const QString& /*aCodigoMunicipio*/, const QString& /*aFusoHorario*/,
                                 const QString& /*aEncerramentoTerceiro*/) { operacaoIndisponivel("EncerrarMDFe"); }
    // Writes the DAMDFE of a processed MDF-e to aArquivo (aFormato 1: PDF).
    virtual void ExportarMDFe(const QString& /*aXML*/, const QString& /*aModelo*/, const QString& /*aArquivo*/, int /*aFormato*/) { operacaoIndisponivel("ExportarMDFe"); }
    virtual void ImprimirMDFe(const QString& /*aXMLDestinatario*/, const QString& /*aArquivoRtm*/, const QString& /*aImpressora*/) { operacaoIndisponivel("ImprimirMDFe"); }
    // Mails the XML and PDF files to aDestinatario with the EmailSettings.
    virtual void EnviaEmailXMLMDFe(const QString& /*aArquivoXML*/, const QString& /*aArquivoPDF*/, const QString& /*aDestinatario*/) { operacaoIndisponivel("EnviaEmailXMLMDFe"); }
};

class TspdNFCe : public TspdComponente {
public:
    // The folder where the component leaves each NFC-e as key + "-nfe.xml".
    QString DiretorioXmlDestinatario() const { return cfg_.DiretorioXml; }

    virtual QString ConverterLoteParaXml(const QString& /*aLote*/, TTipoLote /*aTipo*/, const QString& /*aVersao*/) { operacaoIndisponivel("ConverterLoteParaXml"); }
    virtual QString AssinarNota(const QString& /*aXML*/) { operacaoIndisponivel("AssinarNota"); }
    virtual QString EnviarNF(const QString& /*aNumLote*/, const QString& /*aXML*/, bool /*aSincrono*/) { operacaoIndisponivel("EnviarNF"); }
    virtual QString ConsultarRecibo(const QString& /*aRecibo*/) { operacaoIndisponivel("ConsultarRecibo"); }
    virtual QString ConsultarNF(const QString& /*aNotaID*/) { operacaoIndisponivel("ConsultarNF"); }
    // The cancellation event of an NFC-e (retEnvEvento), with CancelarNFeEvento's arguments.
    virtual QString CancelarNF(const QString& /*aNotaID*/, const QString& /*aNumProtocolo*/, const QString& /*aJustificativa*/,
                               const QString& /*aDataHoraEvento*/, int /*aSequenciaEvento*/, const QString& /*aFusoHorario*/,
                               const QString& /*aIdLote*/) { operacaoIndisponivel("CancelarNF"); }
    // Writes the DANFCE of the batch's NFC-e to aExportarParaArquivo (aFormato 1: PDF).
    virtual void ExportarDanfce(const QString& /*aNumLote*/, const QString& /*aLoteNotas*/, const QString& /*aArquivoModelo*/,
                                int /*aFormato*/, const QString& /*aExportarParaArquivo*/) { operacaoIndisponivel("ExportarDanfce"); }
    virtual void ImprimirDanfce(const QString& /*aNumLote*/, const QString& /*aLoteNotas*/, const QString& /*aArquivoModelo*/,
                                const QString& /*aImpressora*/) { operacaoIndisponivel("ImprimirDanfce"); }
};

// The factories the callers use; the composition root fills them. `exige` raises kavro::Error, naming
// the setting, when the installation has chosen no components.
struct FabricasComponentesFiscais {
    std::function<std::unique_ptr<TspdNFe>(int codigo_empresa)> nfe;
    std::function<std::unique_ptr<TspdCTe>(int codigo_empresa)> cte;
    std::function<std::unique_ptr<TspdMDFe>(int codigo_empresa)> mdfe;
    std::function<std::unique_ptr<TspdNFCe>(int codigo_empresa)> nfce;
    std::function<void()> exige;
};
inline FabricasComponentesFiscais& fabricasComponentesFiscais()
{
    static FabricasComponentesFiscais f;
    return f;
}

// Components configured for the company (its kind's configuration file, then its CNPJ, state,
// certificate and logo); the caller owns them. kavro::Error when no implementation is installed.
template <class Componente>
std::unique_ptr<Componente> criarComponenteFiscal(const std::function<std::unique_ptr<Componente>(int)>& fabrica, int codigo_empresa)
{
    if (!fabrica)
        throw Error(QStringLiteral("Os componentes fiscais não estão disponíveis nesta instalação."));
    return fabrica(codigo_empresa);
}
// Called before an operation that would reach the tax authority writes anything: refuses (kavro::Error)
// when no components are chosen, so that nothing is recorded for a document no authority saw.
inline void exigeComponentesFiscais()
{
    if (const auto& exige = fabricasComponentesFiscais().exige)
        exige();
}
inline std::unique_ptr<TspdNFe> criarSpdNFe(int codigo_empresa) { return criarComponenteFiscal(fabricasComponentesFiscais().nfe, codigo_empresa); }
inline std::unique_ptr<TspdCTe> criarSpdCTe(int codigo_empresa) { return criarComponenteFiscal(fabricasComponentesFiscais().cte, codigo_empresa); }
inline std::unique_ptr<TspdMDFe> criarSpdMDFe(int codigo_empresa) { return criarComponenteFiscal(fabricasComponentesFiscais().mdfe, codigo_empresa); }
inline std::unique_ptr<TspdNFCe> criarSpdNFCe(int codigo_empresa) { return criarComponenteFiscal(fabricasComponentesFiscais().nfce, codigo_empresa); }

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
