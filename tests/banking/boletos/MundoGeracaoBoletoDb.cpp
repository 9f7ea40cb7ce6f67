/*
 * Builds the slip generation fixture over the base database world and gives the tests a way to
 * seed a stored slip and to read back what a run left. The slip output is installed as a plain
 * pointer to a member of the fixture, so TearDown has to clear it before the fixture goes. Stored
 * slips are read from the table, while merged pages are counted in the file the recording desktop
 * was handed.
 */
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
    // The base SetUp may skip the test; the set-up below writes to the database, so it must not
    // run then.
    if (IsSkipped())
        return;
    dadosEmailBoleto();
    definirSaidaBoleto(&saida);
    notificacao = std::make_unique<test::FakeNotificacao>();
    form_.reset(framework::makeForm<TF_eDocImpressaoBoleto>());
}

void MundoGeracaoBoletoDb::TearDown()
{
    // The form goes first, while the output and the connection it was made with still stand.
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
    // The key is derived from the title, 8101 giving 98101, so a second slip stored for the same
    // title would repeat the key.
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
    // A print wins over an open, and the last file of either list is the one counted.
    if (!desktop.printed.isEmpty())
        arquivo = desktop.printed.back();
    else if (!desktop.opened.empty())
        arquivo = desktop.opened.back().toLocalFile();
    if (arquivo.isEmpty())
        return -1;
    return core::contaPaginasPdf(arquivo);
}

} // namespace kavro::banking::boletos::testes
