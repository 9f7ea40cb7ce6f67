// The checks of an invoice post, in their order, with their messages and box kinds.
#include "RegrasNotaEntradaTestSupport.h"
#include "core/U_Utilitarios_Digitos.h"

using namespace kavro;
using kavro::test::EditorDeTeste;
using kavro::test::Nota;
using kavro::test::desvinculos;

namespace {

// Drives the invoice form's entry query through post and looks at what comes out: an Abort with a
// message box, or a row in Browse with certain field values. The larger tests are tables of cases:
// rows are seeded once, then for each case a form is opened, one invoice is prepared, post is
// called and the form is released. Two fixture objects carry state between the test and the rules:
// editor, which holds the flags a case sets and records the actions taken in acoes, and dialogs,
// which gives the scripted answer and keeps the boxes shown. Both have to be reset before the next
// form opens, or a case would see what the one before it left.
class RegrasNotaEntradaDb : public test::RegrasNotaEntradaDbTest {};

// Starts every case from the row novaNota makes, which PostPasses shows to post untouched, and
// spoils just enough of it to meet one check. Because exactly one box is expected, a case also
// pins the order of the checks: if an earlier check began to catch the prepared row, the text
// compared would be the wrong one.
TEST_P(RegrasNotaEntradaDb, PostRefusals)
{
    using F = inbound::TF_Nota_Entrada_Novo;
    // One refusal: prepara receives the form, the new row and the editor double, since a check may
    // depend on any of the three. titulo and acao have defaults, so a case that leaves titulo out
    // expects a box with an empty caption, while one that leaves acao out makes no demand on the
    // recorded actions.
    struct Caso {
        const char* nome;
        std::function<void(F&, db::Query&, EditorDeTeste&)> prepara;
        ui::MessageKind tipo;
        QString mensagem;        // empty: any text
        QString titulo{};
        QString acao{};          // an editor action the refusal takes
    };
    // Laid out as state 35, year and month 2603, CNPJ 22333444000181, model 55, series 001, number
    // 000004711, emission form 1, code 00004711 and a final check digit: 44 digits. The cases that
    // should fail for another reason fill it in so that the refusal for an empty key cannot answer
    // first.
    const QString chave = QStringLiteral("35260322333444000181550010000047111000047110");
    // A single inactive entity serves four cases: supplier 105, client 203, carrier 31 and
    // employee 41 all point to 3001. Supplier 106 is the contrast: its entity is 1001, the one of
    // supplier 101, and only its own SITUACAO of 'I' stops it, with a different message.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (3001, 'INATIVA', 0)");
    // Reception 3 below belongs to this entity and not to 1001. What ties it to supplier 101 is
    // CODIGO_ENTIDADE = 101, so the cases on physical reception depend on that column being filled
    // here.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (4001, 'FORNECEDOR DO MS', 101)");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, ID_ENTIDADE) VALUES (105, 'INATIVO', 'SP', 3001)");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, ID_ENTIDADE, SITUACAO) VALUES (106, 'BLOQUEADO', 'SP', 1001, 'I')");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, ID_ENTIDADE) VALUES (203, 'INATIVO', 'SP', 3001)");
    exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (31, 'INATIVA', 3001)");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (41, 'INATIVO', 3001)");
    // Three states cover the three outcomes of the lookup: MS has a row but no CODIGO_ORGAO_SEFAZ,
    // SP has a row with 35, and XX, used by one case, has no row at all. Giving MS a code would
    // turn its case into another refusal.
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('MS', 'MATO GROSSO DO SUL')");
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('SP', 'SAO PAULO', 35)");
    // Each category switches on the columns of one check, so a case picks its check by the
    // category number it writes. Category 3, used further down for the user restriction, is not
    // made here and has to come from the fixture.
    categoria(6, "ATIVA = 0");
    categoria(7, "VALIDAR_EMISSAO_ORDEM_COMPRA = 1");
    categoria(8, "ATUALIZA_ESTOQUE_ENTRADA = 'N'");
    categoria(10, "ATUALIZA_ESTOQUE_ENTRADA = 'S', SOLICITA_NUMERO_RECEPCAO = 1");
    categoria(12, "NOTA_COMPLEMENTO = 1");
    categoria(14, "EXIGE_ORDEM_COMPRA_ANIMAIS = 1");
    categoria(15, "POSSUI_RECEPCAO_FISICA = 1");
    // Dated five days ahead so that it is later than the issue date of an invoice made today. The
    // order alone refuses nothing: the case for it still has to link it to its invoice.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, DATA_EMISSAO) "
                        "VALUES (2026, 90, '%1')")
             .arg(hoje().addDays(5).toString(Qt::ISODate)));
    // Receptions of supplier 101 (entity 1001): invoices 5101 and 5200, and one of document type "N"
    // for invoice 5301, received three days ago.
    exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_NOTA_ENTRADA, "
         "SERIE, ID_ENTIDADE) VALUES (1, 1, 'N', 5101, '1', 1001)");
    // The reception of the origin invoice 5200 inserted below. The complement in its case is
    // numbered 5201, which has no reception of its own, so that refusal can only come from
    // following NOTA_COMPLEMENTO back to 5200.
    exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_NOTA_ENTRADA, "
         "SERIE, ID_ENTIDADE) VALUES (2, 1, 'N', 5200, '1', 1001)");
    // Three days ago lies between the two issue dates the cases use: the date a new invoice starts
    // with, which is later and gives the warning, and ten days ago, which is earlier and lets the
    // check go on to compare the entry date.
    exec(QStringLiteral("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
                        "NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE, DATA_RECEPCAO) VALUES (3, 1, 'N', 5301, '1', 4001, '%1')")
             .arg(hoje().addDays(-3).toString(Qt::ISODate)));
    Nota origem;
    origem.numero = 5200;
    origem.categoria = 1;
    insereNota(origem);
    // Account 500 of company 1 takes cost centres and two cost objects; 501 has no account.
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (500, 'MANUTENCAO')");
    // Budget code 501 gets a description but no CONTA_CONTABIL row, whereas 500 gets a row and two
    // linked cost objects. Object 12 exists and is left unlinked on purpose; that is what makes it
    // refusable for 500 while 10 and 11 are not.
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (501, 'SEM CONTA')");
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (10, 'ABATE')");
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (11, 'DESOSSA')");
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (12, 'ADMINISTRACAO')");
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, POSSUI_CENTRO_CUSTO) VALUES (1, 1, 500, 1)");
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (1, 10)");
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (1, 11)");
    // Account 502 is a summary account: it has an account below it.
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (502, 'SINTETICA')");
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA) VALUES (2, 1, 502)");
    // Only ID_CONTA_CONTABIL_PAI = 2 matters in this row: it turns account 502 into a parent.
    // Without it 502 would be an ordinary account of company 1 and its case would have no reason
    // to be refused.
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, ID_CONTA_CONTABIL_PAI) "
         "VALUES (3, 1, 5021, 2)");

    // Message texts are compared in full, so the trailing blank here, like the odd spacing and
    // spelling in the texts of the table, is part of the expectation and must not be tidied on
    // this side alone.
    const QString modeloObrigatorio = QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! ");
    const QString existeRecepcao = QStringLiteral(
        "A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção para esta nota.\n"
        "Não é possível gravar a nota.");
    auto numero = [](db::Query& q, int n) { q.fieldByName("NOTA_ENTRADA").setAsFloat(n); };
    // A case is added by naming it, spoiling the row in prepara and giving the box expected. Cases
    // run in the order written and share the seeded rows; a row that a prepara inserts with exec
    // is not taken back by the loop, so later cases run with it present.
    const Caso casos[] = {
        {"imported by the accounting API",
         [](F&, db::Query& q, EditorDeTeste&) { q.fieldByName("IMPORTACAO_QUORVANE_API").setAsString(QStringLiteral("X1")); },
         ui::MessageKind::Error,
         "Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de "
         "Manutenção Nota Entrada! "},
        {"key cancelled at the tax authority",
         [chave](F&, db::Query& q, EditorDeTeste& e) {
             // The blanks around the status are deliberate. The expected text has \"situação
             // CANCELADA,\" with a single blank before the word and none before the comma, so the
             // case also requires the status to be trimmed before it goes into the message.
             e.erroSefaz = QStringLiteral(" CANCELADA ");
             q.fieldByName("CHAVE_ACESSO_NFE").setAsString(chave);
         },
         ui::MessageKind::Error,
         "Não é permitido gravar essa Nota com a Chave de acesso " + chave
             + " pois ela se encontra com a situação CANCELADA, na SEFAZ! Por favor,verifique! "},
        {"key not found at the tax authority",
         [chave](F&, db::Query& q, EditorDeTeste& e) {
             e.erroSefaz = QStringLiteral("NÃO LOCALIZADA");
             q.fieldByName("CHAVE_ACESSO_NFE").setAsString(chave);
         },
         ui::MessageKind::Error,
         "Não é permitido gravar essa Nota com a Chave de acesso " + chave
             + " pois ela se encontra com a situação NÃO LOCALIZADA, na SEFAZ! Por favor,verifique! "},
        {"rural producer series 919",
         [](F&, db::Query& q, EditorDeTeste& e) { e.produtorRural = 1; q.fieldByName("SERIE").setAsString(QStringLiteral("919")); },
         ui::MessageKind::Error,
         "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos "
         "Parametros Comerciais, aba Faturamento!"},
        {"rural producer series 970",
         [](F&, db::Query& q, EditorDeTeste& e) { e.produtorRural = 1; q.fieldByName("SERIE").setAsString(QStringLiteral("970")); },
         ui::MessageKind::Error,
         "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos "
         "Parametros Comerciais, aba Faturamento!"},
        {"no supplier",
         [](F&, db::Query& q, EditorDeTeste&) { q.fieldByName("CODIGO_FORNECEDOR").clear(); },
         ui::MessageKind::Error, "Informe o Fornecedor para prosseguir com o cadastro da Nota de Entrada"},
        {"no client in client mode",
         [](F&, db::Query&, EditorDeTeste& e) { e.cliente = true; },
         ui::MessageKind::Error, "Informe o Cliente para prosseguir com o cadastro da Nota de Entrada"},
        {"inactive supplier",
         [](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("CODIGO_FORNECEDOR").setAsFloat(105);
             q.fieldByName("RAZAO_SOCIAL_FORNECEDOR").setAsString(QStringLiteral("INATIVO"));
         },
         ui::MessageKind::Error,
         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"inactive client",
         [](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("CODIGO_CLIENTE").setAsFloat(203);
             q.fieldByName("RAZAO_SOCIAL_CLIENTE").setAsString(QStringLiteral("INATIVO"));
         },
         ui::MessageKind::Error, "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"inactive carrier",
         [](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(31);
             q.fieldByName("RAZAO_SOCIAL").setAsString(QStringLiteral("INATIVA"));
         },
         ui::MessageKind::Error,
         "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "},
        {"inactive requester",
         [](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("CODIGO_FUNCIONARIO").setAsFloat(41);
             q.fieldByName("NOME").setAsString(QStringLiteral("INATIVO"));
         },
         ui::MessageKind::Error, "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"no document model, editor hidden",
         [](F&, db::Query& q, EditorDeTeste&) { q.fieldByName("CODIGO_MODELO_DOCUMENTO").clear(); },
         ui::MessageKind::Error, modeloObrigatorio, {}, "aba:itens"},
        {"no document model, editor showing",
         [](F&, db::Query& q, EditorDeTeste& e) {
             // The message is the same as in the case before; what changes is where the refusal
             // leads. With naTela false the recorded action is \"aba:itens\", with naTela true it
             // is \"foco:modelo\".
             e.naTela = true;
             q.fieldByName("CODIGO_MODELO_DOCUMENTO").clear();
         },
         ui::MessageKind::Error, modeloObrigatorio, {}, "foco:modelo"},
        {"supplier blocked",
         [](F&, db::Query& q, EditorDeTeste& e) {
             e.naTela = true;
             q.fieldByName("CODIGO_FORNECEDOR").setAsFloat(106);
         },
         ui::MessageKind::Error, "Fornecedor inexistente ou inativo!", {}, "foco:fornecedor"},
        {"inactive category on a new invoice",
         [](F&, db::Query& q, EditorDeTeste&) { q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(6); },
         ui::MessageKind::Error, "Categoria informada não está ativa!"},
        {"electronic model, series with a letter",
         [chave](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             q.fieldByName("CHAVE_ACESSO_NFE").setAsString(chave);
             // Number and key are otherwise filled in, so the letter in \"A1\" is what gets
             // refused. The next case drops the key and keeps the series numeric, which separates
             // the two checks.
             q.fieldByName("SERIE").setAsString(QStringLiteral("A1"));
         },
         ui::MessageKind::Warning, "Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!", {},
         "foco:serie"},
        {"electronic model, empty key",
         [](F&, db::Query& q, EditorDeTeste&) { q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1); },
         ui::MessageKind::Warning, "Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!", {},
         "foco:chave"},
        {"electronic model, state unknown",
         [chave](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             q.fieldByName("CHAVE_ACESSO_NFE").setAsString(chave);
             q.fieldByName("UF_CLIENTE_FORNECEDOR").setAsString(QStringLiteral("XX"));
         },
         ui::MessageKind::Warning,
         "Estado (XX) Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, Por Favor Verifique o Cadastro!"},
        {"electronic model, state without organ code",
         [chave](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             q.fieldByName("CHAVE_ACESSO_NFE").setAsString(chave);
             q.fieldByName("UF_CLIENTE_FORNECEDOR").setAsString(QStringLiteral("MS"));
         },
         ui::MessageKind::Warning,
         "É Necessário informar o Código do Orgão Sefaz para o Estado MS, Esse Código deve ser informado no Cadastro de estado!"},
        {"electronic model, key of another invoice, editor showing",
         [chave](F&, db::Query& q, EditorDeTeste& e) {
             e.naTela = true;
             q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             q.fieldByName("CHAVE_ACESSO_NFE").setAsString(chave);
             q.fieldByName("UF_CLIENTE_FORNECEDOR").setAsString(QStringLiteral("SP"));
             // The key holds CNPJ 22333444000181 while the party is given 99888777000166. The
             // expected text is left empty, which the loop reads as any non-empty message. The
             // showing editor is essential: PostPasses saves the same mismatch with the editor
             // hidden.
             q.fieldByName("CGC_FORNECEDOR").setAsString(QStringLiteral("99888777000166"));
         },
         ui::MessageKind::Warning, {}, {}, "foco:chave"},
        {"number equal to its complement",
         [](F&, db::Query& q, EditorDeTeste&) {
             // The new invoice is itself 4711 of series 1, so it names itself as its complement.
             // Both parts have to match for the refusal; PostPasses uses 4711 with series \"2\"
             // and gets through.
             q.fieldByName("NOTA_COMPLEMENTO").setAsFloat(4711);
             q.fieldByName("SERIE_COMPLEMENTO").setAsString(QStringLiteral("1"));
         },
         ui::MessageKind::Warning, "O N° da NF(4711/1) não pode ser igual ao N° da NF Complementar(4711/1)",
         ".:: Advertência ::."},
        {"purchase order issued after the invoice",
         [this](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(7);
             // The link can only be inserted here, since it needs the key of the invoice and that
             // exists once novaNota has made the row. The new row already has its
             // SEQUENCIAL_NOTA_ENTRADA before it is posted.
             exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, "
                                 "NUMERO_ORDEM_COMPRA) VALUES (%1, 2026, 90)")
                      .arg(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger()));
         },
         ui::MessageKind::Error, "ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !"},
        {"reception of an invoice whose category does not update the stock",
         [numero](F& f, db::Query& q, EditorDeTeste&) {
             // The flow lives on the form and not on the row. This case and the next two set it to
             // \"EN\"; with category 8 the mere existence of a reception for 5101 is the fault,
             // because that category does not update the stock.
             f.vFluxoEntrada = QStringLiteral("EN");
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(8);
             numero(q, 5101);
         },
         ui::MessageKind::Error, existeRecepcao},
        {"reception of the origin of a complement",
         [numero](F& f, db::Query& q, EditorDeTeste&) {
             f.vFluxoEntrada = QStringLiteral("EN");
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(12);
             // A number without a reception, so that looking only at the invoice's own number
             // would find nothing and let the row through.
             numero(q, 5201);
             q.fieldByName("NOTA_COMPLEMENTO").setAsFloat(5200);
             q.fieldByName("SERIE_COMPLEMENTO").setAsString(QStringLiteral("1"));
         },
         ui::MessageKind::Error, existeRecepcao},
        {"reception not linked",
         [numero](F& f, db::Query& q, EditorDeTeste&) {
             f.vFluxoEntrada = QStringLiteral("EN");
             // Reception 1 has the same number, 5101, and yet the message says none exists:
             // nothing links it to this new invoice. The following case uses the same category
             // without the \"EN\" flow and gets a different text, so the pair tells the two checks
             // apart.
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(10);
             numero(q, 5101);
         },
         ui::MessageKind::Error, "Não existe recepção para esta nota. É necessário recepcionar a mercadoria."},
        {"category asks for a reception",
         [](F&, db::Query& q, EditorDeTeste&) { q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(10); },
         ui::MessageKind::Error,
         "A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para esta nota.\nInforme uma Recepção!"},
        {"cost object not linked to the account",
         [](F&, db::Query& q, EditorDeTeste& e) {
             // All three account cases switch planoUnificado on. With account 500, which has two
             // objects to choose from, the editor is left with \"objeto:botao+edita\"; where there
             // is no ledger account, as for 501, it is left with \"objeto:-\".
             e.planoUnificado = 1;
             q.fieldByName("CODIGO_EMPENHO").setAsFloat(500);
             q.fieldByName("CODIGO_OBJETO_CUSTO").setAsFloat(12);
         },
         ui::MessageKind::Error, "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ", {},
         "objeto:botao+edita"},
        {"budget account without a ledger account",
         [](F&, db::Query& q, EditorDeTeste& e) {
             e.planoUnificado = 1;
             q.fieldByName("CODIGO_EMPENHO").setAsFloat(501);
         },
         ui::MessageKind::Error,
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la no "
         "cadastro de Plano de Contas! ",
         {}, "objeto:-"},
        {"budget account of a summary account",
         [](F&, db::Query& q, EditorDeTeste& e) {
             e.planoUnificado = 1;
             // 502 does have a ledger row in company 1, unlike 501, but another row names it as
             // parent. Both end in the same message, so only the seeded data tells these two
             // reasons apart.
             q.fieldByName("CODIGO_EMPENHO").setAsFloat(502);
         },
         ui::MessageKind::Error,
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la no "
         "cadastro de Plano de Contas! "},
        {"animal purchase order required",
         [](F&, db::Query& q, EditorDeTeste& e) {
             // Two conditions are needed together: the editor flag and a category with
             // EXIGE_ORDEM_COMPRA_ANIMAIS. No animal order is linked to the new row, which leaves
             // the check with nothing to accept.
             e.validaOrdensAnimais = true;
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(14);
         },
         ui::MessageKind::Error, "A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!"},
        {"negative total",
         [](F&, db::Query& q, EditorDeTeste&) { q.fieldByName("VALOR_TOTAL").setAsFloat(-0.01); },
         ui::MessageKind::Warning,
         "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos ou dos "
         "Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!"},
        {"contract instalment due before the entry",
         [](F&, db::Query& q, EditorDeTeste& e) {
             e.contrato = 1;
             q.fieldByName("ID_CONTRATO").setAsFloat(1);
             // Yesterday is the nearest date that fails, one day before the entry date of an
             // invoice entered today.
             q.fieldByName("VENCIMENTO_PARCELA").setAsDate(hoje().addDays(-1));
         },
         ui::MessageKind::Error,
         "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!"},
        {"category restricted to other users",
         [](F&, db::Query& q, EditorDeTeste&) { q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(3); },
         ui::MessageKind::Error, "Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!"},
        {"issued after its physical reception",
         [numero](F&, db::Query& q, EditorDeTeste&) {
             // The issue date is left as novaNota sets it, which is after the reception of three
             // days ago. The number 5301 is what leads to reception 3, and both its number and its
             // date appear in the message.
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(15);
             numero(q, 5301);
         },
         ui::MessageKind::Warning,
         "Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão da Nota está maior que a Data da "
         "Recepção Física das mercadorias! Recepção Física no. 3 feita na data: "
             + hoje().addDays(-3).toString(QStringLiteral("dd/MM/yyyy")) + "! Verifique!"},
        {"entry date of the reception refused",
         [numero](F&, db::Query& q, EditorDeTeste&) {
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(15);
             // Issued ten days ago and received three days ago is a valid order, so the first date
             // check passes. The entry date still differs from the reception's, which brings up a
             // question; the loop answers No, and that answer is what aborts the post.
             q.fieldByName("DATA_EMISSAO").setAsDate(hoje().addDays(-10));
             numero(q, 5301);
         },
         ui::MessageKind::Information,
         "Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das mercadorias! Recepção Física no. 3 "
         "feita na data: "
             + hoje().addDays(-3).toString(QStringLiteral("dd/MM/yyyy")) + "! Deseja atualizar a Data Entrada da Nota? (S/N)"},
        {"freight document without its origin",
         [](F&, db::Query& q, EditorDeTeste& e) {
             // With chaveHabilitada off the empty key is not what gets refused, although the row
             // has an electronic model id and no key. The destination is filled and the origin is
             // not, so exactly one municipality is missing; the next case swaps them.
             e.chaveHabilitada = false;
             q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(2);
             q.fieldByName("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("57"));
             q.fieldByName("DESTINO_FRETE").setAsFloat(3);
         },
         ui::MessageKind::Error,
         "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Origem. Por favor, verifique!"},
        {"freight document without its destination",
         [](F&, db::Query& q, EditorDeTeste& e) {
             e.chaveHabilitada = false;
             q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(2);
             q.fieldByName("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("67"));
             q.fieldByName("ORIGEM_FRETE").setAsFloat(3);
         },
         ui::MessageKind::Error,
         "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Destino. Por favor, verifique!"},
        {"stamped paper unknown",
         [this](F&, db::Query& q, EditorDeTeste&) {
             // This changes the configuration row and nothing in the loop puts it back. The case
             // therefore stands last: one added after it would run with country code 5860 as well.
             exec("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = 5860");
             // The number typed is registered, but for supplier 102, while the invoice belongs to
             // 101. The refusal thus shows that the lookup goes by supplier and number together.
             exec("INSERT INTO KAVRO_FIS.CONTROLE_TIMBRADO (ID_CONTROLE_TIMBRADO, CODIGO_FORNECEDOR, NUMERO_TIMBRADO) "
                  "VALUES (1, 102, '778899')");
             q.fieldByName("NUMERO_TIMBRADO").setAsString(QStringLiteral("778899"));
         },
         ui::MessageKind::Error, "Número Timbrado inválido ou não cadastrado! Por favor, verifique!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh double clears both the flags the last case set and the actions it recorded. This
        // comes before the form opens and before prepara, so that neither runs with old settings
        // and the new ones are not wiped.
        editor = EditorDeTeste();
        dialogs->clear();
        // Matters only where the box is a question, such as the entry date of the reception: there
        // No is the answer that refuses. A plain message is unaffected by it.
        dialogs->answer(ui::Button::No);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = novaNota(f);
        c.prepara(f, q, editor);
        EXPECT_THROW(q.post(), Abort);
        // The refusal has to leave the row being inserted, with what was typed, so that the user
        // can correct it and post again.
        EXPECT_EQ(q.state(), db::DatasetState::Insert);
        // An ASSERT, since front() on an empty list would be undefined. It also shows that the
        // first failed check ends the post: a second check running on would add a second box. When
        // it fails the whole test stops, and the cases left do not run.
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown().front().kind, c.tipo);
        if (c.mensagem.isEmpty()) {
            EXPECT_FALSE(dialogs->shown().front().text.isEmpty());
        } else {
            EXPECT_EQ(dialogs->shown().front().text, c.mensagem);
        }
        EXPECT_EQ(dialogs->shown().front().caption, c.titulo);
        // Looks for the action among all those recorded, because a refusal may come after other
        // editor actions. On failure the full list is printed.
        if (!c.acao.isEmpty()) {
            EXPECT_TRUE(editor.acoes.contains(c.acao)) << editor.acoes.join(QLatin1Char(' ')).toStdString();
        }
        // The row is still in Insert after the refusal, so it is abandoned before the form that
        // owns it is released. f and q must not be used after liberaForm.
        q.cancel();
        liberaForm();
    }
}

// The other side of PostRefusals: rows close to a refusal that must still be saved, with the
// values that post itself fills in. Questions are answered Yes here, so the one about the
// reception date leads to a save.
TEST_P(RegrasNotaEntradaDb, PostPasses)
{
    // confere runs after the post, on the saved row, and by default checks nothing. avisos is the
    // exact number of boxes, so a case that leaves it at 0 also fails if a harmless message
    // appears.
    struct Caso {
        const char* nome;
        std::function<void(db::Query&, EditorDeTeste&)> prepara;
        std::function<void(db::Query&)> confere = [](db::Query&) {};
        int avisos = 0;           // messages shown on the way
    };
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('SP', 'SAO PAULO', 35)");
    categoria(15, "POSSUI_RECEPCAO_FISICA = 1");
    // Both categories are returns and differ only in IMPRIME_NOTA_DEVOLUCAO. That one column
    // decides ORIGEM on a new row: \"D\" with it, \"M\" without it.
    categoria(16, "DEVOLUCAO = 1, IMPRIME_NOTA_DEVOLUCAO = 1");
    categoria(17, "DEVOLUCAO = 1");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (4001, 'FORNECEDOR DO MS', 101)");
    exec(QStringLiteral("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
                        "NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE, DATA_RECEPCAO) VALUES (3, 1, 'N', 5301, '1', 4001, '%1')")
             .arg(hoje().addDays(-3).toString(Qt::ISODate)));
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (500, 'MANUTENCAO')");
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (10, 'ABATE')");
    // The account belongs to company 2, and the FILIAL row below makes company 1 a branch of it.
    // An invoice of company 1 can find account 500 only by going through its head office, which is
    // what the last case relies on.
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, POSSUI_CENTRO_CUSTO) VALUES (1, 2, 500, 1)");
    exec("INSERT INTO KAVRO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (2, 1)");
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (1, 10)");
    const QString chave = QStringLiteral("35260322333444000181550010000047111000047110");
    // Several cases are the nearest accepted neighbour of a refusal: series 920 and 969 against
    // 919 and 970, a cancelled status with no key typed against one with a key. Moving a limit in
    // the rules means changing both tables.
    const Caso casos[] = {
        {"plain invoice", [](db::Query&, EditorDeTeste&) {},
         [this](db::Query& q) {
             EXPECT_TRUE(q.fieldByName("CHAVE_ACESSO_NFE").isNull());   // model 01 keeps no key
             EXPECT_TRUE(editor.acoes.contains(QStringLiteral("bloqueia:CE")));
             // An invoice that names no complement is reported here exactly once, by its own key.
             // The case with a complement expects the list to stay empty, so the pair shows that
             // the call depends on NOTA_COMPLEMENTO.
             EXPECT_EQ(desvinculos(), std::vector<double>{q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat()});
         }},
        {"rural producer series 920", [](db::Query& q, EditorDeTeste& e) { e.produtorRural = 1; q.fieldByName("SERIE").setAsString(QStringLiteral("920")); }},
        {"rural producer series 969", [](db::Query& q, EditorDeTeste& e) { e.produtorRural = 1; q.fieldByName("SERIE").setAsString(QStringLiteral("969")); }},
        {"key cancelled but no key typed", [](db::Query&, EditorDeTeste& e) { e.erroSefaz = QStringLiteral("CANCELADA"); }},
        {"complement of another series",
         [](db::Query& q, EditorDeTeste&) {
             q.fieldByName("NOTA_COMPLEMENTO").setAsFloat(4711);
             q.fieldByName("SERIE_COMPLEMENTO").setAsString(QStringLiteral("2"));
         },
         [](db::Query&) { EXPECT_TRUE(desvinculos().empty()); }},
        {"key of another invoice saved with the editor hidden",
         [chave](db::Query& q, EditorDeTeste&) {
             q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             q.fieldByName("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("55"));
             q.fieldByName("CHAVE_ACESSO_NFE").setAsString(chave);
             q.fieldByName("UF_CLIENTE_FORNECEDOR").setAsString(QStringLiteral("SP"));
             // The same mismatch of CNPJ that PostRefusals refuses, with naTela left false. One
             // box is still shown, but the post goes on and the key is kept as typed.
             q.fieldByName("CGC_FORNECEDOR").setAsString(QStringLiteral("99888777000166"));
         },
         [chave](db::Query& q) { EXPECT_EQ(q.fieldByName("CHAVE_ACESSO_NFE").asString(), chave); }, 1},
        {"closed invoice without model or freight municipalities",
         [](db::Query& q, EditorDeTeste& e) {
             // Model 57 with neither municipality and no key would be refused while the invoice is
             // open. Marking it closed is the only thing that lets it pass.
             e.fechada = true;
             e.chaveHabilitada = false;
             q.fieldByName("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("57"));
             q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(2);
         }},
        {"closed invoice without model",
         [](db::Query& q, EditorDeTeste& e) {
             e.fechada = true;
             q.fieldByName("CODIGO_MODELO_DOCUMENTO").clear();
         }},
        {"closed invoice whose entry differs from its reception",
         [](db::Query& q, EditorDeTeste& e) {
             // Reception 5301 is three days old, so an open invoice would be asked about its entry
             // date. A closed one gets no box and keeps the server's date.
             e.fechada = true;
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(15);
             q.fieldByName("NOTA_ENTRADA").setAsFloat(5301);
         },
         [](db::Query& q) { EXPECT_EQ(q.fieldByName("DATA_ENTRADA").asDate(), core::dataServidor().date()); }},
        {"entry date taken from the reception",
         [](db::Query& q, EditorDeTeste&) {
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(15);
             // The same set-up as the refused case, but answered Yes: DATA_ENTRADA moves from
             // today to the reception's day, three days ago. The single box counted is that
             // question.
             q.fieldByName("DATA_EMISSAO").setAsDate(hoje().addDays(-10));
             q.fieldByName("NOTA_ENTRADA").setAsFloat(5301);
         },
         [](db::Query& q) { EXPECT_EQ(q.fieldByName("DATA_ENTRADA").asDate(), hoje().addDays(-3)); }, 1},
        {"new return the plant prints",
         [](db::Query& q, EditorDeTeste& e) {
             e.cliente = true;
             q.fieldByName("CODIGO_CLIENTE").setAsFloat(201);
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(16);
         },
         [](db::Query& q) { EXPECT_EQ(q.fieldByName("ORIGEM").asString(), "D"); }},
        {"new return the plant does not print",
         [](db::Query& q, EditorDeTeste& e) {
             e.cliente = true;
             q.fieldByName("CODIGO_CLIENTE").setAsFloat(201);
             q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(17);
         },
         [](db::Query& q) { EXPECT_EQ(q.fieldByName("ORIGEM").asString(), "M"); }},
        {"the one cost object of the account of a head office",
         [](db::Query& q, EditorDeTeste& e) {
             // Account 500 has just one linked object in this test, so post fills in code 10 and
             // its description by itself. In PostRefusals the same account has two, and there the
             // choice is left to the user.
             e.planoUnificado = 1;
             q.fieldByName("CODIGO_EMPENHO").setAsFloat(500);
         },
         [this](db::Query& q) {
             EXPECT_EQ(q.fieldByName("CODIGO_OBJETO_CUSTO").asInteger(), 10);
             EXPECT_EQ(q.fieldByName("DESCRICAO_OBJETO_CUSTO").asString(), "ABATE");
             EXPECT_TRUE(editor.acoes.contains(QStringLiteral("objeto:-")));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        editor = EditorDeTeste();
        // This list lives outside the editor double, so replacing the double does not empty it.
        // Without the clear, the exact comparison in the first case and the empty one for the
        // complement would depend on what ran before.
        desvinculos().clear();
        dialogs->clear();
        dialogs->answer(ui::Button::Yes);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = novaNota(f);
        c.prepara(q, editor);
        // Called bare: an Abort would leave the test body and fail it, since no refusal is
        // expected in this table.
        q.post();
        EXPECT_EQ(q.state(), db::DatasetState::Browse);
        EXPECT_EQ(int(dialogs->shown().size()), c.avisos);
        c.confere(q);
        // The saved row is dropped from the pending updates before the form goes, so that the next
        // case opens its form with nothing of this invoice waiting to be written.
        q.cancelUpdates();
        liberaForm();
    }
}

// The state in an NF-e's key is its issuer's: the plant's own NF-e (the company's CNPJ in the key)
// of a customer of another state carries the plant's state and posts; a supplier's key is still
// checked against the supplier's state.
TEST_P(RegrasNotaEntradaDb, TheKeysStateIsTheIssuers)
{
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('SP', 'SAO PAULO', 35)");
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('GO', 'GOIAS', 52)");
    // model 55, series 001, number 4711, emission form 1, code 00004711, issued this month
    const auto chave = [](const char* uf, const char* cnpj) {
        // Year and month come from today, so the key keeps agreeing with the invoice's issue date
        // whenever the test runs. A fixed month would in time add a second divergence to the
        // message.
        const QString k = QLatin1String(uf) + hoje().toString(QStringLiteral("yyMM")) + QLatin1String(cnpj)
                        + QStringLiteral("55001000004711100004711");
        // State, month, CNPJ and the fixed part make 2 + 4 + 14 + 23 = 43 digits, and the check
        // digit is the 44th. It has to be computed because it changes with the state, the CNPJ and
        // the month.
        return k + core::calculaDigitoModulo11(k, 9, false);
    };
    // Lists the state alone. The text is compared in full, so model, series, number and CNPJ in
    // the key must all agree with the row, or further lines would appear.
    const QString divergencia = QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n"
                                               "   Estado inválido\r\nPor Favor Corrija a Informação e Tente Novamente!");
    struct Caso {
        const char* nome;
        QString chave;
        const char* documento;   // the party's CPF or CNPJ
        QString recusa;          // empty: the invoice posts without a message
    };
    // In the first case the key's CNPJ, 11222333000181, differs from the customer's document and
    // its state, 35, from GO, yet nothing is refused. The other two share one supplier and change
    // only the state: 35 against GO is refused, 52 is accepted. Party and key agree on the CNPJ
    // there, which leaves the state as the only difference.
    const Caso casos[] = {
        {"the plant's own NF-e (SP) of a customer of GO", chave("35", "11222333000181"), "98765432100", {}},
        {"a supplier of GO whose key says SP", chave("35", "22333444000181"), "22333444000181", divergencia},
        {"a supplier of GO whose key says GO", chave("52", "22333444000181"), "22333444000181", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        editor = EditorDeTeste();
        // Needed for the refusal to happen at all: with the editor hidden a divergent key is saved
        // after a message, as PostPasses shows.
        editor.naTela = true;
        dialogs->clear();
        dialogs->answer(ui::Button::No);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = novaNota(f);
        q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
        q.fieldByName("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("55"));
        q.fieldByName("CHAVE_ACESSO_NFE").setAsString(c.chave);
        q.fieldByName("UF_CLIENTE_FORNECEDOR").setAsString(QStringLiteral("GO"));
        q.fieldByName("CGC_FORNECEDOR").setAsString(QLatin1String(c.documento));
        if (c.recusa.isEmpty()) {
            EXPECT_NO_THROW(q.post());
            EXPECT_EQ(q.state(), db::DatasetState::Browse);
            // The box count matters as much as the missing exception, since a divergence can be
            // announced and the row still be saved.
            EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            q.cancelUpdates();
        } else {
            EXPECT_THROW(q.post(), Abort);
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(dialogs->shown().front().text, c.recusa);
            EXPECT_TRUE(editor.acoes.contains(QStringLiteral("foco:chave")));
            q.cancel();
        }
        liberaForm();
    }
}

// The stored species is \"NFE\" and the new one \"nfe\", with the rest the same and no key on the
// new row. That near match is a question and not a refusal, so both answers are run: No aborts and
// keeps the row in editing, Yes saves it.
TEST_P(RegrasNotaEntradaDb, PossibleDuplicateAsks)
{
    Nota outra;
    outra.numero = 4711;
    insereNota(outra);   // species "NFE", series "1", supplier 101, company 1
    for (const ui::Button resposta : {ui::Button::No, ui::Button::Yes}) {
        SCOPED_TRACE(int(resposta));
        dialogs->clear();
        dialogs->answer(resposta);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = novaNota(f);
        // The only difference from the stored invoice. Typing it in the same case would make the
        // row an exact repeat and no longer the situation this question is for.
        q.fieldByName("ESPECIE").setAsString(QStringLiteral("nfe"));
        if (resposta == ui::Button::No)
            EXPECT_THROW(q.post(), Abort);
        else
            q.post();
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown().front().kind, ui::MessageKind::Confirmation);
        EXPECT_EQ(dialogs->shown().front().text,
                  "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em maiúsculo ou "
                  "minúsculo no campo \"Espécie\".\nDeseja realmente gravar essa Nota Fiscal?");
        EXPECT_EQ(q.editing(), resposta == ui::Button::No);
        // After No the row is still being edited and has to be cancelled first; after Yes it is
        // already posted and only the pending update is left to drop.
        if (q.editing())
            q.cancel();
        q.cancelUpdates();
        liberaForm();
    }
}

// Covers checks on the header whose refusal must also leave the table as it was. Apart from the
// message, each case compares the list of stored invoice keys before and after.
TEST_P(RegrasNotaEntradaDb, HeaderInputChecksRefuseWithTheirMessageAndWriteNothing)
{
    const QString chave = QStringLiteral("50260322333444000181550010000047111000047110");
    Nota outra;
    outra.numero = 4711;
    outra.chave = chave;
    const int existente = insereNota(outra);   // species "NFE", series "1", supplier 101, company 1
    // The refusal in the third case speaks of the same model, and that case does not set one. The
    // stored row is therefore given model id 3, to agree with the new row as novaNota leaves it.
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 3 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(existente));
    struct Caso {
        const char* nome;
        std::function<void(db::Query&)> digita;
        QString mensagem;
    };
    const Caso casos[] = {
        {"emission after entry",
         [&](db::Query& q) {
             // 4712 keeps this case and the next away from the stored 4711. Issued yesterday and
             // entered two days ago, the invoice breaks only the order of the two dates: neither
             // lies in the future.
             q.fieldByName("NOTA_ENTRADA").setAsFloat(4712);
             q.fieldByName("DATA_ENTRADA").setAsDate(hoje().addDays(-2));
             q.fieldByName("DATA_EMISSAO").setAsDate(hoje().addDays(-1));
         },
         QStringLiteral("A data de emissão não pode ser posterior à data de entrada! Por favor verifique!")},
        {"emission in the future",
         [&](db::Query& q) {
             q.fieldByName("NOTA_ENTRADA").setAsFloat(4712);
             // Entry is moved to tomorrow together with the issue date. If only the issue date
             // moved, it would also be later than the entry and the first message would appear
             // instead of this one.
             q.fieldByName("DATA_ENTRADA").setAsDate(hoje().addDays(1));
             q.fieldByName("DATA_EMISSAO").setAsDate(hoje().addDays(1));
         },
         QStringLiteral("A data de emissão não pode ser posterior à data de hoje! Por favor verifique!")},
        {"the same document, key and all, differing in the case of the species",
         [&](db::Query& q) {
             // On its own this difference brings the question of PossibleDuplicateAsks. With the
             // same key as well there is nothing left to ask, and the post is refused outright.
             q.fieldByName("ESPECIE").setAsString(QStringLiteral("nfe"));
             q.fieldByName("CHAVE_ACESSO_NFE").setAsString(chave);
         },
         QStringLiteral("Já existe uma Nota Fiscal lançada com o mesmo fornecedor, número, série, modelo e chave de acesso! "
                        "Por favor verifique!")},
    };
    // Taken after the existing invoice is inserted and before any case runs, so one list serves as
    // the reference for all three.
    const QStringList antes = linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA ORDER BY 1"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->clear();
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = novaNota(f);
        c.digita(q);
        EXPECT_THROW(q.post(), Abort);
        ASSERT_EQ(dialogs->shown().size(), 1u) << dialogs->texts().join(u'\n').toStdString();
        EXPECT_EQ(dialogs->shown().front().text, c.mensagem);
        // The refused row stays open for correction. It is then cancelled and the pending updates
        // dropped before the table is read again.
        EXPECT_TRUE(q.editing());
        q.cancel();
        q.cancelUpdates();
        EXPECT_EQ(linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA ORDER BY 1")), antes);
        liberaForm();
    }
}

// Works on stored invoices and edits only SITUACAO, because these checks depend on the change of
// situation: they run from \"A\" to \"F\", and not from \"A\" to \"A\" or, for the complement,
// from \"F\" to \"F\".
TEST_P(RegrasNotaEntradaDb, ChecksOfTheCloseRunOnlyWhenThePostClosesTheInvoice)
{
    categoria(13, "NOTA_COMPLEMENTO = 1, DEVOLUCAO = 1");
    categoria(18, "INFORMAR_EQUIPAMENTO_ITEM = 1");
    // Fuel is known by group and family together. Material 77 has 3 and 4 and counts as fuel; 78
    // shares group 3 but has family 5, so it needs no quantity or odometer.
    exec("INSERT INTO KAVRO_FRO.PARAMETRO_EMPRESA (CODIGO_EMPRESA, CODIGO_GRUPO_COMBUSTIVEL, CODIGO_FAMILIA_COMBUSTIVEL) "
         "VALUES (1, 3, 4)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_GRUPO, CODIGO_FAMILIA) VALUES (77, 'DIESEL', 3, 4)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_GRUPO, CODIGO_FAMILIA) VALUES (78, 'FILTRO', 3, 5)");
    // Names the category's description and the missing origin as number and series. Both are set
    // per case below: the description 'COMPLEMENTO DEVOL' and the complement 999 of series 1, for
    // which no invoice is stored.
    const QString semOrigem = QStringLiteral(
        "A categoria Informada (COMPLEMENTO DEVOL) é do tipo \"Nota de Complemento\" e necessita da NF de Origem. \n"
        "A NF informada (999-1) não existe.");
    const QString semPatrimonio = QStringLiteral("Atenção! Na Distribuição Financeira, o Patrimônio não foi informado!\nPor favor, verifique!");
    const QString semKm = QStringLiteral(
        "Atenção! Na Distribuição Financeira, Favor informar em Frotas - Quantidade e KM Atual !\nPor favor, verifique!");
    // One line of the financial distribution. bem is a QVariant so that a case can say no asset at
    // all, which is stored as NULL.
    struct Distribuicao {
        int material;
        QVariant bem;
        double quantidade;
        double km;
    };
    struct Caso {
        const char* nome;
        int categoria;
        QString guardada;              // stored situation
        QString nova;                  // situation of the post
        std::vector<Distribuicao> distribuicao;
        QString mensagem;              // empty: saved
        QString titulo{};
    };
    // The fuel case puts a valid line first: 78 with asset 5 and zeros, which passes because it is
    // not fuel. The fault is in the second, 77 with 40 of quantity and 0 km, so the check has to
    // look beyond the first line.
    const Caso casos[] = {
        {"return complement closed without its origin", 13, "A", "F", {}, semOrigem, ".:: Advertência ::."},
        {"return complement saved open", 13, "A", "A", {}, {}},
        {"return complement already closed", 13, "F", "F", {}, {}},
        {"closed without the asset", 18, "A", "F", {{78, QVariant(), 0, 0}}, semPatrimonio},
        {"fuel closed without the odometer", 18, "A", "F", {{78, 5, 0, 0}, {77, 6, 40, 0}}, semKm},
        {"fuel closed with quantity and odometer", 18, "A", "F", {{77, 6, 40, 118000}}, {}},
        {"asset missing, saved open", 18, "A", "A", {{78, QVariant(), 0, 0}}, {}},
    };
    // Supplies both the invoice numbers and the ids of the items. It grows once per distribution
    // line and once more per case, so the invoices are 600, 601, 602, 603, 605, 608 and 610 and no
    // id repeats, even where a case has no lines.
    int item = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        editor = EditorDeTeste();
        // Category 13 is a return and goes by client, category 18 by supplier. The stored row
        // below follows the same flag, filling one party and setting the other to 0.
        editor.cliente = c.categoria == 13;
        dialogs->clear();
        Nota n;
        n.numero = 600 + item;
        n.categoria = c.categoria;
        n.situacao = c.guardada;
        n.fornecedor = editor.cliente ? 0 : 101;
        n.cliente = editor.cliente ? 201 : 0;
        const int chave = insereNota(n);
        // The missing origin is written on every invoice, those of category 18 included. They are
        // not refused for it, so the category and not the field decides whether the origin is
        // looked up.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = 999, SERIE_COMPLEMENTO = '1', "
                            "ID_MODELO_DOCUMENTO_EFD = 3 WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                 .arg(chave));
        exec(QStringLiteral("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET DESCRICAO = 'COMPLEMENTO DEVOL' "
                            "WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 13"));
        for (const Distribuicao& d : c.distribuicao) {
            ++item;
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                "CODIGO_MATERIAL) VALUES (%1, %2, %3)")
                     .arg(item)
                     .arg(chave)
                     .arg(d.material));
            // %1 stands twice and one arg fills both, so the distribution takes the same id as its
            // item. The asset goes in unquoted, as a number or as the word NULL.
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, "
                                "SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, VALOR, ID_BEM, QUANTIDADE_COMBUSTIVEL, KM_ATUAL) "
                                "VALUES (%1, %1, 1, 10, %2, %3, %4)")
                     .arg(item)
                     .arg(d.bem.isNull() ? QStringLiteral("NULL") : d.bem.toString())
                     .arg(d.quantidade)
                     .arg(d.km));
        }
        ++item;
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = f.Q_Nota_Entrada;
        // Stops here if the stored row is not found; the edit below would otherwise change
        // whichever row the query happens to stand on.
        ASSERT_TRUE(posiciona(q, chave));
        q.edit();
        q.fieldByName("SITUACAO").setAsString(c.nova);
        if (c.mensagem.isEmpty()) {
            q.post();
            EXPECT_TRUE(dialogs->shown().empty());
        } else {
            EXPECT_THROW(q.post(), Abort);
            // Edit and not Insert, because the row was stored beforehand. The new situation
            // remains in the refused row until it is cancelled.
            EXPECT_EQ(q.state(), db::DatasetState::Edit);
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(dialogs->shown().front().text, c.mensagem);
            EXPECT_EQ(dialogs->shown().front().caption, c.titulo);
            // The kind is not a column of the table but follows from the caption: the refusal with
            // a title is a Warning, those without one are Errors.
            EXPECT_EQ(dialogs->shown().front().kind, c.titulo.isEmpty() ? ui::MessageKind::Error : ui::MessageKind::Warning);
            q.cancel();
        }
        q.cancelUpdates();
        liberaForm();
    }
}

// The situation of a linked NF-e reaches the invoice when the invoice is posted. \"C\" is carried
// over; an authorised one, or none, leaves the invoice at \"A\".
TEST_P(RegrasNotaEntradaDb, CancelledNfeCancelsTheInvoice)
{
    struct Caso {
        const char* nome;
        QString nfe;          // situation of the linked NF-e; empty: none
        QString esperada;
    };
    const Caso casos[] = {
        {"cancelled NF-e", "C", "C"},
        {"authorised NF-e", "A", "A"},
        {"no NF-e", "", "A"},
    };
    int numero = 700;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->clear();
        Nota n;
        n.numero = ++numero;
        // Without this link idNotaFiscal keeps its default, which is the case of an invoice with
        // no NF-e.
        if (!c.nfe.isEmpty())
            n.idNotaFiscal = insereNotaFiscal(1, c.nfe, 1, 1);
        const int chave = insereNota(n);
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 3 WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                 .arg(chave));
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = f.Q_Nota_Entrada;
        ASSERT_TRUE(posiciona(q, chave));
        q.edit();
        // An edit that has nothing to do with the situation. It is there so that post has a change
        // to save, and any change in SITUACAO must then come from the post itself.
        q.fieldByName("OBSERVACOES").setAsString(QStringLiteral("revisada"));
        q.post();
        EXPECT_EQ(q.fieldByName("SITUACAO").asString(), c.esperada);
        q.cancelUpdates();
        liberaForm();
    }
}

// Uses the real detail window in place of the double, to show that the form's questions and
// commands reach actual controls: the label named in the message and the widgets disabled by a
// post.
TEST_P(RegrasNotaEntradaDb, TheEditorAnswersForItsControls)
{
    inbound::TF_Nota_Entrada_Novo& f = form();
    abreTudo(f);
    // The window is reached through its global pointer, which is expected to be set once abreTudo
    // has run. The assertion below guards every use of it.
    inbound::TF_Nota_Entrada_Detalhe_Novo* e = inbound::F_Nota_Entrada_Detalhe_Novo;
    ASSERT_NE(e, nullptr);
    db::Query& q = novaNota(f);
    EXPECT_EQ(e->DBEdit1->dataField(), "CODIGO_FORNECEDOR");   // supplier mode for a new row
    q.fieldByName("CODIGO_FORNECEDOR").clear();
    EXPECT_THROW(q.post(), Abort);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    // The party's name in the text is read from the label on screen, so the message follows the
    // mode the editor is in.
    EXPECT_EQ(dialogs->shown().front().text, "Informe o " + e->Label1->text() + " para prosseguir com o cadastro da Nota de Entrada");

    // The same row, still in Insert after the refusal, is completed and posted again, as a user
    // would do.
    q.fieldByName("CODIGO_FORNECEDOR").setAsFloat(101);
    // The four controls are enabled by hand first. Otherwise they might already be disabled, and
    // the loop after the post would pass without the post having done anything.
    e->DBEdit28->setEnabled(true);
    e->b_categoria->setEnabled(true);
    e->DBEdit5->setEnabled(true);
    e->b_empresa->setEnabled(true);
    q.post();
    for (QWidget* w : std::initializer_list<QWidget*>{e->DBEdit28, e->b_categoria, e->DBEdit5, e->b_empresa})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    q.cancelUpdates();
}

} // namespace

// The tests above are TEST_P bodies, which Google Test runs only for a suite that has been
// instantiated with parameters. A new fixture class here needs a line of its own.
KAVRO_DB_TEST_SUITE(RegrasNotaEntradaDb);
