#pragma once
// The NF-e component of the import's tests, installed behind criarSpdNFe while it lives.
#include "edoc/motor/IFiscalComponents.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace kavro::test {

// The NF-e component behind criarSpdNFe for the save's tests: the recipient's manifestation answered
// with the scripted reply (registered, "135", unless a test says otherwise); each call recorded.
struct ManifestacaoTeste {
    QString resposta = respostaEvento(QStringLiteral("135"), QStringLiteral("Evento registrado e vinculado a NF-e"));
    QStringList chamadas;   // "<company> <event> <key> <CNPJ> <justification> <sequence> <zone> <organ>"
    QString dataHora;       // the last event time sent

    static QString respostaEvento(const QString& status, const QString& motivo)
    {
        return QStringLiteral("<nfeRecepcaoEventoResult><retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>128</cStat>"
                              "<retEvento><infEvento><cStat>%1</cStat><xMotivo>%2</xMotivo></infEvento></retEvento></retEnvEvento>"
                              "</nfeRecepcaoEventoResult>")
            .arg(status, motivo);
    }

    class Componente : public edoc::TspdNFe {
    public:
        Componente(ManifestacaoTeste& m, int empresa) : m_(m), empresa_(empresa) {}
        QString CNPJ() const override { return QStringLiteral("44555666000199"); }
        QString UF() const override { return QStringLiteral("MT"); }
        QString DiretorioTemplates() const override { return {}; }
        QString ConsultarDistribuicaoDFeChave(const QString&, const QString&, const QString&) override { return {}; }
        QString DescompactarXMLZip(const QString&) override { return {}; }
        QString EnviarManifestacaoDestinatario(int tipo, const QString& chave, const QString& cnpj, const QString& justificativa,
                                               const QString& dataHora, int sequencia, const QString& fuso, const QString& orgao) override
        {
            m_.dataHora = dataHora;
            m_.chamadas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8").arg(empresa_).arg(tipo).arg(chave, cnpj, justificativa).arg(sequencia).arg(fuso, orgao);
            return m_.resposta;
        }
        void ExportarDanfe(const QString&, const QString&, const QString&, int, const QString&, bool) override {}

    private:
        ManifestacaoTeste& m_;
        int empresa_;
    };

    ManifestacaoTeste() : anteriores_(edoc::fabricasComponentesFiscais())
    {
        edoc::fabricasComponentesFiscais().nfe = [this](int empresa) { return std::unique_ptr<edoc::TspdNFe>(new Componente(*this, empresa)); };
    }
    ~ManifestacaoTeste() { edoc::fabricasComponentesFiscais() = anteriores_; }
    ManifestacaoTeste(const ManifestacaoTeste&) = delete;
    ManifestacaoTeste& operator=(const ManifestacaoTeste&) = delete;

private:
    edoc::FabricasComponentesFiscais anteriores_;
};

} // namespace kavro::test
