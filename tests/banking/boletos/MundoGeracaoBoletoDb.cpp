#include "MundoGeracaoBoletoDb.h"

#include "core/U_KAVRO_Pdf.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {

void MundoGeracaoBoletoDb::SetUp()
{
    MundoBoletoDb::SetUp();
    if (IsSkipped())
        return;
    const char* const linhas[] = {
        "INSERT INTO KAVRO.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT)"
        " VALUES (8101, 'BOLETOS', 'cobranca@frigorifico.com.br')",
        "INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM)"
        " VALUES (8101, 8101, 'Boleto <TITULO_NUMERO_NOTA>', 'Segue o boleto de <CLIENTE_RAZAO_SOCIAL>.')",
        "UPDATE KAVRO_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 8101 WHERE CODIGO_EMPRESA = 81",
        "INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ENVIAR_EMAIL_BOLETO, ID_AUTO_TEXTO) VALUES (83, 0, 8101)",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (8101, 18101, 'CLIENTE COBRANCA')",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (8102, 18102, 'ANA CLIENTE')",
        "UPDATE KAVRO_FIN.CLIENTE SET ID_ENTIDADE = CODIGO_CLIENTE",
        "INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (8101, 8101, 'FI', 'fin1@cliente.com.br')",
        "INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (8102, 8101, 'FA', 'fat@cliente.com.br')",
        "INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (8104, 8101, 'FI', 'fin3@cliente.com.br')",
        "INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (8103, 8101, 'FI', 'fin2@cliente.com.br')",
    };
    for (const char* linha : linhas)
        exec(QString::fromUtf8(linha));
    definirSaidaBoleto(&saida);
    notificacao = std::make_unique<test::FakeNotificacao>();
    form_.reset(framework::makeForm<TF_eDocImpressaoBoleto>());
}

void MundoGeracaoBoletoDb::TearDown()
{
    form_.reset();
    notificacao.reset();
    definirSaidaBoleto(nullptr);
    MundoBoletoDb::TearDown();
}

void MundoGeracaoBoletoDb::guardaBoleto(double titulo, const QString& texto) const
{
    report::Report r;
    r.addBand(report::BandKind::Detail, 10).addText({0, 0, 100, 8}, texto);
    const QString caminho = buscarPastaTemporaria() + QStringLiteral("guardado-%1.pdf").arg(titulo);
    QFile::remove(caminho);
    ASSERT_TRUE(report::writePdf(r.layout(), caminho));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    db::Query q(db());
    q.sql() << "INSERT INTO KAVRO_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO,"
            << " BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO)"
            << " VALUES (:ID, :TITULO, :NOME, :PDF, 'BOLETO', :DATA, 'A', 10)";
    q.paramByName("ID").setAsFloat(90000 + titulo);
    q.paramByName("TITULO").setAsFloat(titulo);
    q.paramByName("NOME").setAsString(QStringLiteral("guardado-%1.pdf").arg(titulo));
    q.paramByName("PDF").setAsBlob(f.readAll());
    q.paramByName("DATA").setAsDateTime(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    q.execSql();
}

QStringList MundoGeracaoBoletoDb::boletos() const
{
    return linhas("SELECT SEQUENCIAL_TITULO_RECEBER, ORIGEM,"
                  " CASE WHEN NOME_ARQUIVO LIKE 'Tit%' THEN 'Tit' ELSE NOME_ARQUIVO END"
                  " FROM KAVRO_FIN.TITULO_RECEBER_BOLETO ORDER BY ID_TITULO_RECEBER_BOLETO");
}

int MundoGeracaoBoletoDb::paginasImpressas() const
{
    QString arquivo;
    if (!desktop.printed.isEmpty())
        arquivo = desktop.printed.back();
    else if (!desktop.opened.empty())
        arquivo = desktop.opened.back().toLocalFile();
    if (arquivo.isEmpty())
        return -1;
    return core::contaPaginasPdf(arquivo);
}

} // namespace kavro::banking::boletos::testes
