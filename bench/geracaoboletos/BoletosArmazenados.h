#pragma once
// The slip run over titles whose slips are stored, shared by the slip benchmarks: the bank, wallet,
// charge kind and customer the titles name, the stored slips of titles 1 to N, the notes of the run
// and the run itself (operation "I", while invoicing: nothing merged). The company is the caller's.
#include "BancosBench.h"

#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

namespace kavro::bench {

// Bank 237 with its agency, account, wallet and charge kind 1, customer 1 and the company's finance
// parameters (company 1).
inline void insereCobrancaBoletos(const db::Database& db)
{
    executaSqlBench(db, "INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_DOCUMENTO_BOLETO, LOCAL_PAGAMENTO,"
                        " SEQUENCIAL_CONTA_CORRENTE, OBSERVACAO_BOLETO) VALUES (237, 'BRADESCO', 'C', 'N', 'PAGAVEL', 1,"
                        " 'NF <numero nota>. Multa de <valor_multa> apos o vencimento.')");
    executaSqlBench(db, "INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) VALUES (1, 237, '1234', '5')");
    executaSqlBench(db, "INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO_CONTA, NOME,"
                        " CODIGO_CEDENTE, DIGITO_CEDENTE, NUMERO_BOLETO) VALUES (1, 1, '11111', '1', 'CONTA 237', '7654321', '9', 0)");
    executaSqlBench(db, "INSERT INTO KAVRO_FIN.CARTEIRA (ID_CARTEIRA, CARTEIRA, DIAS_PROTESTO) VALUES (1, '09', 5)");
    executaSqlBench(db, "INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, TIPO, ID_CARTEIRA, PERCENTUAL_MORA_DIARIA, MULTA)"
                        " VALUES (1, 'CO', 1, 3, 2)");
    executaSqlBench(db, "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, TIPO_PESSOA, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF)"
                        " VALUES (1, 'CLIENTE', '12.345.678/0001-95', 'J', 'RUA C', '1', 'B', '01000000', 'SAO PAULO', 'SP')");
    executaSqlBench(db, "INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, IMPRIME_COMPROVANTE_ENTREGA) VALUES (1, 0)");
}

// The notes of the first `titulos` titles under key 9.
inline void notasGeracao(const db::Database& db, int titulos)
{
    db::inTransaction(db, [&] {
        core::limpaClausulaIn(9);
        for (int n = 1; n <= titulos; ++n)
            core::insereClausulaIn(9, double(n));
    });
}

// A stored slip (a PDF of 20,000 bytes) for each of titles 1 to `titulos`, in place of any stored before.
inline void gravaBoletosArmazenados(const db::Database& db, int titulos)
{
    db::inTransaction(db, [&] {
        executaSqlBench(db, "DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO");
        const QByteArray pdf(20000, 'x');
        for (int n = 1; n <= titulos; ++n) {
            db::Query q(db);
            q.sql() << "INSERT INTO KAVRO_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO,"
                    << " BOLETO_IMPRESSO, DATA_CRIACAO, ORIGEM) VALUES (:N, :N, :NOME, :PDF, :DATA, 'A')";
            q.paramByName("N").setAsFloat(n);
            q.paramByName("NOME").setAsString(QStringLiteral("Tit%1.pdf").arg(n));
            q.paramByName("PDF").setAsBlob(pdf);
            q.paramByName("DATA").setAsDateTime(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
            q.execSql();
        }
    });
}

// One run over the titles of the notes, as invoicing runs it, timed from the call: "" or why it failed.
inline const char* geraBoletosArmazenados(benchmark::State& state)
{
    state.PauseTiming();
    framework::FormPtr<banking::boletos::TF_eDocImpressaoBoleto> form(framework::makeForm<banking::boletos::TF_eDocImpressaoBoleto>());
    form->Faturamento = 1;
    state.ResumeTiming();
    return form->GerarBoleto("A", "I", 0, QDate(2025, 3, 1), QString(), false, false, false) ? "" : "the run failed";
}

} // namespace kavro::bench
