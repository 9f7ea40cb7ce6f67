#pragma once
// Small processed documents of our own for the simulator's tests, and the fixtures' processed ones.
#include "FakeEdocService.h"
#include "ScopedSettings.h"
#include "TextoPdf.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Renderer.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

namespace kavro::test {

inline const QString kChaveNFe = QStringLiteral("35240511222333000181550010000001231000001238");
inline const QString kChaveCTe = QStringLiteral("35240511222333000181570010000004561000004567");

inline QString nfeProcessada(const QString& chave = kChaveNFe, const QString& protocolo = QStringLiteral("135240000000123"))
{
    return QStringLiteral(
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\">"
               "<ide><serie>1</serie><nNF>123</nNF><dhEmi>2024-05-02T10:00:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
               "<emit><CNPJ>11222333000181</CNPJ><xNome>Frigorífico Exemplo Ltda</xNome><IE>110042490114</IE></emit>"
               "<dest><CNPJ>44555666000199</CNPJ><xNome>Kavro Carnes</xNome></dest>"
               "<total><ICMSTot><vNF>1500.00</vNF></ICMSTot></total></infNFe></NFe>"
               "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>%1</chNFe><dhRecbto>2024-05-02T10:05:00-03:00</dhRecbto>"
               "<nProt>%2</nProt><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>")
        .arg(chave, protocolo);
}

inline QString cteProcessado(const QString& chave = kChaveCTe)
{
    return QStringLiteral(
               "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe%1\" versao=\"4.00\">"
               "<ide><serie>1</serie><nCT>456</nCT><dhEmi>2024-05-03T08:00:00-03:00</dhEmi><toma3><toma>3</toma></toma3></ide>"
               "<emit><CNPJ>99888777000166</CNPJ><xNome>Transportes Exemplo</xNome></emit>"
               "<dest><CNPJ>44555666000199</CNPJ><xNome>Kavro Carnes</xNome></dest>"
               "<vPrest><vTPrest>350.00</vTPrest></vPrest></infCte></CTe>"
               "<protCTe versao=\"4.00\"><infProt><chCTe>%1</chCTe><dhRecbto>2024-05-03T08:10:00-03:00</dhRecbto>"
               "<nProt>335240000000456</nProt><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>")
        .arg(chave);
}

// The key of the plant's CT-e of a number (company 11.222.333/0001-81, CE, model 57, series 1).
inline QString chaveCTeTeste(int numero)
{
    return QStringLiteral("2326121122233300018157001%1%2%3").arg(numero, 9, 10, QLatin1Char('0')).arg(1).arg(numero, 8, 10, QLatin1Char('0'))
        + QStringLiteral("0");
}

// The plant's fiscal parameters for the simulator's components (11.222.333/0001-81, CE, its certificate).
inline edoc::ParametrosFiscaisEmpresa parametrosFiscaisTeste()
{
    edoc::ParametrosFiscaisEmpresa p;
    p.CNPJ = QStringLiteral("11222333000181");
    p.UF = QStringLiteral("CE");
    p.caminhoCertificado = QStringLiteral("/certificados/frigo.pfx");
    return p;
}

// The simulated CT-e component of that company with its certificate, its XML folder `pastaXml`.
inline std::unique_ptr<edoc::TspdCTe> spdCTeTeste(const QString& pastaXml = {})
{
    auto spd = edoc::simulador::criaSpdCTeSimulado(parametrosFiscaisTeste());
    spd->configuracao().DiretorioXml = pastaXml;
    return spd;
}

// The fiscal components' configuration folder of a test: the setting points at a folder of its own
// while the object lives, holding the four kinds' files with `conteudo`.
class PastaConfiguracaoFiscal {
public:
    explicit PastaConfiguracaoFiscal(ScopedSettings& settings, const QString& conteudo = QStringLiteral("[Componente]\nAmbiente=Homologacao\n"))
    {
        settings.set(QStringLiteral("edoc/pasta_configuracao_fiscal"), dir_.path());
        for (const char* nome : {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini", "nfceConfig.ini"})
            escreve(QLatin1String(nome), conteudo);
    }
    void escreve(const QString& arquivo, const QString& conteudo) const
    {
        QFile f(dir_.filePath(arquivo));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(conteudo.toUtf8());
    }
    void remove(const QString& arquivo) const { QFile::remove(dir_.filePath(arquivo)); }
    QString caminho(const QString& arquivo = {}) const { return arquivo.isEmpty() ? dir_.path() : dir_.filePath(arquivo); }

private:
    QTemporaryDir dir_;
};

// The service's face answers from the simulator's registry: the situations of the normal and the
// contingency servers (the modes moNormal and moSVCAN) and the company's certificate expiry.
inline void ligaAoSimulador(FakeEdocService& s, edoc::simulador::RegistroSefaz& r)
{
    FakeEdocService::Sefaz sefaz;
    sefaz.situacao = [&r](const QString&, bool contingencia) {
        const auto st = r.statusDoModo(contingencia ? edoc::moSVCAN : edoc::moNormal);
        if (!st)
            return QStringLiteral("107|Servico em Operacao");
        return st->falha ? QStringLiteral("999|") + st->mensagem : st->cStat + QLatin1Char('|') + st->xMotivo;
    };
    sefaz.vencimentoCertificado = [&r](const QString& cnpj) { return r.vencimentoCertificado(cnpj); };
    s.ligaSefaz(sefaz);
}

inline QString leArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Where a send fails and whether its document is then put back as it was: before the transmission (its
// TX2, no operation of the component; its conversion; its signature) it is, in the transmission itself
// it is not (the authority may have it).
struct FalhaDoEnvioTeste {
    const char* nome;
    std::optional<edoc::simulador::Operacao> operacao;
    bool devolvido;
};
inline const std::vector<FalhaDoEnvioTeste>& falhasDoEnvioTeste()
{
    using edoc::simulador::Operacao;
    static const std::vector<FalhaDoEnvioTeste> falhas{
        {"tx2", std::nullopt, true},
        {"conversao", Operacao::Conversao, true},
        {"assinatura", Operacao::Assinatura, true},
        {"envio", Operacao::Envio, false},
    };
    return falhas;
}

// What a send writes on a CT-e (KAVRO_FIS.CTE) or a manifest (KAVRO_FIS.MDFE) before transmitting it,
// as "state|transmitting user|emission form|contingency date|contingency reason", a null as empty.
inline std::string estadoEnvioTeste(const db::Database& db, const char* tabela, int id)
{
    const bool cte = QLatin1String(tabela) == QLatin1String("KAVRO_FIS.CTE");
    db::Query q(db);
    q.sql() << QStringLiteral("SELECT %1, USUARIO_TRANSMISSAO, FORMA_EMISSAO, CONTINGENCIA_DATA, CONTINGENCIA_JUSTIFICATIVA FROM %2 WHERE %3 = :id")
                   .arg(cte ? QStringLiteral("SITUACAO") : QStringLiteral("SITUACAO_MDFE"), QLatin1String(tabela),
                        cte ? QStringLiteral("ID_CTE") : QStringLiteral("ID_MDFE"));
    q.paramByName("id").setAsInteger(id);
    q.open();
    QStringList c;
    for (int i = 0; !q.eof() && i < q.fieldCount(); ++i)
        c << q.field(i).asString();
    return c.join(QLatin1Char('|')).toStdString();
}
inline std::string estadoEnvioCTeTeste(const db::Database& db, int id) { return estadoEnvioTeste(db, "KAVRO_FIS.CTE", id); }
inline std::string estadoEnvioMDFeTeste(const db::Database& db, int id) { return estadoEnvioTeste(db, "KAVRO_FIS.MDFE", id); }

// The text pdftotext reads from the document written as PDF; empty when either fails.
inline QString textoDoPdf(const report::Document& d)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("copia.pdf"));
    if (!report::writePdf(d, pdf))
        return {};
    return textoDoArquivoPdf(pdf);
}

} // namespace kavro::test
