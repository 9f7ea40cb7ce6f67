#pragma once
// The related-documents dialog under test: the real dialog opened from the invoice editor's add or
// change button on invoice `chave` (supplier 101), over documents of every page:
//  - inbound invoices: `notaNE` (supplier 103, no. 9601), `notaClienteNE` (client 201, no. 9604), one
//    cancelled, one refused, one already related;
//  - loads: 9610 carried by supplier 101's entity, with outbound invoices 9611 (no. 96101) and 9612
//    (no. 96102, cancelled), and 9613 under it with invoice 9613; 9620 and 9630 of another carrier,
//    9620 with invoice 9621 of supplier 101 itself, 9630 with none for it;
//  - cattle purchases 9640 (producer invoice of supplier 102's entity) and 9641 (supplier 103's),
//    freight 'C', each with its receipt; 9642 with freight 'F';
//  - farmers: entities 1002 (properties 1 and 2) and 1003 (none) of type 5; property 3 of entity 1001;
//  - CT-es 9650 to 9654 with supplier 101's entity in each of the five roles, 9655 not authorised,
//    9656 referenced by another invoice.
#include "CabecalhoNotaTestSupport.h"

#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "platform/core/Exceptions.h"

#include <algorithm>

namespace kavro::test {

class DocumentosReferenciadosDbTest : public CabecalhoNotaDbTest {
protected:
    framework::ScopedFormFactory<inbound::INota_entrada_Detalhe_Documento_Referenciados_Novo> real{
        inbound::criaNota_entrada_Detalhe_Documento_Referenciados_Novo};
    int chave = 0;
    int notaNE = 0;
    int notaClienteNE = 0;
    int notaCancelada = 0;
    int notaRecusada = 0;
    int notaRelacionada = 0;

    void SetUp() override
    {
        CabecalhoNotaDbTest::SetUp();
        if (IsSkipped())
            return;
        chave = insereNota({.numero = 9600});
        notaNE = insereNota({.numero = 9601, .fornecedor = 103});
        notaCancelada = insereNota({.numero = 9602, .situacao = QStringLiteral("C"), .fornecedor = 103});
        notaRecusada = insereNota({.numero = 9603, .situacao = QStringLiteral("R"), .fornecedor = 103});
        notaClienteNE = insereNota({.numero = 9604, .fornecedor = 0, .cliente = 201});
        notaRelacionada = insereNota({.numero = 9605, .fornecedor = 103});
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                            " NOTA_ENTRADA_RELACIONADA) VALUES (9699, %1, 'E', %2)")
                 .arg(chave)
                 .arg(notaRelacionada));
        const char* const linhas[] = {
            "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (1, 'SIMPLES', 1003)",
            "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (2, 'DO MS', 1001)",
            "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, PLACA, UF_PLACA) VALUES (9610, 2, 'AAA1A11', 'MS')",
            "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE, SEQUENCIAL_TRANSPORTADORA) VALUES (9613, 9610, 1)",
            "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA) VALUES (9620, 1)",
            "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA) VALUES (9630, 1)",
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO,"
            " SEQUENCIAL_ROMANEIO) VALUES (9611, 96101, '1', 'NFE', 1, 202, 'A', 9610)",
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO,"
            " SEQUENCIAL_ROMANEIO) VALUES (9612, 96102, '1', 'NFE', 1, 202, 'C', 9610)",
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO,"
            " SEQUENCIAL_ROMANEIO) VALUES (9613, 96103, '1', 'NFE', 1, 202, 'A', 9613)",
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, CODIGO_EMPRESA, CODIGO_FORNECEDOR, SITUACAO,"
            " SEQUENCIAL_ROMANEIO) VALUES (9621, 96201, '1', 'NFE', 1, 101, 'A', 9620)",
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO,"
            " SEQUENCIAL_ROMANEIO) VALUES (9631, 96301, '1', 'NFE', 1, 202, 'A', 9630)",
            "INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, TIPO_FRETE) VALUES (9640, 'C')",
            "INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, TIPO_FRETE) VALUES (9641, 'C')",
            "INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, TIPO_FRETE) VALUES (9642, 'F')",
            "INSERT INTO KAVRO_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, VALOR_FRETE) VALUES (9640, 9640, 700)",
            "INSERT INTO KAVRO_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, VALOR_FRETE) VALUES (9641, 9641, 800)",
            "INSERT INTO KAVRO_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, VALOR_FRETE) VALUES (9642, 9642, 900)",
            "INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ENTIDADE, ID_ORDEM_COMPRA_GADO, ESPECIE, SERIE,"
            " NUMERO_NOTA, DATA_EMISSAO, VALOR_TOTAL) VALUES (9640, 1002, 9640, 'NFP', '1', 964, '2026-03-01', 5000)",
            "INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ENTIDADE, ID_ORDEM_COMPRA_GADO, ESPECIE, SERIE,"
            " NUMERO_NOTA, DATA_EMISSAO, VALOR_TOTAL) VALUES (9641, 1003, 9641, 'NFP', '1', 965, '2026-03-02', 6000)",
            "INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ENTIDADE, ID_ORDEM_COMPRA_GADO, ESPECIE, SERIE,"
            " NUMERO_NOTA, DATA_EMISSAO, VALOR_TOTAL) VALUES (9642, 1002, 9642, 'NFP', '1', 966, '2026-03-03', 7000)",
            "UPDATE KAVRO_VEN.ENTIDADE SET CODIGO_ENTIDADE = ID_ENTIDADE",
            "INSERT INTO KAVRO_VEN.TIPO_ENTIDADE (CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (5, 'PECUARISTA')",
            "INSERT INTO KAVRO_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, CODIGO_TIPO_ENTIDADE) VALUES (1002, 5)",
            "INSERT INTO KAVRO_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, CODIGO_TIPO_ENTIDADE) VALUES (1003, 5)",
            "INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO) VALUES (2, 1002, 'RETIRO')",
            "INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO) VALUES (3, 1001, 'OUTRA')",
        };
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
        const char* const papeis[] = {"EMITENTE_ID_ENTIDADE", "REMETENTE_ID_ENTIDADE", "DESTINATARIO_ID_ENTIDADE", "TOMADOR_ID_ENTIDADE",
                                      "EXPEDIDOR_ID_ENTIDADE"};
        for (int i = 0; i < 5; ++i)
            cte(9650 + i, papeis[i], "A");
        cte(9655, "EMITENTE_ID_ENTIDADE", "D");
        cte(9656, "EMITENTE_ID_ENTIDADE", "A");
        const int outraNota = insereNota({.numero = 9657});
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, ID_CTE)"
                            " VALUES (9698, %1, 'C', 9656)")
                 .arg(outraNota));
    }
    void cte(int id, const char* papel, const char* situacao)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, ESPECIE, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO, SITUACAO,"
                            " CHAVE_ACESSO, %2) VALUES (%1, 1, 'CTE', '2', %1, '2026-03-05', '%3', 'CHAVE%1', 1001)")
                 .arg(id)
                 .arg(QLatin1String(papel), QLatin1String(situacao)));
    }
    // The invoice's kind of related documents (Null for none) and its manual apportionment.
    void tipoDocumentos(const char* tipo, int rateioManual = 0, int nota = 0)
    {
        db::Query q(db());
        q.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = :TIPO, RATEIO_MANUAL = :RATEIO"
                << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ";
        q.paramByName("TIPO").setDataType(db::FieldType::String);
        q.paramByName("TIPO").setValue(tipo ? QVariant(QString::fromLatin1(tipo)) : QVariant());
        q.paramByName("RATEIO").setAsFloat(rateioManual);
        q.paramByName("SEQ").setAsFloat(nota ? nota : chave);
        q.execSql();
    }
    // The dialog from the editor on invoice `nota` (0: `chave`): a new row (documento 0) or the change
    // of the row `documento`; `noDialogo` acts on it while it is shown.
    void comDialogo(int documento,
                    const std::function<void(inbound::TF_Nota_Entrada_Detalhe_Novo&, inbound::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo&)>&
                        noDialogo,
                    int nota = 0)
    {
        liberaForm();
        altera(nota ? nota : chave, [&](inbound::TF_Nota_Entrada_Detalhe_Novo& e) {
            e.b_AdicionaDocumento->setEnabled(true);
            e.b_ModificaDocumento->setEnabled(true);
            bool mostrou = false;
            dialogs->answerDialog(QStringLiteral("TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo"), [&](QDialog& d) {
                mostrou = true;
                noDialogo(e, dynamic_cast<inbound::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo&>(d));
                return 0;
            });
            if (documento == 0) {
                e.b_addDocumentosRelacionadosClick(e.b_AdicionaDocumento);
            } else {
                if (!e.q_DocumentosRelacionados.active())
                    e.q_DocumentosRelacionados.open();
                ASSERT_TRUE(e.q_DocumentosRelacionados.locate(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS"), documento));
                e.B_modificaRefClick(e.b_ModificaDocumento);
            }
            EXPECT_TRUE(mostrou);
            e.MainTable->cancel();
            e.close();
        });
    }
    // Enter, the value typed into the field of the edit, exit.
    static void digita(framework::TDBEdit* edit, const char* campo, const QVariant& valor, const std::function<void()>& entra,
                       const std::function<void()>& sai)
    {
        db::Query& t = *edit->dataSource()->dataSet();
        entra();
        if (!t.editing())
            t.edit();
        t.fieldByName(QString::fromLatin1(campo)).setValue(valor);
        sai();
    }
    // Answers the next search of the second dialog: the values of `coluna` offered go to `oferecidos`;
    // the row whose `coluna` is `escolha` is chosen, none (cancel) for Null.
    void responde2(const char* coluna, const QVariant& escolha, QStringList* oferecidos = nullptr)
    {
        dialogs->answerDialog<framework::TF_PesquisaGlobal2>([=](framework::TF_PesquisaGlobal2& p) {
            const QString nome = QString::fromUtf8(coluna);
            if (oferecidos)
                for (p.Query.first(); !p.Query.eof(); p.Query.next())
                    *oferecidos << p.Query.fieldByName(nome).asString();
            if (escolha.isNull() || !p.Query.locate(nome, escolha))
                return int(QDialog::Rejected);
            return int(QDialog::Accepted);
        });
    }
    int conta(const QString& sql)
    {
        db::Query q(db());
        q.sql() << sql;
        q.open();
        return q.field(0).asInteger();
    }
    // The invoice's rows, the one related at the start left aside.
    int documentos()
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                    " AND ID_NOTA_ENTRADA_DOCUMENTOS <> 9699")
                         .arg(chave));
    }
};

} // namespace kavro::test
