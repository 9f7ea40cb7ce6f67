/*
 * Replaces the fiscal components with doubles for as long as a ComponentesFechamento lives. Its
 * constructor swaps the shared factories, so code that asks for a component of a company receives
 * a double tied to that company. The doubles keep no data of their own: they read the prepared
 * answers from the ComponentesFechamento and add their recorded calls to its one list, which gives
 * a test the order of calls across both kinds.
 */
#include "FechamentoTestSupport.h"

namespace kavro::test {

namespace {

// Holds a reference to the object that made it, so it must not be used after that object is gone.
// Answers are read at the moment of the call, and a test may therefore change them after the
// component was created.
class NFeFechamento : public edoc::TspdNFe {
public:
    NFeFechamento(ComponentesFechamento& c, int empresa) : c_(c), empresa_(empresa) {}
    QString CNPJ() const override { return c_.empresas.value(empresa_).first; }
    QString UF() const override { return c_.empresas.value(empresa_).second; }
    QString DiretorioTemplates() const override { return {}; }
    QString ConsultarDistribuicaoDFeChave(const QString& uf, const QString& cnpj, const QString& chave) override
    {
        // The company number is filled in first because it is an int and the remaining texts go in
        // together. Company 1 in SP gives "distribuicao 1 SP" followed by the CNPJ and the key.
        c_.chamadas << QStringLiteral("distribuicao %1 %2 %3 %4").arg(empresa_).arg(uf, cnpj, chave);
        return c_.distribuicao;
    }
    // Nothing is unpacked: the packed text is the key under which the test stored the XML to be
    // returned.
    QString DescompactarXMLZip(const QString& zip) override { return c_.descompactados.value(zip); }
    QString EnviarManifestacaoDestinatario(int tipo, const QString& chave, const QString& cnpj, const QString& justificativa,
                                           const QString&, int sequencia, const QString&, const QString& orgao) override
    {
        // Records company, event type, key, CNPJ, justification, sequence and agency, in that
        // order. The two unnamed parameters are left out of the line, so a test cannot check them
        // through it.
        c_.chamadas << QStringLiteral("manifestacao %1 %2 %3 %4 %5 %6 %7")
                           .arg(empresa_)
                           .arg(tipo)
                           .arg(chave, cnpj, justificativa)
                           .arg(sequencia)
                           .arg(orgao);
        return c_.manifestacao;
    }
    void ExportarDanfe(const QString&, const QString&, const QString&, int, const QString&, bool) override {}

private:
    ComponentesFechamento& c_;
    int empresa_;
};

// Of the service calls only ConsultarCT is recorded and answered from the prepared data. The
// others return empty text or do nothing, and leave no trace in the call list.
class CTeFechamento : public edoc::TspdCTe {
public:
    CTeFechamento(ComponentesFechamento& c, int empresa) : c_(c), empresa_(empresa) {}
    QString CNPJ() const override { return c_.empresas.value(empresa_).first; }
    QString UF() const override { return c_.empresas.value(empresa_).second; }
    QString ConsultarCT(const QString& chave) override
    {
        c_.chamadas << QStringLiteral("cte %1 %2").arg(empresa_).arg(chave);
        return c_.consultaCTe;
    }
    QString ConsultarDistribuicaoDFe(const QString&, const QString&, edoc::TipoNSU, const QString&) override { return {}; }
    QString DescompactarXMLZip(const QString&) override { return {}; }
    QString EnviarDesacordo(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void ExportarDACTEParaPDF(const QString&, const QString&, const QString&, int) override {}

private:
    ComponentesFechamento& c_;
    int empresa_;
};

} // namespace

// The current factories are kept in the initializer, before the body overwrites them; taken any
// later, they would already be the doubles. The lambdas capture this object's address, so it must
// not move while they are installed.
ComponentesFechamento::ComponentesFechamento() : anteriores_(edoc::fabricasComponentesFiscais())
{
    edoc::fabricasComponentesFiscais().nfe = [this](int empresa) { return std::unique_ptr<edoc::TspdNFe>(new NFeFechamento(*this, empresa)); };
    edoc::fabricasComponentesFiscais().cte = [this](int empresa) { return std::unique_ptr<edoc::TspdCTe>(new CTeFechamento(*this, empresa)); };
}

// Puts back the factories found at construction. If two of these objects overlap, they have to end
// in reverse order, or the older doubles would be reinstated.
ComponentesFechamento::~ComponentesFechamento() { edoc::fabricasComponentesFiscais() = anteriores_; }

QString ComponentesFechamento::respostaEvento(const QString& status, const QString& motivo)
{
    // Two status codes sit at different levels: the outer one is fixed at 128, and the one the
    // test chooses is inside infEvento. Code that read the outer one would see 128 whatever
    // `status` is.
    return QStringLiteral("<nfeRecepcaoEventoResult><retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>128</cStat>"
                          "<retEvento><infEvento><cStat>%1</cStat><xMotivo>%2</xMotivo></infEvento></retEvento>"
                          "</retEnvEvento></nfeRecepcaoEventoResult>")
        .arg(status, motivo);
}

} // namespace kavro::test
