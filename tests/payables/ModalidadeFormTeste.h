/*
 * Prepares a database and a live chain of forms for tests of the modality form. SetUp fills the
 * tables, creates the list form through the factory and reaches the detail and modality forms from
 * it. A test first adds rows with linha, then calls abre to open the list on title 1 and reload
 * its modalities, and may put one row in edit with edita. The row query belongs to the detail
 * form, so helpers and forms work on the same current row.
 */
#pragma once
// The modality form's tests: title 1 of supplier 10 (bank 237 account, a company) on the real list,
// detail and modality forms; banks 41, 237 and 341 with electronic payment and the "CNAB 240" layout;
// the dialogs scripted.
#include "TitulosPagarTeste.h"

#include "framework/widgets/FormFactory.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <memory>

namespace kavro::test {

class ModalidadeFormTeste : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip in the base SetUp only leaves that method, so it is asked for again before tables
        // and forms are touched.
        if (IsSkipped())
            return;
        formulariosTitulos();
        exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ALTERA_TITULO_PAGAR) VALUES (1, 1)");
        for (const char* b : {"(41, 'Banrisul', 'CNAB 240')", "(237, 'Bradesco', 'CNAB 240')", "(341, 'Itaú', 'CNAB 240')"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR) VALUES %1").arg(QString::fromUtf8(b)));
        // the paying banks take electronic payment files
        exec("UPDATE KAVRO_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'remessa'");
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET CODIGO_BANCO = 237, CODIGO_AGENCIA = '1234', DIGITO_AGENCIA = '3',"
             " CONTA_CORRENTE_FORNECEDOR = '123456', DIGITO_CONTA_CORRENTE = '0', TIPO_PESSOA = 'J', TIPO_CONTA = '2'"
             " WHERE CODIGO_FORNECEDOR = 10");
        titulo(1, 1000, "2026-06-10");
        titulos = framework::FormFactory<payables::ITitulo_Pagar>::create();
        // titulos owns the list form; the plain pointers taken from it here must not be used once
        // it is gone.
        lista = dynamic_cast<payables::TF_Titulo_Pagar*>(titulos.get());
        detalhe = &lista->detalhe();
        f = detalhe->modalidade();
    }

    // The list on title 1, in edit or not, and its modalities opened as the detail form's show does.
    void abre(bool edita = true)
    {
        db::Query& q = lista->Q_TituloPagarLista;
        q.close();
        q.paramByName("chave").setAsFloat(1);
        q.paramByName("empresa").setAsFloat(0);
        q.paramByName("Usuario").setAsString(QStringLiteral("JOAO"));
        for (const char* s : {"aberto", "liquidado", "vencido"})
            q.paramByName(QString::fromLatin1(s)).setAsString(QStringLiteral("S"));
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        detalhe->MainTable = &q;
        if (edita)
            q.edit();
        detalhe->reabreModalidades();
    }
    void linha(int id, const QString& colunas, const QString& valores)
    {
        // Both texts go into the SQL as they are: string values bring their own quotes, and
        // neither may be empty because a comma stands before it.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, %1)"
                            " VALUES (%2, 1, 100, %3)")
                 .arg(colunas)
                 .arg(id)
                 .arg(valores));
    }
    db::Query& m() { return detalhe->Q_Titulo_Modalidade; }
    db::Field& campo(const char* c) { return m().fieldByName(QLatin1String(c)); }
    void edita(int id)
    {
        ASSERT_TRUE(m().locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), id));
        m().edit();
    }
    QVariant fornecedor(const char* c)
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 10").arg(QLatin1String(c)));
    }

    // Declared before titulos, so it is built first and destroyed last and is still there while
    // the form is destroyed.
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<payables::ITitulo_Pagar> titulos;
    payables::TF_Titulo_Pagar* lista = nullptr;
    payables::TF_Titulo_Pagar_Detalhe* detalhe = nullptr;
    payables::TF_Titulo_Pagar_Detalhe_Modalidade* f = nullptr;
};

} // namespace kavro::test
