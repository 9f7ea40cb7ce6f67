// The related-documents dialog's pages of a cattle receipt, of a producer's document typed by hand and
// of a CT-e, opened from the invoice editor.
#include "DocumentosReferenciadosTestSupport.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "inbound/vinculos/PesquisaDocumentosReferenciados.h"

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;
using inbound::TF_Nota_Entrada_Detalhe_Novo;

namespace {

using Dialogo = TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

// Shared helpers for the three dialog pages. The tests call the dialog's event handlers directly
// and then read the outcome from the current row of its MainTable.
class DocumentosProdutorDialogo : public DocumentosReferenciadosDbTest {
protected:
    // Takes the list by value, so the caller's copy keeps its order. Comparing sorted lists leaves
    // the order of the search results out of the test.
    static QStringList ordenados(QStringList l)
    {
        std::sort(l.begin(), l.end());
        return l;
    }
    // Returns a reference to the live field, so setting a value through it changes the row being
    // edited.
    static db::Field& campo(Dialogo& d, const char* nome) { return d.MainTable->fieldByName(QString::fromLatin1(nome)); }
};

TEST_P(DocumentosProdutorDialogo, TheCattleReceiptPageListsBySupplierAndFillsTheReceiptOnlyWhenNoneWasTyped)
{
    tipoDocumentos("RG");
    comDialogo(0, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
        // "<Todos>" is the first supplier offered and lists every producer's invoices; a supplier only its entity's
        QStringList fornecedores;
        // The answer is queued before the click handler runs, because the search opens inside it.
        // The list passed by pointer collects the codes that the search offered.
        responde2("Código", 0, &fornecedores);
        d.B_FORNClick(d.B_FORN);
        ASSERT_FALSE(fornecedores.isEmpty());
        EXPECT_EQ(fornecedores.first(), QStringLiteral("0"));
        EXPECT_EQ(campo(d, "DESCRICAO_FORNECEDOR").asString(), QStringLiteral("<Todos>"));
        QStringList todos, doFornecedor;
        // Answered with no value: only the offered list is wanted. Nothing may be chosen here, as
        // the check further down needs the receipt to be still empty when invoice 9640 is picked.
        responde2("Código", QVariant(), &todos);
        d.BT_NFPClick(d.BT_NFP);
        EXPECT_EQ(ordenados(todos), (QStringList{"9640", "9641"}));
        // Supplier 102 is typed, and the exit handler looks up its name. The same invoice search
        // that offered 9640 and 9641 for code 0 then offers 9640 alone.
        digita(d.edtforn, "CODIGO_FORNECEDOR", QStringLiteral("102"), [] {}, [&] { d.edtfornExit(nullptr); });
        EXPECT_EQ(campo(d, "DESCRICAO_FORNECEDOR").asString(), QStringLiteral("RANCHO D'AVILA"));
        responde2("Código", 9640, &doFornecedor);
        d.BT_NFPClick(d.BT_NFP);
        EXPECT_EQ(doFornecedor, QStringList{"9640"});
        // no receipt typed: the invoice's receipt comes with it
        EXPECT_EQ(campo(d, "ID_RECEBIMENTO_GADO").asInteger(), 9640);
        // Freight follows the receipt: 700 comes with 9640, while 9641 brings 800 in the second
        // dialog.
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_FRETE").asFloat(), 700);
        EXPECT_EQ(campo(d, "DESCRICAO_NOTA").asString(), QStringLiteral("964 - 01/03/2026"));
        // Once the invoice has supplied the receipt, its button is disabled. The search can still
        // be run below because the test calls the handler itself instead of clicking.
        EXPECT_FALSE(d.b_recebimento->isEnabled());
        // the receipt search is narrowed by the chosen invoice
        QStringList recebimentos;
        responde2("Código", QVariant(), &recebimentos);
        d.b_recebimentoClick(d.b_recebimento);
        EXPECT_EQ(recebimentos, QStringList{"9640"});
        // Drops the unsaved row, so this part leaves no document behind for the next dialog.
        d.MainTable->cancel();
    });
    comDialogo(0, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
        // a receipt typed first stays when the invoice is chosen; without an invoice the search lists every receipt with one
        QStringList recebimentos;
        // Here the receipt comes first, the reverse of the dialog above, and nothing has narrowed
        // the search yet.
        responde2("Código", 9641, &recebimentos);
        d.b_recebimentoClick(d.b_recebimento);
        EXPECT_EQ(ordenados(recebimentos), (QStringList{"9640", "9641"}));
        EXPECT_DOUBLE_EQ(campo(d, "VALOR_FRETE").asFloat(), 800);
        QStringList doRecebimento;
        digita(d.edtforn, "CODIGO_FORNECEDOR", QStringLiteral("0"), [] {}, [&] { d.edtfornExit(nullptr); });
        responde2("Código", 9641, &doRecebimento);
        d.BT_NFPClick(d.BT_NFP);
        // Code 0 would list both invoices, as it did above; the receipt already chosen narrows the
        // list to 9641.
        EXPECT_EQ(doRecebimento, QStringList{"9641"});
        EXPECT_EQ(campo(d, "ID_RECEBIMENTO_GADO").asInteger(), 9641);
        d.MainTable->cancel();
    });
}

TEST_P(DocumentosProdutorDialogo, TheProducerPagePreparesANewRowAndItsModelsSetTheSpecies)
{
    tipoDocumentos("NP");
    comDialogo(0, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
        // The issue date starts as the server's date with the time at midnight, so the day is
        // stored without an hour.
        EXPECT_EQ(campo(d, "DATA_EMISSAO").asDate(), core::dataServidor().date());
        EXPECT_EQ(campo(d, "DATA_EMISSAO").asDateTime().time(), QTime(0, 0));
        EXPECT_EQ(campo(d, "NP_MODELO_DOCUMENTO_FISCAL").asInteger(), 4);
        EXPECT_EQ(campo(d, "ESPECIE").asString(), QStringLiteral("NFP"));
        // The access key starts disabled because the new row begins with model 4, which takes
        // none.
        EXPECT_FALSE(d.DBEdit10ChaveAcesso->isEnabled());
        EXPECT_EQ(d.Q_modeloDocumentoFiscal.recordCount(), 5);
        // One entry for each of the five models offered; chave tells whether the model takes an
        // access key, which only 5 does.
        const struct {
            int modelo;
            const char* especie;
            bool chave;
        } modelos[] = {{1, "NFP", false}, {4, "NFP", false}, {5, "NFe", true}, {6, "NF", false}, {7, "GTA", false}};
        for (const auto& m : modelos) {
            SCOPED_TRACE(m.modelo);
            // The key is filled again on each round because the previous model may have cleared
            // it. Without this, the null check would pass even if the handler cleared nothing.
            campo(d, "CHAVE_ACESSO").setAsString(QStringLiteral("123"));
            campo(d, "NP_MODELO_DOCUMENTO_FISCAL").setAsFloat(m.modelo);
            // Setting the field does not stand for a choice in the list, so the handler that
            // follows a choice is called by hand.
            d.DBLookupComboBox1CloseUp(d.DBLookupComboBox1);
            EXPECT_EQ(campo(d, "ESPECIE").asString(), QString::fromLatin1(m.especie));
            EXPECT_EQ(d.DBEdit10ChaveAcesso->isEnabled(), m.chave);
            // The key is null exactly when the model takes none: "123" survives model 5 and is
            // gone after 4.
            EXPECT_EQ(campo(d, "CHAVE_ACESSO").isNull(), !m.chave);
        }
        // the farmer: not a farmer, a farmer without property, a farmer whose first property comes
        dialogs->clear();
        digita(d.DBEdit2, "CODIGO_ENTIDADE", 1001, [&] { d.DBEdit2Enter(nullptr); }, [&] { d.DBEdit2Exit(nullptr); });
        digita(d.DBEdit2, "CODIGO_ENTIDADE", 1003, [&] { d.DBEdit2Enter(nullptr); }, [&] { d.DBEdit2Exit(nullptr); });
        // One message per refused entity, in the order typed: 1001 is not a farmer, 1003 has no
        // property. Neither leaves a name or a property in the row.
        EXPECT_EQ(mensagens(), (QStringList{inbound::kMsgPecuaristaInvalidoNP, inbound::kMsgSemPropriedadeNP}));
        EXPECT_TRUE(campo(d, "NP_ID_PROPRIEDADE_RURAL").isNull());
        EXPECT_TRUE(campo(d, "CLIENTE_FORNECEDOR").isNull());
        digita(d.DBEdit2, "CODIGO_ENTIDADE", 1002, [&] { d.DBEdit2Enter(nullptr); }, [&] { d.DBEdit2Exit(nullptr); });
        EXPECT_EQ(campo(d, "CLIENTE_FORNECEDOR").asString(), QStringLiteral("RANCHEIRO"));
        // Farmer 1002 has properties 1 and 2; the first is filled in without a search.
        EXPECT_EQ(campo(d, "NP_ID_PROPRIEDADE_RURAL").asInteger(), 1);
        EXPECT_EQ(campo(d, "DESC_PROPRIEDADE_RURAL").asString(), QStringLiteral("FAZENDA"));
        // the property search lists the farmer's only; a property of another entity gives no description
        QStringList propriedades;
        responde2("Propriedade Rural", 2, &propriedades);
        d.SpeedButton12Click(d.SpeedButton12);
        EXPECT_EQ(ordenados(propriedades), (QStringList{"1", "2"}));
        EXPECT_EQ(campo(d, "DESC_PROPRIEDADE_RURAL").asString(), QStringLiteral("RETIRO"));
        // Property 3 is written straight into the field, past the search that would not have
        // offered it, so the exit handler has to deal with a foreign id.
        campo(d, "NP_ID_PROPRIEDADE_RURAL").setAsFloat(3);
        d.DBEdit3Exit(d.DBEdit3);
        EXPECT_TRUE(campo(d, "DESC_PROPRIEDADE_RURAL").isNull());
        d.MainTable->cancel();
    });
}

TEST_P(DocumentosProdutorDialogo, AnEditedProducerRowKeepsItsProperty)
{
    tipoDocumentos("NP");
    // The stored row names farmer 1002 with property 2, not the first one, so a property filled in
    // again by the dialog would be noticed.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                        " NP_NUMERO_NOTA_FISCAL_PRODUTOR, NP_ESPECIE, NP_ID_ENTIDADE, NP_ID_PROPRIEDADE_RURAL, NP_MODELO_DOCUMENTO_FISCAL)"
                        " VALUES (9680, %1, 'P', 12, 'NFP', 1002, 2, 4)")
             .arg(chave));
    // Opened with the id of the stored row instead of 0, which puts the table in Edit rather than
    // on a new row.
    comDialogo(9680, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
        EXPECT_FALSE(d.DBEdit10ChaveAcesso->isEnabled());
        // Entity 1003 has no property and was refused on a new row above. On an edited row its
        // name is taken, property 2 stays and no message appears.
        digita(d.DBEdit2, "CODIGO_ENTIDADE", 1003, [&] { d.DBEdit2Enter(nullptr); }, [&] { d.DBEdit2Exit(nullptr); });
        EXPECT_EQ(campo(d, "CLIENTE_FORNECEDOR").asString(), QStringLiteral("SIMPLES"));
        EXPECT_EQ(campo(d, "NP_ID_PROPRIEDADE_RURAL").asInteger(), 2);
        EXPECT_TRUE(mensagens().isEmpty());
        d.MainTable->cancel();
    });
}

TEST_P(DocumentosProdutorDialogo, TheCtePageFindsTheFiveRolesAndRefusesOneReferencedElsewhere)
{
    tipoDocumentos("CT");
    comDialogo(0, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
        QStringList oferecidos;
        // CT-e 9652 is chosen out of five; 9656, used further down, is not among those offered.
        responde2("CTE", 9652, &oferecidos);
        d.spbBuscaCTeClick(d.spbBuscaCTe);
        EXPECT_EQ(ordenados(oferecidos), (QStringList{"9650", "9651", "9652", "9653", "9654"}));
        EXPECT_EQ(campo(d, "TIPO").asString(), QStringLiteral("C"));
        EXPECT_EQ(campo(d, "CHAVE_ACESSO").asString(), QStringLiteral("CHAVE9652"));
        EXPECT_EQ(campo(d, "CLIENTE_FORNECEDOR").asString(), QStringLiteral("F MS"));
        // typed: one referenced by another invoice is not taken; an empty id clears the kind
        digita(d.edtNumeroCTe, "ID_CTE", 9656, [&] { d.edtNumeroCTeEnter(nullptr); }, [&] { d.edtNumeroCTeExit(nullptr); });
        // The key is still the one from the earlier choice, which shows that typing 9656 brought
        // nothing of that CT-e into the row.
        EXPECT_EQ(campo(d, "CHAVE_ACESSO").asString(), QStringLiteral("CHAVE9652"));
        digita(d.edtNumeroCTe, "ID_CTE", QVariant(), [&] { d.edtNumeroCTeEnter(nullptr); }, [&] { d.edtNumeroCTeExit(nullptr); });
        EXPECT_TRUE(campo(d, "TIPO").isNull());
        EXPECT_TRUE(campo(d, "CHAVE_ACESSO").isNull());
        // the editor's check on the CT-e page
        dialogs->clear();
        // Saving with the CT-e just cleared is stopped by an Abort after the message. The dialog
        // stays open, so the same row can be completed and saved below.
        EXPECT_THROW(d.B_GravaClick(d.B_Grava), Abort);
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Operação não permitida! CTe não informado!")});
        EXPECT_TRUE(d.isVisible());
        digita(d.edtNumeroCTe, "ID_CTE", 9654, [&] { d.edtNumeroCTeEnter(nullptr); }, [&] { d.edtNumeroCTeExit(nullptr); });
        d.B_GravaClick(d.B_Grava);
        EXPECT_FALSE(d.isVisible());
    });
    // Counted in the database after the dialog has closed: the refused save left no second row,
    // and the accepted one stored CT-e 9654 once with kind 'C'.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND ID_CTE = 9654"
                                   " AND TIPO = 'C'")
                        .arg(chave)),
              1);
    // the party is the supplier's entity, else the client's; an invoice without either lists none
    EXPECT_EQ(inbound::entidadeParteCT(101, 201), 1001);
    // Code 0 means that the invoice has no such party: without a supplier, client 201 gives entity
    // 2001, and with neither the result is 0.
    EXPECT_EQ(inbound::entidadeParteCT(0, 201), 2001);
    EXPECT_EQ(inbound::entidadeParteCT(0, 0), 0);
    db::Query q(db());
    q.sql() << inbound::sqlPesquisaCteCT();
    // Binds the same invoice with party 0. The search must then come back empty instead of
    // treating 0 as no filter and listing every CT-e.
    inbound::vinculaPesquisaCteCT(q, chave, 0);
    q.open();
    EXPECT_TRUE(q.isEmpty());
}

KAVRO_DB_TEST_SUITE(DocumentosProdutorDialogo);

} // namespace
