// The kinds' defaults, the configuration files and the company values of the fiscal components.
//
// The file is an INI of the settings the components honour, in section [Componente]: Ambiente
// ("Producao" or "Homologacao", or 1 and 2), ModoOperacao ("Normal", "FSDA", "EPEC", "SVCAN", "SVCRS",
// "SVCSP", "NFF", "Contingencia", "SCAN", "DPEC"), TipoCertificado ("ckFile", "ckMemory"), DiretorioXml,
// DiretorioTemplates, CNPJ, UF and CaminhoCertificado (a relative DiretorioXml is under the file's folder); in [Impressao]: LogotipoEmitente,
// FraseContingencia, FraseHomologacao and QtdeCopias. Other sections (the manager's [NFe]) and names
// are left alone. The certificate password is never read from the file.
#include "edoc/rotas/componente/ComponentesFiscais.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kavro::edoc {
namespace {

// Ends every refusal of a configuration file with the same prefix and the file's path. Being
// noreturn, it lets modoDoTexto finish without a return value and lets the checks below go on
// without an else.
[[noreturn]] void erroArquivo(const QString& arquivo, const QString& texto)
{
    throw Error(QStringLiteral("Erro ao carregar a configuração do componente fiscal (%1): %2").arg(arquivo, texto));
}

// Matches the trimmed, upper-cased text against the table, so "svc-an" and "SVCAN" both give
// moSVCAN. A text outside the table raises, so a misspelt mode cannot pass for normal emission.
TModoOperacao modoDoTexto(const QString& arquivo, const QString& texto)
{
    static const std::pair<const char*, TModoOperacao> modos[] = {
        {"NORMAL", moNormal}, {"FSDA", moFSDA},   {"FS-DA", moFSDA}, {"EPEC", moEPEC},  {"SVCAN", moSVCAN},
        {"SVC-AN", moSVCAN},  {"SVCRS", moSVCRS}, {"SVC-RS", moSVCRS}, {"SVCSP", moSVCSP}, {"SVC-SP", moSVCSP},
        {"NFF", moNFF},       {"CONTINGENCIA", moContingencia}, {"SCAN", moSCAN}, {"DPEC", moDPEC},
    };
    const QString t = texto.trimmed().toUpper();
    for (const auto& [nome, modo] : modos)
        if (t == QLatin1String(nome))
            return modo;
    erroArquivo(arquivo, QStringLiteral("modo de operação \"%1\" desconhecido.").arg(texto));
}

// Applies one name and value pair to the configuration. Sections and names compare without case,
// and an unknown one falls through without an error; only a known name with a value outside its
// range raises. The path is needed for the error text and as the base of a relative DiretorioXml.
void aplicaValor(const QString& arquivo, const QString& secao, const QString& nome, const QString& valor, ConfiguracaoSpd& c)
{
    const QString s = secao.toLower(), n = nome.toLower();
    if (s == QLatin1String("componente")) {
        if (n == QLatin1String("ambiente")) {
            // The accented and plain spellings are listed apart because toUpper keeps the accents.
            const QString v = valor.trimmed().toUpper();
            if (v == QLatin1String("PRODUCAO") || v == QLatin1String("PRODUÇÃO") || v == QLatin1String("1"))
                c.Ambiente = akProducao;
            else if (v == QLatin1String("HOMOLOGACAO") || v == QLatin1String("HOMOLOGAÇÃO") || v == QLatin1String("2"))
                c.Ambiente = akHomologacao;
            else
                erroArquivo(arquivo, QStringLiteral("ambiente \"%1\" desconhecido.").arg(valor));
        } else if (n == QLatin1String("modooperacao")) {
            c.ModoOperacao = modoDoTexto(arquivo, valor);
        } else if (n == QLatin1String("tipocertificado")) {
            const QString v = valor.trimmed().toLower();
            // The two accepted spellings are checked first, so below, whatever is not ckfile can
            // only be ckmemory.
            if (v != QLatin1String("ckfile") && v != QLatin1String("ckmemory"))
                erroArquivo(arquivo, QStringLiteral("tipo de certificado \"%1\" desconhecido.").arg(valor));
            c.TipoCertificado = v == QLatin1String("ckfile") ? ckFile : ckMemory;
        } else if (n == QLatin1String("diretorioxml")) {
            // a relative folder is the file's folder's
            const QString pasta = valor.trimmed();
            // An empty value stays empty; resolved, it would turn into the file's own folder. With
            // the file in /opt/host, "xml" becomes /opt/host/xml, while an absolute path is kept
            // as written.
            c.DiretorioXml = pasta.isEmpty() ? pasta : QFileInfo(arquivo).absoluteDir().absoluteFilePath(pasta);
        } else if (n == QLatin1String("diretoriotemplates")) {
            c.DiretorioTemplates = valor.trimmed();
        } else if (n == QLatin1String("cnpj")) {
            // CNPJ, UF and CaminhoCertificado taken here last only until configura assigns the
            // company's values after the load.
            c.CNPJ = valor.trimmed();
        } else if (n == QLatin1String("uf")) {
            c.UF = valor.trimmed();
        } else if (n == QLatin1String("caminhocertificado")) {
            c.CaminhoCertificado = valor.trimmed();
        }
    } else if (s == QLatin1String("impressao")) {
        if (n == QLatin1String("logotipoemitente")) {
            c.LogotipoEmitente = valor.trimmed();
        } else if (n == QLatin1String("frasecontingencia")) {
            c.FraseContingencia = valor.trimmed();
        } else if (n == QLatin1String("frasehomologacao")) {
            c.FraseHomologacao = valor.trimmed();
        } else if (n == QLatin1String("qtdecopias")) {
            bool ok = false;
            const int copias = valor.trimmed().toInt(&ok);
            // toInt clears ok for an empty text, for one that is not a number and for one too
            // large for an int, so these are refused together with zero and negative counts.
            if (!ok || copias < 1)
                erroArquivo(arquivo, QStringLiteral("quantidade de cópias \"%1\" inválida.").arg(valor));
            c.QtdeCopias = copias;
        }
    }
}

// The component loads its file (step 4 of the configuration).
void carregaArquivo(const QString& arquivo, ConfiguracaoSpd& c)
{
    // configura calls this only for a path that exists, so this test mostly catches a folder
    // bearing the file's name.
    if (!QFileInfo(arquivo).isFile())
        erroArquivo(arquivo, QStringLiteral("não é um arquivo."));
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        erroArquivo(arquivo, f.errorString());
    // Splitting at the line feed leaves the carriage return of a Windows file at the end of each
    // line; the trimmed() in the loop drops it.
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QString secao;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas[i].trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#')))
            continue;
        // A header changes the section for the lines after it. Pairs before the first header carry
        // an empty section and are ignored by aplicaValor.
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            secao = linha.mid(1, linha.size() - 2).trimmed();
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // indexOf gives -1 without an equals sign and 0 with nothing before it; both are refused.
        // The test comes before the section is looked at, so a malformed line raises in an ignored
        // section too. The message counts lines from 1.
        if (igual <= 0)
            erroArquivo(arquivo, QStringLiteral("linha %1 inválida.").arg(i + 1));
        // The cut is at the first equals sign, so a value may hold others: "FraseHomologacao=a=b"
        // gives "a=b". The value goes on untrimmed and aplicaValor trims it.
        aplicaValor(arquivo, secao, linha.left(igual).trimmed(), linha.mid(igual + 1), c);
    }
    // Recorded only after every line was accepted, since a refused line leaves by exception.
    c.ArquivoConfiguracao = arquivo;
}

// Shared body of the four configurarSpd functions, which differ only in the file name. The order
// matters: the file is loaded first and the company's values are laid over it.
void configura(TspdComponente& componente, const char* nomeArquivo, const ParametrosFiscaisEmpresa& p)
{
    const QString arquivo = QDir(pastaConfiguracaoFiscal()).filePath(QLatin1String(nomeArquivo));
    if (!QFileInfo::exists(arquivo))
        return;
    // A reference, so every assignment below changes the component itself.
    ConfiguracaoSpd& c = componente.configuracao();
    c.AtualizarArquivoServidores = false;
    carregaArquivo(arquivo, c);
    // These four are assigned without a test for empty: an empty CNPJ in the parameters also
    // replaces the one in the file. Only the logo keeps the file's value when the company has
    // none.
    c.CNPJ = p.CNPJ;
    c.UF = p.UF;
    c.CaminhoCertificado = p.caminhoCertificado;
    c.SenhaCertificado = p.senhaCertificado;
    if (!p.arquivoLogo.isEmpty())
        c.LogotipoEmitente = p.arquivoLogo;
}

// What the kinds have in common. The environment starts as homologation, so a component reaches
// production only when its file says so.
ConfiguracaoSpd padraoComum(const char* versao, TTipoCertificado certificado, int loteMaximo)
{
    ConfiguracaoSpd c;
    c.VersaoManual = QLatin1String(versao);
    c.TipoCertificado = certificado;
    c.Ambiente = akHomologacao;
    c.ModoOperacao = moNormal;
    c.MaxSizeLoteEnvio = loteMaximo;
    c.AtualizarArquivoServidores = false;
    c.DiagnosticMode = true;
    c.QtdeCopias = 1;
    return c;
}

} // namespace

QString pastaConfiguracaoFiscal()
{
    // A setting made only of blanks counts as unset and gives the executable's folder.
    const QString pasta = setting(QStringLiteral("edoc/pasta_configuracao_fiscal")).toString().trimmed();
    return pasta.isEmpty() ? QCoreApplication::applicationDirPath() : pasta;
}

ConfiguracaoSpd configuracaoPadraoNFe()
{
    ConfiguracaoSpd c = padraoComum("vm60", ckMemory, 500);
    c.AnexarPDF = true;
    c.FraseContingencia = QStringLiteral("Danfe em contingência - Impresso em decorrência de problemas técnicos");
    c.FraseHomologacao = QStringLiteral("SEM VALOR FISCAL");
    return c;
}

ConfiguracaoSpd configuracaoPadraoCTe()
{
    // Unlike the NF-e, the CT-e starts with a file certificate and with a state. That "SP" remains
    // only when there is no configuration file, as configura otherwise assigns the company's UF.
    ConfiguracaoSpd c = padraoComum("vm300", ckFile, 500);
    c.AnexarPDF = true;
    c.UF = QStringLiteral("SP");
    c.FraseContingencia = QStringLiteral("DACTE em Contingência - impresso em decorrência de problemas técnicos");
    c.FraseHomologacao = QStringLiteral("SEM VALOR FISCAL");
    return c;
}

// AnexarPDF, the state and the two phrases keep the values ConfiguracaoSpd itself starts with.
ConfiguracaoSpd configuracaoPadraoMDFe() { return padraoComum("vm30a", ckMemory, 2048); }

// The manager form has no NFC-e component of its own: the NF-e's defaults serve.
ConfiguracaoSpd configuracaoPadraoNFCe() { return configuracaoPadraoNFe(); }

void configurarSpdNFe(TspdNFe& componente, const ParametrosFiscaisEmpresa& p) { configura(componente, "nfeConfig.ini", p); }
void configurarSpdCTe(TspdCTe& componente, const ParametrosFiscaisEmpresa& p) { configura(componente, "cteConfig.ini", p); }
void configurarSpdMDFe(TspdMDFe& componente, const ParametrosFiscaisEmpresa& p) { configura(componente, "mdfeConfig.ini", p); }
void configurarSpdNFCe(TspdNFCe& componente, const ParametrosFiscaisEmpresa& p) { configura(componente, "nfceConfig.ini", p); }

} // namespace kavro::edoc
