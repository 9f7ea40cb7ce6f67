#pragma once
// The fixture of the manager's document tests: the native manager's database start (company 1, the
// user JOAO, the simulator) and a statement runner for texts made in the test.
#include "GerenciadorNativoTeste.h"
#include "core/CoreDbTest.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Elements.h"
#include "printing/IImpressaoDocumentos.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <QCoreApplication>
#include <QEvent>

namespace kavro::test {

// A paper a manager printed, on the printer (true) or in the viewer, with the texts of its pages.
struct SaidaPapelTeste {
    report::Document documento;
    bool naImpressora = false;
    QString texto() const
    {
        QStringList t;
        for (const report::Page& p : documento.pages)
            t << p.texts();
        return t.join(QLatin1Char('\n'));
    }
};

// The document-print dialog as the CT-e tabs' "Documentos" opens it: the CT-e it was given under key
// 16 (in order) go into `chave16`, then the manager that opened it prints the freight letter.
class DocumentosCTeGravados : public printing::IeDocImpressaoDocumentos {
public:
    explicit DocumentosCTeGravados(QStringList& chave16) : chave16_(chave16) {}
    void setGerenciador(printing::IGerenciadorDocumentosCTe* g) override { g_ = g; }
    int ShowModal() override
    {
        db::Query q;
        q.sql() << "SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 16 ORDER BY NUMERO";
        q.open();
        for (; !q.eof(); q.next())
            chave16_ << q.field(0).asString();
        g_->imprimeCartaFrete(true);
        return QDialog::Accepted;
    }

private:
    QStringList& chave16_;
    printing::IGerenciadorDocumentosCTe* g_ = nullptr;
};

// The trip of the freight-letter tests: trip 1 of company 1, its carrier 701 (the CT-e's issuer), the
// subcontracted driver 702 and the payer 703.
template <class Exec>
void preparaViagemCartaFreteTeste(Exec&& exec)
{
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, ENDERECO, NUMERO, CEP, CIDADE, UF) VALUES (701, 'Transportes do Frigorífico',"
         " '11222333000181', 'Rua A', '100', '60000100', 'Fortaleza', 'CE')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (702, 'José Caminhoneiro', '12345678909')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (703, 'Cliente Pagador SA')");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (1, 1)");
}

// A subcontracted CT-e of trip 1 with its letter (letter key = CT-e id; its number is the series and
// the CT-e's number): total 1,000.00, insurance 10, toll 20, INSS 30, SEST/SENAT 5, IRRF 15, advance
// 100, so the balance is 820.00.
template <class Exec>
void insereCTeCartaFreteTeste(Exec&& exec, int id, const char* situacao, int forma, const char* ciot = nullptr, int numero = 0,
                              const char* serie = "1")
{
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                        " FORMA_EMISSAO, CHAVE_ACESSO, FECHADO, TOMADOR_PAPEL, TOMADOR_ID_ENTIDADE, ID_ENTIDADE_SUBCONTRATADO,"
                        " SUBCONTRATADO_ADIANTAMENTO, PRODUTO_PREDOMINANTE, DATA_EMISSAO) VALUES (%1, 1, 701, 'CTE', '%4', %5, '%2', %3,"
                        " '2326121122233300018157001000000%1', 1, 4, 703, 702, 100, 'CARNE BOVINA', '2026-12-10')")
             .arg(id)
             .arg(QLatin1String(situacao))
             .arg(forma)
             .arg(QLatin1String(serie))
             .arg(numero ? numero : id)
             .toUtf8()
             .constData());
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, REGISTRO_CIOT,"
                        " CARTA_FRETE_SEGURO_VALOR, CARTA_FRETE_PEDAGIO_VALOR, VALOR_INSS_SUBCONTRATADO, VALOR_SEST_SENAT_SUBCONTRATADO,"
                        " VALOR_IRRF_SUBCONTRATADO) VALUES (%1, 1, %1, %2, 10, 20, 30, 5, 15)")
             .arg(id)
             .arg(ciot ? QStringLiteral("'%1'").arg(QLatin1String(ciot)) : QStringLiteral("NULL"))
             .toUtf8()
             .constData());
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, TOTAL_SUBCONTRATACAO, VALOR_SUBCONTRATACAO)"
                        " VALUES (%1, %1, 1000, 1000)")
             .arg(id)
             .toUtf8()
             .constData());
}

class GerenciadorDocumentosDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        preparaGerenciadorNativoTeste(db());
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CoreDbTest::TearDown();
    }
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;
};

} // namespace kavro::test
