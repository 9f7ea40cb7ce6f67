/*
 * Exercises the list of documents related to an inbound invoice: how rows are labelled, resolved,
 * expanded, refused, changed and deleted. The fixture wires a cached-update query so that
 * onNewRecord fills defaults from nota and beforePost applies the rules, using nota for the
 * invoice header and dialogo for the page and the chosen documents. Tests set those two objects
 * first, then usually go through adiciona(), which appends, posts and writes a row. The outcome is
 * read back with linhasNoBanco() or a reopened list, and refusals are matched against the exact
 * dialog text.
 */
#include "NotaEntradaTestSupport.h"
#include "core/U_KAVRO_ChaveAcesso.h"
#include "inbound/vinculos/DocumentosRelacionados.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"

namespace kavro::test {
namespace {

class DocumentosRelacionadosDbTest : public NotaEntradaDbTest {
protected:
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        Nota n;
        // The number is fixed because a later test types 9350 to relate the invoice to itself.
        n.numero = 9350;
        chave = insereNota(n);
        // The rules receive this header as an object, so a test can switch manual apportionment or
        // freight on by changing a field, without updating the invoice in the database.
        nota.sequencial = chave;
        nota.valorTotal = 100;
        nota.valorTotalExibido = QStringLiteral("100,00");
        nota.tipoDocumentos = QStringLiteral("NE");
        nota.categoria = 1;
        inbound::preparaUpdDocumentosRelacionados(upd);
        lista.sql() = inbound::sqlDocumentosRelacionados();
        inbound::preparaDocumentosRelacionados(lista);
        lista.setCachedUpdates(true);
        lista.setUpdateObject(&upd);
        lista.onNewRecord = [this](db::Query& q) { inbound::novoDocumentoRelacionado(q, nota); };
        lista.beforePost = [this](db::Query& q) { inbound::verificaDocumentoRelacionado(q, nota, dialogo); };
        // Counts how often the rules ask the dialog to close.
        dialogo.sair = [this] { ++saidas; };
        abre();
    }
    void abre()
    {
        lista.close();
        lista.paramByName("sequencial_nota_entrada").setAsFloat(chave);
        lista.open();
    }
    // Posts a new row typed on a page of the dialog, then writes it (the dialog's save).
    void adiciona(const QString& pagina, const QMap<QString, QVariant>& valores)
    {
        // The page tells the rules which kind of document is being entered. Both chosen keys are
        // cleared so that a selection from an earlier call cannot stand in for what this call
        // types.
        dialogo.pagina = pagina;
        dialogo.nota_entrada_relacionada = QVariant();
        dialogo.nota_saida_relacionada = QVariant();
        // Defaults are filled during the append, so the values set next override them, and a null
        // given by a test blanks a default. QMap hands the fields over in alphabetical order, not
        // in the order written.
        lista.append();
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            lista.fieldByName(it.key()).setValue(it.value());
        try {
            lista.post();
        } catch (...) {
            // Discards the refused row so the same query can take another attempt, then lets the
            // test see the exception.
            lista.cancel();
            throw;
        }
        lista.applyUpdates();
        lista.commitUpdates();
    }
    // Situations used here are "I" for an available invoice, "C" for cancelled and "R" for denied.
    // A null romaneio means the invoice is on no shipping list.
    int saida(int id, int numero, const QString& situacao, const QVariant& romaneio, const QString& serie = QStringLiteral("1"))
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                << " DATA_EMISSAO, SITUACAO, SEQUENCIAL_ROMANEIO, VALOR_TOTAL) VALUES (:ID, :N, :SERIE, 'NFE', 1, 201, :E, :S, :R, 50)";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("N").setAsFloat(numero);
        q.paramByName("SERIE").setAsString(serie);
        q.paramByName("E").setAsDate(QDate(2026, 3, 2));
        q.paramByName("S").setAsString(situacao);
        // Typed beforehand because an empty QVariant does not say what kind of null it is.
        q.paramByName("R").setDataType(db::FieldType::Float);
        q.paramByName("R").setValue(romaneio);
        q.execSql();
        return id;
    }
    // Each row becomes type|inbound|outgoing|shipping list|apportionment, with "-" for null, so a
    // stored 0 can be told from a null. "S|-|9350|9360|-" is outgoing invoice 9350 from list 9360
    // with no apportionment.
    QStringList linhasNoBanco(int nota_)
    {
        db::Query q(db());
        q.sql() << "SELECT TIPO, NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, SEQUENCIAL_ROMANEIO, VALOR_RATEIO"
                << "  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :N ORDER BY NOTA_SAIDA_RELACIONADA, ID_NOTA_ENTRADA_DOCUMENTOS";
        q.paramByName("N").setAsFloat(nota_);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(q.field(0).asString(), q.field(1).isNull() ? "-" : q.field(1).asString(),
                                                       q.field(2).isNull() ? "-" : q.field(2).asString(),
                                                       q.field(3).isNull() ? "-" : q.field(3).asString(),
                                                       q.field(4).isNull() ? "-" : q.field(4).asString());
        return out;
    }
    ui::ScriptedDialogService& dialogos() { return *dialogs; }

    int chave = 0;
    int saidas = 0;
    inbound::NotaDosDocumentos nota;
    inbound::DialogoDocumentos dialogo;
    db::UpdateSQL upd;
    db::Query lista{QStringLiteral("Data_Base")};
};

TEST_P(DocumentosRelacionadosDbTest, OneRowOfEachSourceGivesItsLabel)
{
    Nota c;
    c.numero = 9351;
    // Supplier 0 with a client makes an inbound invoice whose partner is the client, so its row
    // must show the client's name.
    c.fornecedor = 0;
    c.cliente = 201;
    const int deCliente = insereNota(c);
    Nota f;
    f.numero = 9352;
    const int deFornecedor = insereNota(f);
    saida(9350, 7001, "I", QVariant());
    exec("INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ENTIDADE, ESPECIE, SERIE, NUMERO_NOTA, DATA_EMISSAO, VALOR_TOTAL)"
         " VALUES (9350, 1002, 'NFP', '1', 321, '2026-03-03', 900)");
    exec("INSERT INTO KAVRO_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, VALOR_FRETE) VALUES (9350, 35)");
    exec("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, ESPECIE, SERIE, NUMERO_DOCUMENTO, VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (9350, 1, 'CTE', '1', 55, 80)");
    const QString insere = QStringLiteral(
        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, NOTA_ENTRADA_RELACIONADA,"
        " NOTA_SAIDA_RELACIONADA, ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO, MODELO, NP_NUMERO_NOTA_FISCAL_PRODUTOR, ID_CTE, VALOR_RATEIO)"
        " VALUES (%1, %2, %3)");
    // The nine values follow the column list from TIPO to VALOR_RATEIO; invoice keys that are
    // generated at run time are filled in with arg.
    const QString linhas[] = {
        QStringLiteral("'E', %1, NULL, NULL, NULL, NULL, NULL, NULL, NULL").arg(deCliente),
        QStringLiteral("'E', %1, NULL, NULL, NULL, NULL, NULL, NULL, NULL").arg(deFornecedor),
        QStringLiteral("'S', NULL, 9350, NULL, NULL, NULL, NULL, NULL, NULL"),
        QStringLiteral("'R', NULL, NULL, 9350, NULL, NULL, NULL, NULL, NULL"),
        QStringLiteral("'R', NULL, NULL, 9350, 9350, NULL, NULL, NULL, NULL"),
        QStringLiteral("'I', NULL, NULL, NULL, NULL, 'NFP', NULL, NULL, NULL"),
        QStringLiteral("'P', NULL, NULL, NULL, NULL, NULL, 4321, NULL, 12.5"),
        QStringLiteral("'C', NULL, NULL, NULL, NULL, NULL, NULL, 9350, NULL"),
    };
    // Keys run from 9350 in the order of the array, so 9354 is the fifth row, with a cattle
    // receipt, and 9356 the seventh, typed by hand.
    for (int i = 0; i < 8; ++i)
        exec(insere.arg(9350 + i).arg(chave).arg(linhas[i]));
    abre();
    QStringList rotulos, clientes;
    for (lista.first(); !lista.eof(); lista.next()) {
        rotulos << lista.fieldByName("TIPO").asString();
        clientes << lista.fieldByName("CLIENTE_FORNECEDOR").asString() + lista.fieldByName("DESCRICAO_FORNECEDOR").asString();
    }
    // The query returns a label in TIPO instead of the stored letter. The "I" row names a model
    // but has no producer invoice behind it, which gives the "não encontrada" text, and the
    // hand-typed row has no partner to show.
    EXPECT_EQ(rotulos, (QStringList{"Entrada", "Entrada", "Saída", "Recebimento", "Recebimento", "Inconsistência", "Nota Fiscal Produtor",
                                    "CT-e"}));
    EXPECT_EQ(clientes, (QStringList{"CLIENTE SIMPLES", "FORNECEDOR DO MS", "CLIENTE SIMPLES", "RANCHO D'AVILA", "RANCHO D'AVILA",
                                     "NFP não encontrada", "", "FORNECEDOR DO MS"}));
    ASSERT_TRUE(lista.locate("ID_NOTA_ENTRADA_DOCUMENTOS", 9354));
    // The freight comes from the cattle receipt, the description from the producer invoice's
    // number and issue date.
    EXPECT_EQ(lista.fieldByName("VALOR_FRETE").asFloat(), 35);
    EXPECT_EQ(lista.fieldByName("DESCRICAO_NOTA").asString(), QStringLiteral("321 - 03/03/2026"));
    ASSERT_TRUE(lista.locate("ID_NOTA_ENTRADA_DOCUMENTOS", 9356));
    // A hand-typed row has no document to take a total from, so its own apportionment of 12.5 is
    // shown.
    EXPECT_EQ(lista.fieldByName("VALOR_TOTAL").asFloat(), 12.5);
}

TEST_P(DocumentosRelacionadosDbTest, AShippingListInsertsItsAvailableOutgoingInvoicesUnderTheMasterOfATransfer)
{
    // List 9361 is a transfer whose master is 9360, so asking for 9360 has to bring in the
    // invoices of both.
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE, TRANSBORDO_CARGA) VALUES (9360, NULL, 0)");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE, TRANSBORDO_CARGA) VALUES (9361, 9360, 1)");
    saida(9350, 7001, "I", 9360);
    saida(9351, 7002, "I", 9360);
    saida(9352, 7003, "I", 9361);   // on the transfer list
    saida(9353, 7004, "C", 9360);   // cancelled
    saida(9354, 7005, "R", 9360);   // denied

    // Only the list number is given, with no invoice number; that is what makes the rule expand
    // the list into its invoices.
    adiciona("ts_nota_saida", {{"SEQUENCIAL_ROMANEIO", 9360}});
    EXPECT_EQ(saidas, 1);
    EXPECT_TRUE(dialogos().texts().isEmpty());
    // the row that only carried the list number is removed by the dialog's save
    exec(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND NOTA_SAIDA_RELACIONADA IS NULL").arg(chave));
    // Invoice 9352 is recorded under master 9360 although it sits on list 9361. The cancelled and
    // denied invoices are left out.
    EXPECT_EQ(linhasNoBanco(chave), (QStringList{"S|-|9350|9360|-", "S|-|9351|9360|-", "S|-|9352|9360|-"}));

    // nothing left: refused, nothing inserted
    EXPECT_THROW(adiciona("ts_nota_saida", {{"SEQUENCIAL_ROMANEIO", 9360}}), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{"Não existem notas disponíveis para o romaneio informado!"});
    EXPECT_EQ(linhasNoBanco(chave).size(), 3);
}

TEST_P(DocumentosRelacionadosDbTest, ARefusalLaterInTheSaveRollsTheShippingListRowsBack)
{
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, TRANSBORDO_CARGA) VALUES (9360, 0)");
    saida(9350, 7001, "I", 9360);
    nota.rateioManual = 1;
    {
        // The test opens the transaction because the rules leave it to the caller: when the zero
        // apportionment is refused, this rollback must leave no shipping-list rows behind.
        db::Transaction t(db());
        EXPECT_THROW(adiciona("ts_nota_saida", {{"SEQUENCIAL_ROMANEIO", 9360}, {"VALOR_RATEIO", 0}}), Abort);
        t.rollback();
    }
    EXPECT_EQ(dialogos().texts(), QStringList{"Atenção! Quando a opção Rateio Manual estiver selecionada para os documentos referenciados é "
                                              "obrigatório preencher o Valor de Rateio!"});
    EXPECT_TRUE(linhasNoBanco(chave).isEmpty());
}

TEST_P(DocumentosRelacionadosDbTest, ATypedInboundInvoiceIsResolvedOrRefusedWithItsMessage)
{
    // A 0 for the supplier or the client leaves that side out, so each invoice has a single
    // partner.
    auto notaDe = [this](int numero, int fornecedor, int cliente, const char* situacao) {
        Nota n;
        n.numero = numero;
        n.fornecedor = fornecedor;
        n.cliente = cliente;
        n.situacao = QString::fromLatin1(situacao);
        return insereNota(n);
    };
    const int boa = notaDe(9360, 101, 0, "A");
    notaDe(9361, 101, 0, "C");
    notaDe(9362, 101, 0, "A");
    notaDe(9362, 0, 201, "A");   // the same number of a client
    struct Caso {
        const char* nome;
        int numero;
        const char* cnpj;
        const char* mensagem;
    };
    // Number 9350 is the invoice the fixture created. Invoice 9360 exists, but its supplier does
    // not have the CNPJ given in the last case, so the answer is the same as for an unknown
    // number.
    const Caso casos[] = {
        {"itself", 9350, "", "Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!"},
        {"cancelled", 9361, "", "Operação não permitida! Nota Fiscal Cancelada ou Denegada!"},
        {"several partners", 9362, "", "Existe mais de uma nota de entrada cadastrada com os parametros informados. \rPor favor, localize a nota desejada pelo botão de pesquisa!"},
        {"not found", 9399, "", "A nota de entrada informada não foi localizada. Por favor, verifique os dados!"},
        {"another partner's document", 9360, "77888999000181", "A nota de entrada informada não foi localizada. Por favor, verifique os dados!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos().clear();
        // CODIGO_FORNECEDOR carries the partner's CNPJ here, not an internal code.
        EXPECT_THROW(adiciona("ts_nota_entrada", {{"NUMERO_DOCUMENTO", c.numero}, {"SERIE", "1"}, {"ESPECIE", "NFE"},
                                                  {"CODIGO_FORNECEDOR", QString::fromLatin1(c.cnpj)}}),
                     Abort);
        EXPECT_EQ(dialogos().texts(), QStringList{QString::fromUtf8(c.mensagem)});
    }
    // several matches narrowed by the partner's document
    dialogos().clear();
    // Two invoices share number 9362, series and species. This CNPJ was refused above for supplier
    // 101, so the match left is the client's invoice.
    adiciona("ts_nota_entrada", {{"NUMERO_DOCUMENTO", 9362}, {"SERIE", "1"}, {"ESPECIE", "NFE"}, {"CODIGO_FORNECEDOR", "77888999000181"}});
    // a blank document matches any partner
    adiciona("ts_nota_entrada", {{"NUMERO_DOCUMENTO", 9360}, {"SERIE", "1"}, {"ESPECIE", "NFE"}});
    EXPECT_TRUE(dialogos().texts().isEmpty());
    EXPECT_TRUE(linhasNoBanco(chave).contains(QStringLiteral("E|%1|-|-|-").arg(boa)));
    // The invoice is found again, but it is already in the list, so the refusal now comes from the
    // duplicate rule and the count stays at 2.
    EXPECT_THROW(adiciona("ts_nota_entrada", {{"NUMERO_DOCUMENTO", 9360}, {"SERIE", "1"}, {"ESPECIE", "NFE"}}), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{inbound::kMsgDocumentoJaRelacionado});
    EXPECT_EQ(linhasNoBanco(chave).size(), 2);
}

TEST_P(DocumentosRelacionadosDbTest, AnOutgoingInvoiceOfAnotherFreightDocumentIsRefusedWithThatDocument)
{
    saida(9350, 7001, "I", QVariant());
    Nota outra;
    outra.numero = 9370;
    outra.serie = QStringLiteral("2");
    outra.categoria = 4;   // a freight category
    const int frete = insereNota(outra);
    // The other freight document already refers to outgoing invoice 9350, which is the conflict
    // the rule looks for.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                        " NOTA_SAIDA_RELACIONADA) VALUES (9370, %1, 'S', 9350)").arg(frete));
    adiciona("ts_nota_saida", {{"NUMERO_DOCUMENTO", 7001}});   // not a freight invoice: accepted
    // Removes the accepted row so that the next refusal comes from the freight rule and not from
    // the duplicate rule.
    exec(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
    nota.notaFrete = 1;
    EXPECT_THROW(adiciona("ts_nota_saida", {{"NUMERO_DOCUMENTO", 7001}}), Abort);
    // The message identifies the other document by species, number and series, NFE-9370-2,
    // followed by its date, which is the day before hoje().
    EXPECT_EQ(dialogos().texts(),
              QStringList{QStringLiteral("Não é permitido referenciar esta nota de saída neste documento de frete pois ela está sendo "
                                         "referenciada no documento NFE-9370-2 do dia %1!")
                              .arg(hoje().addDays(-1).toString("dd/MM/yyyy"))});
}

TEST_P(DocumentosRelacionadosDbTest, ManualApportionmentStartsWithWhatIsOpenAndStopsAtTheInvoiceValueToTheCent)
{
    nota.rateioManual = 1;
    Nota n;
    std::vector<int> notas;
    for (int i = 0; i < 4; ++i) {
        n.numero = 9360 + i;
        notas.push_back(insereNota(n));
    }
    // Lives outside the lambda so that the proposed value can still be checked when the post
    // throws and nothing is returned.
    double inicial = -1;
    auto relaciona = [&](int i, double valor) {
        dialogo.pagina = QStringLiteral("ts_nota_entrada");
        // The invoice is given as one already picked in the dialog, so no number, series or
        // species has to be typed.
        dialogo.nota_entrada_relacionada = notas[size_t(i)];
        lista.append();
        // Read straight after the append, before it is overwritten: this is the open amount
        // proposed by onNewRecord.
        inicial = lista.fieldByName("VALOR_RATEIO").asFloat();
        lista.fieldByName("VALOR_RATEIO").setAsFloat(valor);
        try {
            lista.post();
        } catch (...) {
            lista.cancel();
            throw;
        }
        lista.applyUpdates();
        lista.commitUpdates();
        return inicial;
    };
    EXPECT_THROW(relaciona(0, 0), Abort);
    // The refused zero left nothing behind, so the full 100 is open. After 4.76 is taken, the next
    // proposal is 100 - 4.76 = 95.24.
    EXPECT_EQ(relaciona(0, 4.76), 100);
    EXPECT_DOUBLE_EQ(relaciona(1, 64.40), 95.24);
    // 4.76 + 64.40 = 69.16 is already used; 30.85 more makes 100.01, the figure quoted in the
    // message.
    EXPECT_THROW(relaciona(2, 30.85), Abort);   // one cent more
    EXPECT_EQ(dialogos().texts().last(), QStringLiteral("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ 100,01 "
                                                        "ultrapassou o valor da nota Fiscal R$ 100,00! Por Favor Verifique!"));
    // 69.16 + 30.84 is 100.00 in cents and has to be accepted, so the comparison cannot be made on
    // raw doubles.
    relaciona(2, 30.84);   // the double sum is 100.00000000000001
    EXPECT_EQ(inbound::retornaValorPendenteRel(nota), 0);
    // Nothing is open any more, so even one cent is refused, and the proposal seen before the
    // refusal is 0.
    EXPECT_THROW(relaciona(3, 0.01), Abort);
    EXPECT_EQ(inicial, 0);   // nothing open
}

TEST_P(DocumentosRelacionadosDbTest, AHandTypedProducerInvoiceIsCheckedFieldByFieldAndByItsKey)
{
    // The farmer check needs the whole chain: entity 1002, a partner type, the link between them,
    // and a property with its own CNPJ for the key comparison.
    exec("UPDATE KAVRO_VEN.ENTIDADE SET CODIGO_ENTIDADE = 1002, CPF_CNPJ = '123.456.789-09' WHERE ID_ENTIDADE = 1002");
    exec("INSERT INTO KAVRO_VEN.TIPO_ENTIDADE (CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (5, 'PECUARISTA')");
    exec("INSERT INTO KAVRO_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, CODIGO_TIPO_ENTIDADE) VALUES (1002, 5)");
    exec("UPDATE KAVRO_PEC.PROPRIEDADE_RURAL SET CNPJ_PROPRIEDADE = '55000000000100' WHERE ID_PROPRIEDADE_RURAL = 1");
    nota.tipoDocumentos = QStringLiteral("NP");
    nota.codigoFornecedor = 1002;
    nota.razaoSocialFornecedor = QStringLiteral("RANCHO D'AVILA");
    nota.propriedadeRural = 1;
    nota.emissao = QDate(2026, 3, 10);
    // Only number and series are typed. Saving just these is accepted at the end, so the property,
    // model, species and issue date must already have been filled in for the new row.
    const QMap<QString, QVariant> completa{{"NUMERO_DOCUMENTO", 4321}, {"SERIE", "1"}};
    struct Caso {
        const char* nome;
        const char* campo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"property of another farmer", "NP_ID_PROPRIEDADE_RURAL", "Propriedade Rural inválida para o Pecuarista informado ! "},
        {"model", "NP_MODELO_DOCUMENTO_FISCAL", "O modelo do documento fiscal deve ser informado ! "},
        {"species", "ESPECIE", "A Espécie deve ser informada ! "},
        {"number", "NUMERO_DOCUMENTO", "O número do documento fiscal deve ser informado ! "},
        {"series", "SERIE", "A Série deve ser informada ! "},
        {"issue date", "DATA_EMISSAO", "A Data de Emissão deve ser informada ! "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos().clear();
        // Each case starts from a complete row and blanks one field, so the message can come from
        // that field alone.
        QMap<QString, QVariant> valores = completa;
        valores[QString::fromLatin1(c.campo)] = QVariant();
        EXPECT_THROW(adiciona("TabNP", valores), Abort);
        EXPECT_EQ(dialogos().texts(), QStringList{QString::fromUtf8(c.mensagem)});
    }
    // an NF-e: the key, its CNPJ against the property's, then the key's own check
    dialogos().clear();
    QMap<QString, QVariant> nfe = completa;
    // Changing the species to NFe is what makes the access key mandatory.
    nfe["ESPECIE"] = "NFe";
    EXPECT_THROW(adiciona("TabNP", nfe), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{"A chave de acesso deve ser informada quando espécie for NFe! "});
    dialogos().clear();
    // Digits 7 to 20 of the key hold the issuer's CNPJ, here 66000000000100, while the property
    // has 55000000000100. That difference is reported before the key's own check.
    nfe["CHAVE_ACESSO"] = QStringLiteral("51260366000000000100550010000043211000000010");
    EXPECT_THROW(adiciona("TabNP", nfe), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{"O CNPJ 66000000000100 informado na chave de acesso diverge do CNPJ cadastrado na Propriedade "
                                              "rural ou Entidade 55000000000100 !"});
    dialogos().clear();
    // The CNPJ now agrees with the property, so the validation goes on to the key itself.
    const QString chaveErrada = QStringLiteral("51260355000000000100550010000043211000000019");
    nfe["CHAVE_ACESSO"] = chaveErrada;
    EXPECT_THROW(adiciona("TabNP", nfe), Abort);
    // The expected text comes from the validator, called with the typed number, series and date,
    // so its wording is not copied here. The assertion after it makes sure there is a message to
    // compare.
    const QString esperado = core::validaChaveAcesso(chaveErrada, 0, QStringLiteral("55000000000100"), QString(), 4321, 1, 55, QDate(2026, 3, 10));
    ASSERT_FALSE(esperado.trimmed().isEmpty());
    EXPECT_EQ(dialogos().texts(), QStringList{esperado});

    // complete: stored as a hand-typed producer invoice
    dialogos().clear();
    adiciona("TabNP", completa);
    EXPECT_TRUE(dialogos().texts().isEmpty());
    abre();
    ASSERT_EQ(lista.recordCount(), 1);
    // The reopened row takes its label from the query, its species from the defaults and the
    // property name from the registered property.
    EXPECT_EQ(lista.fieldByName("TIPO").asString(), QStringLiteral("Nota Fiscal Produtor"));
    EXPECT_EQ(lista.fieldByName("NUMERO_DOCUMENTO").asInteger(), 4321);
    EXPECT_EQ(lista.fieldByName("ESPECIE").asString(), QStringLiteral("NFP"));
    EXPECT_EQ(lista.fieldByName("DESC_PROPRIEDADE_RURAL").asString(), QStringLiteral("FAZENDA"));
}

TEST_P(DocumentosRelacionadosDbTest, AChangeKeepsTheTypeAndZeroKeysAndADeletionIsCommittedAtOnce)
{
    Nota n;
    n.numero = 9360;
    const int relacionada = insereNota(n);
    adiciona("ts_nota_entrada", {{"NUMERO_DOCUMENTO", 9360}, {"SERIE", "1"}, {"ESPECIE", "NFE"}});
    EXPECT_EQ(linhasNoBanco(chave), QStringList{QStringLiteral("E|%1|-|-|-").arg(relacionada)});   // 0 stored as NULL
    // Reopening makes the edit start from the stored values instead of those left over from the
    // insert.
    abre();
    // The edit deliberately moves to another page and sets a CT-e key and type "C"; the stored row
    // must remain an inbound invoice all the same.
    dialogo.pagina = QStringLiteral("TabCTe");
    lista.edit();
    lista.fieldByName("ID_CTE").setAsFloat(9350);
    lista.fieldByName("TIPO").setAsString(QStringLiteral("C"));
    lista.post();
    lista.applyUpdates();
    lista.commitUpdates();
    // the type as inserted; the apportionment read as 0 is written as 0
    EXPECT_EQ(linhasNoBanco(chave), QStringList{QStringLiteral("E|%1|-|-|0").arg(relacionada)});

    {
        db::Transaction t(db());
        // Deletes by key directly in the table: no deletion is made in lista and no applyUpdates
        // follows, yet the row is gone.
        inbound::excluiDocumentoRelacionado(lista.fieldByName("ID_NOTA_ENTRADA_DOCUMENTOS").asFloat());
        t.commit();
    }
    EXPECT_TRUE(linhasNoBanco(chave).isEmpty());
}

TEST(TelaTipoDocumentos, OnlyTheInboundKindOffersManualApportionmentAndOnlyFreightOutgoingShowsTheFreight)
{
    struct Caso {
        const char* codigo;
        int ehFrete, fechamento;
        bool rateio, frete;
    };
    // The freight column for "NS" needs both flags, since dropping either one hides it. Manual
    // apportionment is offered for "NE", and in each case where it is not offered it must also be
    // reset.
    const Caso casos[] = {{"NE", 1, 1, true, false}, {"NS", 1, 1, false, true}, {"NS", 0, 1, false, false},
                          {"NS", 1, 0, false, false}, {"RG", 1, 1, false, false}, {"NP", 0, 0, false, false}};
    for (const Caso& c : casos) {
        const inbound::TelaTipoDocumentos t = inbound::telaTipoDocumentos(QString::fromLatin1(c.codigo), c.ehFrete, c.fechamento);
        EXPECT_EQ(t.rateioManualVisivel, c.rateio) << c.codigo;
        EXPECT_EQ(t.zeraRateioManual, !c.rateio) << c.codigo;
        EXPECT_EQ(t.colunaFreteVisivel, c.frete) << c.codigo;
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(DocumentosRelacionadosDbTest);

} // namespace kavro::test
