// The rules of the fiscal-document managers that need no control and no database: the mode lists by
// state, the emission forms of a mode's text, the service's status text and mode confirmation, the
// contingency reasons, the EPEC control's timer, the certificate notice, the exception replies and
// the workstation files.
#include "ScopedSettings.h"
#include "platform/core/ErrorHandler.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/rotas/componente/ConfiguracaoGerenciadorEdoc.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::edoc;

// Feeds literal inputs to the rule functions and compares the returned lists, optionals, structs
// and texts with literal results. Most tests run a table of local Caso rows through one function,
// and the failing row's input is streamed into the message so a broken row can be told from its
// neighbours. The tests share no state and can run in any order. Only the workstation test touches
// the disk, and it first points the configuration folder at a temporary directory.
TEST(RegrasGerenciadorEdoc, TheModeListsFollowTheCompanysState)
{
    struct Caso {
        const char* uf;
        QStringList modos;
        const char* rotulo;
    } const casos[] = {
        {"CE", {"Normal", "SVC-AN", "EPEC"}, "Situação SVC-AN"},
        {"SP", {"Normal", "SVC-AN", "EPEC"}, "Situação SVC-AN"},
        {"PR", {"Normal", "SVC-RS", "EPEC"}, "Situação SVC-RS"},
        {"BA", {"Normal", "SVC-RS", "EPEC"}, "Situação SVC-RS"},
        {"XX", {"Normal", "EPEC"}, ""},
        {"", {"Normal", "EPEC"}, ""},
    };
    // A state with no contingency server, here "XX" or an empty text, still gets a list: the SVC
    // entry drops out, "Normal" and "EPEC" stay, and the label is empty.
    for (const Caso& c : casos) {
        const ListaModosEmissao l = listaModosNFe(QString::fromLatin1(c.uf));
        EXPECT_EQ(l.modos, c.modos) << c.uf;
        EXPECT_EQ(l.rotuloContingencia, QString::fromUtf8(c.rotulo)) << c.uf;
        EXPECT_EQ(l.indiceFSDA, -1) << "an NF-e list has no FS-DA entry to disable: " << c.uf;
    }
    const ListaModosEmissao sp = listaModosCTe(QStringLiteral("SP"));
    EXPECT_EQ(sp.modos, (QStringList{"Normal", "FS-DA", "SVC-SP", "EPEC", "NFF"}));
    EXPECT_EQ(sp.rotuloContingencia, QStringLiteral("Situação SVC-SP"));
    // The index is a position in the list above: "Normal" is 0, so "FS-DA" is 1. The two must move
    // together if the order of the modes changes.
    EXPECT_EQ(sp.indiceFSDA, 1);
    EXPECT_EQ(listaModosCTe(QStringLiteral("RS")).modos, (QStringList{"Normal", "FS-DA", "SVC-RS", "EPEC", "NFF"}));
    EXPECT_EQ(listaModosNFCe().modos, QStringList{"Normal"});

    // The server agrees with the list of the same state: CE lists "SVC-AN" and gives moSVCAN. For
    // the unserved "EX" the two documents differ: NF-e answers moNormal, CT-e an empty optional,
    // so a CT-e caller has to test the result before using it.
    EXPECT_EQ(servidorContingenciaNFe(QStringLiteral("CE")), moSVCAN);
    EXPECT_EQ(servidorContingenciaNFe(QStringLiteral("GO")), moSVCRS);
    EXPECT_EQ(servidorContingenciaNFe(QStringLiteral("EX")), moNormal);
    EXPECT_EQ(servidorContingenciaCTe(QStringLiteral("MG")), moSVCSP);
    EXPECT_EQ(servidorContingenciaCTe(QStringLiteral("RS")), moSVCRS);
    EXPECT_FALSE(servidorContingenciaCTe(QStringLiteral("EX")).has_value());
}

// The same text can carry another code in the other document: "EPEC" is 4 for NF-e and 2 for CT-e,
// so the two functions cannot stand in for each other. An unknown NF-e text such as "SCAN" falls
// back to code 1, "Normal"; an unknown CT-e text gives no form.
TEST(RegrasGerenciadorEdoc, TheEmissionFormOfAModesText)
{
    struct Caso {
        const char* texto;
        int codigo;
        const char* descricao;
    } const nfe[] = {{"Normal", 1, "Normal"}, {"FS-DA", 5, "FS-DA"}, {"SVC-AN", 6, "SVC-AN"}, {"SVC-RS", 7, "SVC-RS"},
                     {"EPEC", 4, "EPEC"},     {"SCAN", 1, "Normal"},  {"", 1, "Normal"}};
    for (const Caso& c : nfe) {
        const TFormaEmissao f = formaEmissaoNFe(QString::fromLatin1(c.texto));
        EXPECT_EQ(f.codigo, c.codigo) << c.texto;
        EXPECT_EQ(f.descricao, QString::fromLatin1(c.descricao)) << c.texto;
    }
    const Caso cte[] = {{"Normal", 1, "Normal"}, {"FS-DA", 5, "FS-DA"}, {"SVC-RS", 7, "SVC-RS"},
                        {"SVC-SP", 8, "SVC-SP"}, {"EPEC", 2, "EPEC"},   {"NFF", 3, "NFF"}};
    for (const Caso& c : cte) {
        const auto f = formaEmissaoCTe(QString::fromLatin1(c.texto));
        // ASSERT leaves the test when the optional is empty, so the next line does not dereference
        // an empty value.
        ASSERT_TRUE(f.has_value()) << c.texto;
        EXPECT_EQ(f->codigo, c.codigo) << c.texto;
    }
    // The text is matched whole: "FS-DA" gives 5, but the same entry with its disabled suffix
    // gives nothing.
    EXPECT_FALSE(formaEmissaoCTe(QStringLiteral("FS-DA (Desabilitado)")).has_value());

    // Upper and lower case do not matter here. "FS-DA" has an emission form, code 5, but no NF-e
    // operation mode, so the result is empty.
    EXPECT_EQ(modoOperacaoNFe(QStringLiteral("normal")), moNormal);
    EXPECT_EQ(modoOperacaoNFe(QStringLiteral("Svc-An")), moSVCAN);
    EXPECT_EQ(modoOperacaoNFe(QStringLiteral("EPEC")), moEPEC);
    EXPECT_FALSE(modoOperacaoNFe(QStringLiteral("FS-DA")).has_value());
    // The flag adds the word "Contingência" before the mode and, after a carriage return, the
    // request for a reason; without it only the mode's name follows.
    EXPECT_EQ(mensagemModoAlterado(true, QStringLiteral("EPEC")),
              QStringLiteral("Modo de Emissão alterado com sucesso para Contingência EPEC\rInforme o Motivo da Contingência."));
    EXPECT_EQ(mensagemModoAlterado(false, QStringLiteral("Normal")), QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
}

TEST(RegrasGerenciadorEdoc, TheServicesStatusTextIsReadByItsMarks)
{
    const QString fs = QStringLiteral("AMBIENTE=Homologacao\r\nMODOATUAL=FS\r\nSCAN=107|Servico|em;Operacao\r\n"
                                      "NORMAL=108|Servico Paralisado\r\n[Estatística]\r\nEnviadas=3");
    // Each value is cut out between one mark and the next. From "107|Servico|em;Operacao" the
    // first four characters go and the remaining "|" and ";" become blanks. The NORMAL value ends
    // before the statistics block.
    const StatusServicoEdoc s = lerStatusServico(fs);
    EXPECT_EQ(s.ambiente, QStringLiteral("Homologacao"));
    EXPECT_EQ(s.modo, QStringLiteral("FS"));
    EXPECT_EQ(s.indiceModo, 1);
    EXPECT_EQ(s.scan, QStringLiteral("Servico em Operacao")) << "four characters after SCAN= are skipped";
    EXPECT_EQ(s.sefaz, QStringLiteral("Servico Paralisado"));

    // Mode names are compared with their case, so "normal" gives no index although modoOperacaoNFe
    // accepts it. SVCAN and SVCRS share index 2, as FS and FSDA share 1.
    struct Caso {
        const char* modo;
        std::optional<int> indice;
    } const casos[] = {{"Normal", 0}, {"FSDA", 1}, {"SVCAN", 2}, {"SVCRS", 2}, {"EPEC", 3}, {"normal", std::nullopt}, {"DPEC", std::nullopt}};
    // The four blanks after SCAN= and NORMAL= take the place of a status code and its separator,
    // which the reader skips.
    for (const Caso& c : casos)
        EXPECT_EQ(lerStatusServico(QStringLiteral("AMBIENTE=Producao MODOATUAL=%1 SCAN=    x NORMAL=    y").arg(QLatin1String(c.modo))).indiceModo,
                  c.indice)
            << c.modo;

    // With a delimiter the text after it is taken, without one the whole reply; both are trimmed.
    EXPECT_EQ(textoConfirmacaoModo(QStringLiteral("OK|  Modo alterado para EPEC  "), QStringLiteral("|")), QStringLiteral("Modo alterado para EPEC"));
    EXPECT_EQ(textoConfirmacaoModo(QStringLiteral("  sem delimitador "), QStringLiteral("|")), QStringLiteral("sem delimitador"));
}

TEST(RegrasGerenciadorEdoc, TheContingencyReasonsAreSplitAndTrimmed)
{
    // Splitting at ";" gives six parts here; three are empty once trimmed and are dropped, so
    // doubled or trailing separators add no blank reason.
    EXPECT_EQ(motivosContingencia(QStringLiteral(" Falta de energia ;; SEFAZ fora do ar;   ;Link de internet;")),
              (QStringList{"Falta de energia", "SEFAZ fora do ar", "Link de internet"}));
    EXPECT_TRUE(motivosContingencia(QString()).isEmpty());
}

// The first argument switches the control on, the second is the interval in minutes and the third
// asks for the timer: 5 * 60 * 1000 = 300000 ms.
TEST(RegrasGerenciadorEdoc, TheEpecControlsTimer)
{
    const ControleContingenciaEPEC cinco = controleContingenciaEPEC(1, 5, true);
    EXPECT_TRUE(cinco.timerLigado);
    EXPECT_EQ(cinco.intervaloMs, 300000);
    EXPECT_FALSE(cinco.semIntervalo);
    EXPECT_FALSE(controleContingenciaEPEC(1, 5, false).timerLigado);
    // An interval of 0 is reported through semIntervalo and the timer stays off; a Qt timer with
    // interval 0 would fire on each pass of the event loop.
    const ControleContingenciaEPEC zero = controleContingenciaEPEC(1, 0, true);
    EXPECT_TRUE(zero.semIntervalo);
    EXPECT_FALSE(zero.timerLigado);
    for (bool pedido : {true, false}) {
        const ControleContingenciaEPEC desligado = controleContingenciaEPEC(0, 5, pedido);
        EXPECT_FALSE(desligado.timerLigado);
        EXPECT_FALSE(desligado.semIntervalo);
    }
}

// The limit of 50 is exclusive: with 50 days left there is no notice, with 49 there is one in red.
// Day 0 has its own text and a negative count means expired. Today's date is an argument, so the
// result does not depend on the machine's clock.
TEST(RegrasGerenciadorEdoc, TheCertificateNoticeCountsTheDaysLeft)
{
    const QDate hoje(2026, 12, 17);
    struct Caso {
        int dias;
        const char* aviso;
        bool vermelha;
    } const casos[] = {
        {50, "", false},
        {49, "Faltam 49 Dia(s) para vencer o Certificado Digital!", true},
        {1, "Faltam 1 Dia(s) para vencer o Certificado Digital!", true},
        {0, "O Certificado Digital Vence Hoje!", true},
        {-3, "O Certificado Digital expirou!", true},
    };
    for (const Caso& c : casos) {
        const AvisoCertificado a = avisoVencimentoCertificado(hoje.addDays(c.dias), hoje, 50);
        EXPECT_EQ(a.aviso, QString::fromUtf8(c.aviso)) << c.dias;
        EXPECT_EQ(a.dataVermelha, c.vermelha) << c.dias;
        EXPECT_EQ(a.data, hoje.addDays(c.dias).toString(QStringLiteral("dd/MM/yyyy")));
    }
    // A missing date is not treated as expired: it has its own notice and leaves the date text
    // empty.
    const AvisoCertificado nenhum = avisoVencimentoCertificado(std::nullopt, hoje, 50);
    EXPECT_EQ(nenhum.aviso, QStringLiteral("Data de Validade do Certificado não encontrada!"));
    EXPECT_TRUE(nenhum.data.isEmpty());

    // The piece kept runs from "certificado vencido" to just before the hyphen, which is why the
    // expected text ends in a blank.
    EXPECT_EQ(textoCertificadoVencido(QStringLiteral("AMBIENTE=Producao certificado vencido em 10/12/2026 23:59:59 - renove o certificado digital")),
              QStringLiteral("Atenção! certificado vencido em 10/12/2026 23:59:59 "));
    EXPECT_FALSE(textoCertificadoVencido(QStringLiteral("AMBIENTE=Producao MODOATUAL=Normal")).has_value());
}

// A reply is split at its first two delimiters into the exception word, the class name and the
// text; the error joins the last two with a blank. Further delimiters belong to the text, so "em
// espera;de novo" stays whole.
TEST(RegrasGerenciadorEdoc, AnExceptionReplyRaisesItsCodeAndText)
{
    try {
        validaException(QStringLiteral("EXCEPTION|EspdManNFeHandleNotFoundException|Nota não encontrada"), QStringLiteral("|"));
        // FAIL records the failure and leaves the test, so a reply that raises nothing cannot pass
        // unnoticed.
        FAIL() << "an exception reply raises";
    } catch (const Error& e) {
        EXPECT_EQ(exceptionMessage(e), QStringLiteral("EspdManNFeHandleNotFoundException Nota não encontrada"));
    }
    try {
        validaException(QStringLiteral("exception;EspdManNFCeStandByException;em espera;de novo"), QStringLiteral(";"));
        FAIL() << "the word in lower case is an exception reply too";
    } catch (const Error& e) {
        EXPECT_EQ(exceptionMessage(e), QStringLiteral("EspdManNFCeStandByException em espera;de novo"));
    }
    EXPECT_NO_THROW(validaException(QStringLiteral("100|Autorizado o uso da NF-e"), QStringLiteral("|")));
    // This check finds the word anywhere in the text, in any case, and answers with a bool instead
    // of raising.
    EXPECT_TRUE(validaExceptionSemRetornarExcecao(QStringLiteral("xx Exception yy")));
    EXPECT_FALSE(validaExceptionSemRetornarExcecao(QStringLiteral("Autorizado")));

    // CRLF and a bare LF both end a line, and the closing line end adds no empty entry.
    EXPECT_EQ(linhasRespostaServico(QStringLiteral("a|b\r\nc|d\ne\r\n")), (QStringList{"a|b", "c|d", "e"}));
    // Empty fields are kept, since callers find a value by its position.
    EXPECT_EQ(camposLinhaServico(QStringLiteral("1;;3"), QStringLiteral(";")), (QStringList{"1", "", "3"}));
    EXPECT_EQ(corpoLinhasServico({QStringLiteral("a=1"), QStringLiteral("b=x y")}), QByteArray("a=1&b=x y")) << "lines are joined as they stand";
    // A blank becomes "+", "=" and "&" are escaped so they cannot split a form field, and "ç" goes
    // out as its two UTF-8 bytes; "@" and "!" stay. Values need this before corpoLinhasServico,
    // which escapes nothing.
    EXPECT_EQ(codificaValorServico(QStringLiteral("a b=c&d\r\nç@!")), QStringLiteral("a+b%3Dc%26d%0D%0A%C3%A7@!"));
}

TEST(RegrasGerenciadorEdoc, TheWorkstationFilesKeepTheirOtherLines)
{
    test::ScopedSettings settings;
    QTemporaryDir pasta;
    settings.set(QStringLiteral("edoc/pasta_configuracao_fiscal"), pasta.path());
    const QString arquivo = pasta.filePath(QStringLiteral("nfeConfig.ini"));
    {
        // The inner block destroys the QFile, which flushes and closes it before the reader opens
        // the same path.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; comentario\n[Componente]\nAmbiente=Homologacao\n\n[NFe]\nIntervaloConsulta=\n");
    }
    // Reading also writes: the empty interval becomes 5000 and the absent number of attempts 2,
    // and both land in the file while the comment, the other section and the blank line keep their
    // place.
    const ConfiguracaoConsultaNFe c = lerConfiguracaoConsultaNFe();
    EXPECT_EQ(c.intervaloConsulta, 5000);
    EXPECT_EQ(c.numeroTentativas, 2);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("; comentario\n[Componente]\nAmbiente=Homologacao\n\n[NFe]\nIntervaloConsulta=5000\nNumeroTentativas=2\n"));
    f.close();

    // Only an empty or absent value takes the default; a text that is no number raises an error
    // quoting it.
    defineValorIniTexto(arquivo, QStringLiteral("NFe"), QStringLiteral("NumeroTentativas"), QStringLiteral("tres"));
    try {
        lerConfiguracaoConsultaNFe();
        FAIL() << "a value that is no integer stops the reading";
    } catch (const Error& e) {
        EXPECT_EQ(exceptionMessage(e), QStringLiteral("'tres' não é um número inteiro válido."));
    }

    EXPECT_TRUE(impressoraLembrada().isEmpty());
    lembraImpressora(QStringLiteral("Expedição Laser"));
    EXPECT_EQ(impressoraLembrada(), QStringLiteral("Expedição Laser"));
    EXPECT_EQ(QFileInfo(arquivoPreferenciasEdoc()).fileName(), QStringLiteral("eDOC.ini"));
}

// Here the mode is a plain int and the second argument is what an unlisted name yields: "SVCAN"
// returns the 7 passed in. The numbering differs from lerStatusServico, which has no index for
// "DPEC" where this one gives 2.
TEST(RegrasGerenciadorEdoc, TheCouponServicesStatusTakesItsModeUpToScan)
{
    const QString fsda = QStringLiteral("AMBIENTE=Producao|\r\nMODOATUAL=FSDA\r\nSCAN=107|Servico em Operacao\r\n"
                                        "NORMAL=108|Servico Paralisado\r\n[Estatística]\r\nEnviadas=3");
    const TStatusNFCe s = ValidarStatusNFCe(fsda);
    EXPECT_EQ(s.Ambiente, QStringLiteral("Producao"));
    EXPECT_EQ(s.Modo, 1);
    EXPECT_EQ(s.SitScan, QStringLiteral("Servico em Operacao"));
    EXPECT_EQ(s.SitSefaz, QStringLiteral("Servico Paralisado"));
    struct Caso {
        const char* modo;
        int esperado;
    } const casos[] = {{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"DPEC", 2}, {"SCAN", 3}, {"SVCAN", 7}};
    // In the "SCAN" row the mode's name stands right before the mark SCAN=, so the cut has to look
    // for the mark with its equals sign to give 3.
    for (const Caso& c : casos)
        EXPECT_EQ(ValidarStatusNFCe(QStringLiteral("AMBIENTE=Homologacao MODOATUAL=%1 SCAN=   x NORMAL=   y").arg(QLatin1String(c.modo)), 7).Modo,
                  c.esperado)
            << c.modo;
}
