/*
 * Holds the rules that surround the saving of an inbound invoice: defaults for a new row, checks
 * and corrections before the write, and follow-up updates after it. They share one dataset, nota_,
 * while editor_ answers for the screen and contexto_ carries the settings of the call.
 * antesDeGravar fixes the order, because some steps write fields that later ones read, such as
 * ORIGEM, NOTA_ENTRADA and SITUACAO. A refusal shows its message and throws Abort, which ends the
 * chain; nothing here undoes the values that earlier steps already put into the row.
 */
#include "inbound/nota/RegrasNotaEntrada.h"

#include "inbound/nota/CategoriaEntrada.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "core/VersaoRegistro.h"
#include "dbpackages/PKG_CONTA_CONTABIL.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

IEstadoEditorNota::~IEstadoEditorNota() = default;

namespace {

QString texto(db::Query& q, const char* campo)
{
    return q.fieldByName(QString::fromLatin1(campo)).asString();
}

// Trims before testing, so a series of three spaces counts as empty here, although texto would
// return the spaces.
bool vazio(db::Query& q, const char* campo)
{
    return q.fieldByName(QString::fromLatin1(campo)).asString().trimmed().isEmpty();
}

const QString kQuebraLinha = QStringLiteral("\n");

} // namespace

// Does not return. Callers rely on the throw and carry on without a return or an else:
// verificaTimbrado, for one, reads the first row of its query right after refusing an empty
// result.
void RegrasNotaEntrada::recusa(const QString& mensagem) const
{
    ui::dialogs().error(mensagem);
    throw Abort();
}

// Gives a new row its key, company data, open status and zeroed amounts. The key has to be set
// this early because rules that run before the write already bind it as a query parameter.
void RegrasNotaEntrada::aposInserir()
{
    db::Query& n = nota_;
    n.fieldByName("TIPO_FRETE").setAsString(QStringLiteral("C"));
    for (const char* c : {"TOTAL_PRODUTOS", "VALOR_SERVICO", "VALOR_TOTAL"})
        n.fieldByName(QString::fromLatin1(c)).setAsFloat(0);

    n.fieldByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA")));

    // A selected company of 0 means that none was chosen, and the current company is used. With 7
    // selected the row gets 7, whatever the current company is.
    const double empresa = contexto_.empresaSelecionada != 0 ? contexto_.empresaSelecionada
                                                            : core::empresaAtual().toDouble();
    n.fieldByName("CODIGO_EMPRESA").setAsFloat(empresa);
    {
        db::Query emp(n.database());
        emp.sql() << QStringLiteral("SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS FROM KAVRO_FIS.EMPRESA E, KAVRO_FIS.PAIS P")
                  << QStringLiteral(" WHERE E.ID_PAIS = P.ID_PAIS AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA");
        emp.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
        emp.open();
        n.fieldByName("RAZAO_SOCIAL_EMPRESA").setValue(emp.fieldByName("RAZAO_SOCIAL").value());
        n.fieldByName("UF_EMPRESA").setValue(emp.fieldByName("UF").value());
        n.fieldByName("CODIGO_PAIS").setValue(emp.fieldByName("CODIGO_PAIS").value());
        // The inner join yields no row for a company without a matching country, so emptiness is
        // tested before the code is compared; such a company gets no default series.
        if (!emp.isEmpty() && emp.fieldByName("CODIGO_PAIS").asInteger() == 598)
            n.fieldByName("SERIE").setAsString(QStringLiteral("A"));
    }

    n.fieldByName("CONFERIDA").setAsString(QStringLiteral("N"));
    n.fieldByName("DATA_ENTRADA").setAsDate(core::dataServidor().date());
    n.fieldByName("SENHA").setAsFloat(core::proximoValorSequencia(QStringLiteral("Kavro_Mat.SQ_Senha_Nota")));
    for (const char* c : {"SUBSTITUICAO_ICMS", "FRETE", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_IPI", "VALOR_SERVICO"})
        n.fieldByName(QString::fromLatin1(c)).setAsFloat(0);

    // The status is kept twice and both fields must agree: fechandoAgora tests the letter in
    // SITUACAO, while aposGravar tests the word in DESCRICAO_SITUACAO.
    n.fieldByName("SITUACAO").setAsString(QStringLiteral("A"));
    n.fieldByName("DESCRICAO_SITUACAO").setAsString(QStringLiteral("ABERTA"));
    // Only a starting value: when the new invoice is saved, ajustaOrigemDevolucao sets it again
    // from the category if that category is a return.
    n.fieldByName("ORIGEM").setAsString(QStringLiteral("M"));
    n.fieldByName("TRANSFERENCIA").setAsFloat(0);
    n.fieldByName("CODIGO_INDICE").setAsFloat(1);
    n.fieldByName("IMPORTADA").setAsFloat(0);
    n.fieldByName("TIPO_DOCUMENTOS_RELACIONADOS").setAsString(QStringLiteral("NE"));
    for (const char* c : {"RATEIO_MANUAL", "VOUCHER", "VOUCHER_UTILIZADO", "VALOR_RESSARCIMENTO"})
        n.fieldByName(QString::fromLatin1(c)).setAsFloat(0);

    editor_.habilitaFornecedorOuCliente(0);
}

// An Oracle exclusive table lock lasts until the transaction commits or rolls back. Meanwhile
// writes by other sessions to either table wait, while their plain queries go on. Both tables are
// locked in one statement.
QStringList sqlBloqueioNotaDevolucao()
{
    return {"begin", "  lock table /*PRG #1753*/ kavro_mat.nota_saida, kavro_mat.nota_entrada in exclusive mode;", "end;"};
}

QStringList sqlNumeroNFe()
{
    return {"SELECT /*PRG #1753*/ KAVRO_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA,:TIPO_NOTA) NUMERO_NOTA FROM DUAL"};
}

// Ends like recusa, by throwing Abort after the message; this one and recusaAdvertencia differ
// from it only in showing a warning, the latter with its own title.
void RegrasNotaEntrada::recusaAviso(const QString& mensagem) const
{
    ui::dialogs().warning(mensagem);
    throw Abort();
}

void RegrasNotaEntrada::recusaAdvertencia(const QString& mensagem) const
{
    ui::dialogs().warning(mensagem, QStringLiteral(".:: Advertência ::."));
    throw Abort();
}

// True only in the save that takes the invoice to "F". Old "A" with new "F" gives true; old "F"
// with new "F" gives false, so saving an already closed invoice again skips the checks made at
// closing.
bool RegrasNotaEntrada::fechandoAgora() const
{
    return texto(nota_, "SITUACAO") == QStringLiteral("F")
           && db::convert::toString(nota_.fieldByName("SITUACAO").oldValue()) != QStringLiteral("F");
}

// Runs the chain in a fixed order. Checks that only read come mostly first, the table lock comes
// before the steps that assign a number, and the tests that depend on the final number or status
// come last. A new rule belongs after the steps that write the fields it reads.
void RegrasNotaEntrada::antesDeGravar()
{
    db::Query& n = nota_;

    // Placed first so that a row changed by another session is refused before any rule below
    // alters fields or asks the user something.
    core::confereVersaoRegistro(n, core::TabelaVersionada::NotaEntrada,
                                QStringLiteral("A nota foi alterada por outra sessão; reabra-a para ver as alterações e grave de novo."));

    if (!n.fieldByName("IMPORTACAO_QUORVANE_API").isNull())
        recusa(QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! "
                              "Para manutenção utilizar o cadastro de Manutenção Nota Entrada! "));

    // Both parts are needed: one of the two refused statuses and a key in the row. With a blank
    // key the status alone stops nothing.
    const QString situacaoSefaz = editor_.erroChaveAcessoSefaz().trimmed();
    const QString chave = texto(n, "CHAVE_ACESSO_NFE").trimmed();
    if ((situacaoSefaz == QStringLiteral("CANCELADA") || situacaoSefaz == QStringLiteral("NÃO LOCALIZADA")) && !chave.isEmpty())
        recusa(QStringLiteral("Não é permitido gravar essa Nota com a Chave de acesso ") + chave
               + QStringLiteral(" pois ela se encontra com a situação ") + situacaoSefaz
               + QStringLiteral(", na SEFAZ! Por favor,verifique! "));

    // An empty series passes. Otherwise it must be a whole number from 920 to 969, both ends
    // included: "920" and "969" pass, "970" fails the range, and "A" fails because toInt clears
    // ok.
    if (editor_.nfeProdutorRural() == 1 && !vazio(n, "SERIE")) {
        bool ok = false;
        const int serie = texto(n, "SERIE").trimmed().toInt(&ok);
        if (!ok || serie < 920 || serie > 969)
            recusa(QStringLiteral("Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! "
                                  "Por favor, verifique configuração nos Parametros Comerciais, aba Faturamento!"));
    }

    // The editor supplies both the field name and its label, so one test serves whichever party
    // the invoice has. An invoice generated from an XML import may be saved without it.
    if (!contexto_.notaGeradaImportacaoXml && n.fieldByName(editor_.campoParte()).asString().trimmed().isEmpty())
        recusa(QStringLiteral("Informe o ") + editor_.rotuloParte()
               + QStringLiteral(" para prosseguir com o cadastro da Nota de Entrada"));

    verificaDatasEmissao();
    verificaDuplicidade();
    verificaEntidadesInativas();

    // Written out instead of calling recusa because the tab change and the focus must happen
    // between the message and the throw. Focus moves only while the form is showing.
    if (!editor_.notaFechada() && vazio(n, "CODIGO_MODELO_DOCUMENTO")) {
        ui::dialogs().error(QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! "));
        editor_.ativaAbaItens();
        if (editor_.mostrando())
            editor_.focaModelo();
        throw Abort();
    }

    verificaCategoriaFornecedor();
    verificaChaveAcesso();

    // Number and series must both coincide to be refused: invoice 1200/1 may complement 1200/2,
    // but not 1200/1. The fields are compared as text.
    if (!n.fieldByName("NOTA_COMPLEMENTO").isNull() && texto(n, "NOTA_COMPLEMENTO") == texto(n, "NOTA_ENTRADA")
        && texto(n, "SERIE_COMPLEMENTO") == texto(n, "SERIE"))
        recusaAdvertencia(QStringLiteral("O N° da NF(") + texto(n, "NOTA_ENTRADA") + QLatin1Char('/') + texto(n, "SERIE")
                          + QStringLiteral(")") + QStringLiteral(" não pode ser igual ao N° da NF Complementar(")
                          + texto(n, "NOTA_COMPLEMENTO") + QLatin1Char('/') + texto(n, "SERIE_COMPLEMENTO")
                          + QStringLiteral(")"));

    verificaOrdensEmitidasDepois();
    // Has to come before bloqueiaNumeracaoDevolucao, which looks for "D" in ORIGEM to decide
    // whether to lock.
    ajustaOrigemDevolucao();
    verificaRecepcao();
    verificaContaContabil();
    verificaComplementoDevolucao();
    // Taken before both numbering steps, so that where the lock applies, the number is read and
    // assigned while no other session can write to the two invoice tables.
    bloqueiaNumeracaoDevolucao();
    // May turn SITUACAO into "C". From then on fechandoAgora is false, so verificaEquipamentos at
    // the end has nothing to check, whereas verificaComplementoDevolucao above still saw the
    // status the user set.
    verificaNfeCancelada();
    numeraNotaPropria();
    renumeraDevolucaoDaEmpresa();
    verificaOrdensCompraAnimais();

    // Zero is accepted, which aposInserir relies on as a starting value; only a total below zero
    // is refused.
    if (n.fieldByName("VALOR_TOTAL").asFloat() < 0)
        recusaAviso(QStringLiteral(
            "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos "
            "ou dos Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!"));

    verificaTimbrado();
    verificaVencimentoContrato();
    // Called for closed invoices too, because it also refuses categories the user may not use. Its
    // return value matters only to the open ones in the block below.
    const int possuiRecepcaoFisica = verificaPermissaoCategoria();
    if (!editor_.notaFechada()) {
        verificaDataRecepcao(possuiRecepcaoFisica);
        verificaMunicipiosFrete();
    }
    verificaEquipamentos();
}

// Works from a table: each row names the code field, the name field, the master table, its key
// column and the message. The lookup turns any of these codes into an ID_ENTIDADE, so a single
// activity test serves all four kinds. Another kind of party needs only another row.
void RegrasNotaEntrada::verificaEntidadesInativas()
{
    struct Entidade {
        const char* codigo;
        const char* nome;
        const char* tabela;
        const char* chave;
        const char* mensagem;
    };
    static const Entidade entidades[] = {
        {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "kavro_mat.fornecedor", "CODIGO_FORNECEDOR",
         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "kavro_fin.cliente", "CODIGO_CLIENTE",
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL", "KAVRO_VEN.Transportadora", "SEQUENCIAL_TRANSPORTADORA",
         "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "},
        {"CODIGO_FUNCIONARIO", "NOME", "KAVRO_RH.Funcionario", "CODIGO_FUNCIONARIO",
         "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
    };
    for (const Entidade& e : entidades) {
        const double codigo = nota_.fieldByName(QString::fromLatin1(e.codigo)).asFloat();
        // A party counts as filled in only with both a code and a name; code 0 or a blank name
        // skips the lookup.
        if (codigo == 0 || vazio(nota_, e.nome))
            continue;
        db::Query q(nota_.database());
        // Table and column names cannot be bound as parameters, so they are formatted into the
        // text from the constant table above, while the code itself is bound.
        q.sql() << QStringLiteral("SELECT ID_ENTIDADE FROM %1 WHERE %2 = :codigo")
                       .arg(QString::fromLatin1(e.tabela), QString::fromLatin1(e.chave));
        q.paramByName("codigo").setAsFloat(codigo);
        q.open();
        if (core::entidadeAtiva(q.fieldByName("ID_ENTIDADE").asFloat()) == 0)
            recusa(QString::fromUtf8(e.mensagem));
    }
}

// Unless the category is a return, the supplier must exist with SITUACAO 'A', and its DIFAL
// calculation form is copied to the invoice. For a return the supplier is not looked up here at
// all.
void RegrasNotaEntrada::verificaCategoriaFornecedor()
{
    db::Query& n = nota_;
    db::Query c(n.database());
    c.sql() << "SELECT C.DEVOLUCAO, C.EXIGE_ORDEM_COMPRA_ANIMAIS, C.ATIVA"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C"
            << " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :categoria";
    c.paramByName("categoria").setAsFloat(n.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    c.open();
    // An unknown category is let through quietly at this point; verificaPermissaoCategoria later
    // finds no row for it and refuses the save.
    if (c.isEmpty())
        return;
    if (c.fieldByName("DEVOLUCAO").asInteger() != 1) {
        db::Query f(n.database());
        f.sql() << "SELECT /*PRG #1754*/ codigo_fornecedor, Razao_Social, UF, forma_calculo_difal FROM KAVRO_MAT.Fornecedor"
                << "WHERE (CODIGO_FORNECEDOR = :cgc) AND SITUACAO = 'A' ";
        f.paramByName("cgc").setAsFloat(n.fieldByName("CODIGO_FORNECEDOR").asFloat());
        f.open();
        if (f.isEmpty()) {
            // Shown by hand rather than through recusa, so that the supplier field can take the
            // focus before the throw.
            ui::dialogs().error(QStringLiteral("Fornecedor inexistente ou inativo!"));
            if (editor_.mostrando())
                editor_.focaFornecedor();
            throw Abort();
        }
        // A supplier without a form of its own leaves the value already on the invoice untouched.
        if (!f.fieldByName("forma_calculo_difal").asString().isEmpty())
            n.fieldByName("FORMA_CALCULO_DIFAL").setAsString(f.fieldByName("forma_calculo_difal").asString());
    }
    if (!c.fieldByName("ATIVA").isNull() && c.fieldByName("ATIVA").asInteger() == 0 && inserindo())
        recusa(QStringLiteral("Categoria informada não está ativa!"));
}

// Applies only when validar_emissao_compra says so. The comparison is strict: for an invoice
// issued on 10 May, a delivered order of 11 May is counted and refuses the save, while one with
// exactly the same date value is not counted.
void RegrasNotaEntrada::verificaOrdensEmitidasDepois()
{
    if (!validar_emissao_compra(nota_))
        return;
    db::Query q(nota_.database());
    // The delivered orders of the invoice with their issue dates.
    q.sql() << "SELECT COUNT(*) QTDE FROM kavro_mat.ordem_compra_entregue E"
            << "  JOIN kavro_mat.ordem_compra O ON O.ano_ordem_compra = E.ano_ordem_compra"
            << "                               AND O.numero_ordem_compra = E.numero_ordem_compra"
            << " WHERE E.sequencial_nota_entrada = :sequencial_nota_entrada"
            << "   AND O.data_emissao > :data_emissao";
    q.paramByName("sequencial_nota_entrada").setAsFloat(nota_.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
    q.paramByName("data_emissao").setAsDate(nota_.fieldByName("DATA_EMISSAO").asDate());
    q.open();
    if (q.fieldByName("QTDE").asInteger() > 0)
        recusa(QStringLiteral("ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !"));
}

// Decides ORIGEM once, at insertion. A return category that prints its invoice gives "D", a return
// that does not print gives "M", and any other category leaves the field alone. Edited invoices
// keep what they have.
void RegrasNotaEntrada::ajustaOrigemDevolucao()
{
    if (!inserindo())
        return;
    db::Query c(nota_.database());
    c.sql() << "SELECT devolucao, imprime_nota_devolucao FROM kavro_mat.categoria_nota_entrada"
            << " WHERE sequencial_categoria_entrada = :categoria";
    c.paramByName("categoria").setAsFloat(nota_.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    c.open();
    if (!c.isEmpty() && c.fieldByName("devolucao").asInteger() == 1)
        nota_.fieldByName("ORIGEM").setAsString(c.fieldByName("imprime_nota_devolucao").asInteger() == 1 ? QStringLiteral("D")
                                                                                                         : QStringLiteral("M"));
}

// Compares what the category expects about goods receptions with what is recorded. In flow "EN",
// for categories that are not returns, it counts the receptions of the document concerned; the
// last test looks only at whether the invoice itself carries a reception.
void RegrasNotaEntrada::verificaRecepcao()
{
    db::Query& n = nota_;
    db::Query c(n.database());
    c.sql() << "SELECT devolucao, atualiza_estoque_entrada, nota_complemento, solicita_numero_recepcao,"
            << "       exige_ordem_compra_animais"
            << "  FROM kavro_mat.categoria_nota_entrada"
            << " WHERE sequencial_categoria_entrada = :categoria";
    c.paramByName("categoria").setAsFloat(n.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    c.open();
    const int devolucao = c.fieldByName("devolucao").asInteger();
    const bool solicitaRecepcao = c.fieldByName("solicita_numero_recepcao").asInteger() == 1;
    const bool semRecepcao = n.fieldByName("ID_RECEPCAO_PRODUTO").isNull();

    if (contexto_.fluxoEntrada == QStringLiteral("EN") && devolucao != 1) {
        // Starts out describing this invoice. For a complement category the origin search replaces
        // it, so the count below runs on the number, series and party which that search returned.
        TRetornoNFOrigemP nf;
        nf.codigo_empresa = n.fieldByName("CODIGO_EMPRESA").asFloat();
        nf.sequencial_nota_entrada = n.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
        nf.cod_cli_for = n.fieldByName("CODIGO_FORNECEDOR").asFloat();
        nf.devolucao = devolucao;
        nf.Nota_Entrada = n.fieldByName("NOTA_ENTRADA").asFloat();
        nf.Serie = texto(n, "SERIE");
        nf.Nota_Complemento = n.fieldByName("NOTA_COMPLEMENTO").asFloat();
        nf.Serie_Complemento = texto(n, "SERIE_COMPLEMENTO");
        if (c.fieldByName("nota_complemento").asInteger() == 1) {
            // A search supplied by the context takes precedence; without one, BuscaNFOrigem runs
            // on a query of its own.
            if (contexto_.buscaNFOrigem) {
                nf = contexto_.buscaNFOrigem(nf);
            } else {
                db::Query busca(n.database());
                nf = BuscaNFOrigem(busca, nf);
            }
        }

        db::Query r(n.database());
        r.sql() << "SELECT COUNT(*) QTDE FROM kavro_ven.recepcao_produto R"
                << " WHERE R.numero_nota_entrada = :nota_entrada"
                << "   AND R.serie = :serie"
                << "   AND R.id_entidade = (SELECT F.id_entidade FROM kavro_mat.fornecedor F"
                << "                         WHERE F.codigo_fornecedor = :fornecedor)";
        r.paramByName("nota_entrada").setAsFloat(nf.Nota_Entrada);
        r.paramByName("serie").setAsString(nf.Serie);
        r.paramByName("fornecedor").setAsFloat(nf.cod_cli_for);
        r.open();
        const bool existeRecepcao = r.fieldByName("QTDE").asInteger() > 0;

        if (c.fieldByName("atualiza_estoque_entrada").asString() == QStringLiteral("S")) {
            if (existeRecepcao && solicitaRecepcao && semRecepcao)
                recusa(QStringLiteral("Não existe recepção para esta nota. É necessário recepcionar a mercadoria."));
        } else if (existeRecepcao) {
            // Reached when the category's stock flag is anything but "S": goods recorded as
            // received contradict a category that does not enter them into stock.
            recusa(QStringLiteral("A categoria usada é do tipo ") + QStringLiteral("\"não atualiza estoque entrada\"")
                   + QStringLiteral(", porém existe recepção para esta nota.") + kQuebraLinha
                   + QStringLiteral("Não é possível gravar a nota."));
        }
    }

    // Stands outside the flow test, so returns and other flows are held to it as well: a category
    // that asks for a reception needs ID_RECEPCAO_PRODUTO filled in.
    if (solicitaRecepcao && semRecepcao)
        recusa(QStringLiteral("A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para esta nota.")
               + kQuebraLinha + QStringLiteral("Informe uma Recepção!"));
}

// Works only with the unified chart of accounts. It resolves the ledger account from
// CODIGO_EMPENHO, settles the cost object against that account, and then requires the budget
// account to lead to a usable ledger account of the company.
void RegrasNotaEntrada::verificaContaContabil()
{
    if (editor_.planoContasUnificado() != 1)
        return;
    db::Query& n = nota_;
    const ContaContabilNota conta = verifica_conta_contabil(n, n.fieldByName("CODIGO_EMPENHO").asFloat());
    if (conta.controles)
        editor_.ajustaObjetoCusto(*conta.controles);

    // The cost object must be present, linked to the account and active; NVL makes a null ATIVO
    // count as active. A link to another account is not enough, since both ids are matched on the
    // same row.
    if (conta.possui_objeto_custo >= 1) {
        db::Query q(n.database());
        q.sql() << "SELECT COUNT(*) QTDE FROM KAVRO_GER.OBJETO_CUSTO O"
                << "  JOIN kavro_fis.conta_contabil_objeto_custo X ON X.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                << " WHERE X.ID_CONTA_CONTABIL = :conta"
                << "   AND O.CODIGO_OBJETO_CUSTO = :objeto"
                << "   AND NVL(O.ATIVO, 1) = 1";
        q.paramByName("conta").setAsFloat(conta.idContaContabil);
        q.paramByName("objeto").setAsFloat(n.fieldByName("CODIGO_OBJETO_CUSTO").asFloat());
        q.open();
        if (n.fieldByName("CODIGO_OBJETO_CUSTO").isNull() || q.fieldByName("QTDE").asInteger() == 0)
            recusa(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    }

    // Here the value is corrected rather than refused: an account without a cost centre has the
    // cost object removed from the invoice.
    if (conta.possui_centro_custo == 0 && !n.fieldByName("CODIGO_OBJETO_CUSTO").isNull())
        n.fieldByName("CODIGO_OBJETO_CUSTO").clear();

    if (!n.fieldByName("CODIGO_EMPENHO").isNull()) {
        // The ledger accounts of the budget account among the company's and its head offices'.
        db::Query q(n.database());
        q.sql() << "SELECT C.ID_CONTA_CONTABIL FROM KAVRO_GER.EMPENHO E"
                << "  JOIN KAVRO_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO"
                << " WHERE E.CODIGO_EMPENHO = :empenho"
                << "   AND NVL(E.ATIVO, 1) = 1"
                << "   AND E.TIPO_EMPENHO_FINANCEIRO = 1"
                << "   AND (C.CODIGO_EMPRESA = :empresa"
                << "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL F"
                << "                                 WHERE F.CODIGO_EMPRESA_FILIAL = :empresa))";
        q.paramByName("empenho").setAsFloat(n.fieldByName("CODIGO_EMPENHO").asFloat());
        q.paramByName("empresa").setAsFloat(n.fieldByName("CODIGO_EMPRESA").asFloat());
        q.open();
        bool valida = false;
        // One account without children is enough, and the loop stops there. If account 10 has
        // children and 11 has none, valida turns true at 11. With no rows, or only parent
        // accounts, it stays false and the save is refused.
        for (q.first(); !q.eof() && !valida; q.next())
            valida = dbpackages::PKG_CONTA_CONTABIL::POSSUI_FILHOS(n.database(), q.fieldByName("ID_CONTA_CONTABIL").asFloat()) == 0;
        if (!valida)
            recusa(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                                  "É necessário configurá-la no cadastro de Plano de Contas! "));
    }
}

// Checked only in the save that closes the invoice, and only for a category that is both a
// complement and a return. The origin invoice must then exist with the given number, series and
// party.
void RegrasNotaEntrada::verificaComplementoDevolucao()
{
    db::Query& n = nota_;
    if (!fechandoAgora())
        return;
    db::Query c(n.database());
    c.sql() << "SELECT NOTA_COMPLEMENTO, DEVOLUCAO FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
            << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :categoria";
    c.paramByName("categoria").setAsFloat(n.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    c.open();
    if (c.fieldByName("NOTA_COMPLEMENTO").asInteger() != 1 || c.fieldByName("DEVOLUCAO").asInteger() != 1)
        return;
    db::Query o(n.database());
    // The stored invoice is identified by its customer code, or by its supplier code when it has
    // no customer. A row with a null customer and supplier 40 therefore matches when this
    // invoice's customer is 40.
    o.sql() << "SELECT COUNT(*) QTDE FROM KAVRO_MAT.NOTA_ENTRADA"
            << " WHERE NOTA_ENTRADA = :nota_complemento"
            << "   AND SERIE = :serie_complemento"
            << "   AND NVL(CODIGO_CLIENTE, CODIGO_FORNECEDOR) = :codigo_cliente";
    o.paramByName("nota_complemento").setAsFloat(n.fieldByName("NOTA_COMPLEMENTO").asFloat());
    o.paramByName("serie_complemento").setAsString(texto(n, "SERIE_COMPLEMENTO"));
    o.paramByName("codigo_cliente").setAsFloat(n.fieldByName("CODIGO_CLIENTE").asFloat());
    o.open();
    if (o.fieldByName("QTDE").asInteger() == 0)
        recusaAdvertencia(QStringLiteral("A categoria Informada (") + texto(n, "NOME_CATEGORIA") + QStringLiteral(") é do tipo ")
                          + QStringLiteral("\"Nota de Complemento\"") + QStringLiteral(" e necessita da NF de Origem. ")
                          + kQuebraLinha + QStringLiteral("A NF informada (") + texto(n, "NOTA_COMPLEMENTO")
                          + QLatin1Char('-') + texto(n, "SERIE_COMPLEMENTO") + QStringLiteral(") não existe."));
}

// Both the lock and the renumbering ask this question, so the number is reassigned only in saves
// that also took the lock; a change to the condition must keep serving both. The category and the
// company's parameters are joined without a link, so if either is absent there is no row and the
// answer is false.
bool RegrasNotaEntrada::devolucaoNumeradaPelaEmpresa()
{
    db::Query& n = nota_;
    if (!inserindo())
        return false;
    db::Query c(n.database());
    c.sql() << "SELECT C.DEVOLUCAO, C.IMPRIME_NOTA_DEVOLUCAO, P.CONTROLA_NUMERACAO_NOTA"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C, KAVRO_VEN.PARAMETROS P"
            << " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :categoria AND P.CODIGO_EMPRESA = :empresa";
    c.paramByName("categoria").setAsFloat(n.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    c.paramByName("empresa").setAsFloat(n.fieldByName("CODIGO_EMPRESA").asFloat());
    c.open();
    return !c.isEmpty() && c.fieldByName("DEVOLUCAO").asInteger() == 1 && c.fieldByName("IMPRIME_NOTA_DEVOLUCAO").asInteger() == 1
           && c.fieldByName("CONTROLA_NUMERACAO_NOTA").asInteger() == 1;
}

void RegrasNotaEntrada::renumeraDevolucaoDaEmpresa()
{
    // The number the editor proposed was read without a lock: taken again here, under the lock, and
    // moved to the next free one when another invoice has it by now.
    db::Query& n = nota_;
    if (!devolucaoNumeradaPelaEmpresa())
        return;
    const double empresa = n.fieldByName("CODIGO_EMPRESA").asFloat();
    const QString especie = texto(n, "ESPECIE");
    const QString serie = texto(n, "SERIE");
    const double chave = n.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
    // A number that is present and still free is kept. Only a missing or used one is replaced,
    // with the company, kind and series held the same.
    if (n.fieldByName("NOTA_ENTRADA").isNull()
        || numeroDevolucaoUsado(n.database(), empresa, especie, serie, n.fieldByName("NOTA_ENTRADA").asFloat(), chave))
        n.fieldByName("NOTA_ENTRADA").setAsFloat(proximoNumeroDevolucao(n.database(), empresa, especie, serie, chave));
}

// Two cases need the lock: a new return with ORIGEM "D" under the NF-e settings tested here, and a
// return numbered by the company. Other saves return early, because an exclusive lock makes every
// other writer of these tables wait.
void RegrasNotaEntrada::bloqueiaNumeracaoDevolucao()
{
    const bool notaPropria = contexto_.utilizaNfe == 1 && contexto_.tipoAmbiente == 1
                             && texto(nota_, "ORIGEM") == QStringLiteral("D") && inserindo();
    if (!notaPropria && !devolucaoNumeradaPelaEmpresa())
        return;
    db::Query q(nota_.database());
    q.sql() = sqlBloqueioNotaDevolucao();
    q.execSql();
}

// Works in one direction: a cancelled NF-e forces the invoice to "C", but nothing here takes an
// invoice out of "C" when the NF-e has another status.
void RegrasNotaEntrada::verificaNfeCancelada()
{
    const QString situacao = retornaSituacaoNfe(nota_.database(), nota_.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
    if (situacao == QStringLiteral("C") && texto(nota_, "SITUACAO") != QStringLiteral("C"))
        nota_.fieldByName("SITUACAO").setAsString(QStringLiteral("C"));
}

// Numbers an invoice that the company prints itself, and only on insertion, so editing keeps the
// number already given. Whatever stood in NOTA_ENTRADA is overwritten.
void RegrasNotaEntrada::numeraNotaPropria()
{
    db::Query& n = nota_;
    if (!inserindo() || n.fieldByName("IMPRIME_NOTA").asInteger() != 1)
        return;
    db::Query c(n.database());
    c.sql() << "SELECT devolucao FROM kavro_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = :categoria";
    c.paramByName("categoria").setAsFloat(n.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    c.open();
    // The return test wins over the rural producer test: a return saved with nfeProdutorRural at 1
    // gets "DS", not "NEP".
    const QString tipo = c.fieldByName("devolucao").asInteger() == 1 ? QStringLiteral("DS")
                         : editor_.nfeProdutorRural() == 1          ? QStringLiteral("NEP")
                                                                     : QStringLiteral("NE");
    db::Query q(n.database());
    q.setObjectName(QStringLiteral("Q_NumeroNFe"));
    q.sql() = sqlNumeroNFe();
    q.paramByName("CODIGO_EMPRESA").setAsFloat(n.fieldByName("CODIGO_EMPRESA").asFloat());
    q.paramByName("TIPO_NOTA").setAsString(tipo);
    q.open();
    n.fieldByName("NOTA_ENTRADA").setValue(q.fieldByName("NUMERO_NOTA").value());
}

// The editor is consulted only when the category demands such orders, and its second question only
// when the first one reports that there are none.
void RegrasNotaEntrada::verificaOrdensCompraAnimais()
{
    db::Query c(nota_.database());
    c.sql() << "SELECT exige_ordem_compra_animais FROM kavro_mat.categoria_nota_entrada"
            << " WHERE sequencial_categoria_entrada = :categoria";
    c.paramByName("categoria").setAsFloat(nota_.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    c.open();
    if (c.fieldByName("exige_ordem_compra_animais").asInteger() == 1 && editor_.semOrdensCompraAnimais()
        && editor_.validaOrdemCompraAnimais())
        recusa(QStringLiteral("A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!"));
}

// Applies only when the configured country code is 5860 and a number was typed. Besides refusing
// an unknown number, it copies the control record's id and validity date to the invoice, so both
// always belong to the number just checked.
void RegrasNotaEntrada::verificaTimbrado()
{
    db::Query& n = nota_;
    db::Query cfg(n.database());
    cfg.sql() << "SELECT CODIGO_PAIS_EMPRESA FROM KAVRO.CONFIG_KAVRO";
    cfg.open();
    if (cfg.fieldByName("CODIGO_PAIS_EMPRESA").asInteger() != 5860 || vazio(n, "NUMERO_TIMBRADO"))
        return;
    db::Query t(n.database());
    // The record may belong to the supplier directly, or to a supplier who shares an entity with
    // the invoice's customer. Only the first row is used; Oracle sorts nulls last in ascending
    // order, so that is the one with the earliest validity date.
    t.sql() << "SELECT T.ID_CONTROLE_TIMBRADO, T.DATA_VALIDADE FROM kavro_fis.controle_timbrado T"
            << " WHERE T.NUMERO_TIMBRADO = :numero"
            << "   AND (T.CODIGO_FORNECEDOR = :fornecedor"
            << "        OR T.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F"
            << "                                     JOIN KAVRO_FIN.CLIENTE C ON C.ID_ENTIDADE = F.ID_ENTIDADE"
            << "                                    WHERE C.CODIGO_CLIENTE = :cliente))"
            << " ORDER BY T.DATA_VALIDADE";
    t.paramByName("numero").setAsString(texto(n, "NUMERO_TIMBRADO"));
    t.paramByName("fornecedor").setAsFloat(n.fieldByName("CODIGO_FORNECEDOR").asFloat());
    t.paramByName("cliente").setAsFloat(n.fieldByName("CODIGO_CLIENTE").asFloat());
    t.open();
    if (t.isEmpty())
        recusa(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"));
    n.fieldByName("ID_CONTROLE_TIMBRADO").setValue(t.fieldByName("ID_CONTROLE_TIMBRADO").value());
    n.fieldByName("DATA_VALIDADE").setValue(t.fieldByName("DATA_VALIDADE").value());
}

// Needs the contract setting, a contract and a due date. An instalment due on 9 June refuses an
// entry dated 10 June, while one due on 10 June passes.
void RegrasNotaEntrada::verificaVencimentoContrato()
{
    db::Query& n = nota_;
    if (editor_.contratoDespesa() == 1 && !n.fieldByName("ID_CONTRATO").isNull() && !n.fieldByName("VENCIMENTO_PARCELA").isNull()
        && n.fieldByName("VENCIMENTO_PARCELA").asDate() < n.fieldByName("DATA_ENTRADA").asDate())
        recusa(QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do "
                              "título do contrato!"));
}

// Does two jobs with one query: it refuses the category and returns its physical reception flag.
// An empty result may mean an unknown category, an inactive one, or a restricted one without the
// user on its list. USER is the Oracle session's user, so the permission follows the database
// login.
int RegrasNotaEntrada::verificaPermissaoCategoria()
{
    db::Query q(nota_.database());
    q.sql() << "SELECT NVL(C.POSSUI_RECEPCAO_FISICA, 0) POSSUI_RECEPCAO_FISICA"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C"
            << " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :categoria"
            << "   AND C.ATIVA = 1"
            << "   AND (NVL(C.UTILIZA_PERMISSAO_USUARIO, 0) = 0"
            << "        OR EXISTS (SELECT 1 FROM KAVRO_MAT.CATEGORIA_ENTRADA_USUARIO U"
            << "                    WHERE U.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA"
            << "                      AND U.USUARIO = USER))";
    q.paramByName("categoria").setAsFloat(nota_.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").asFloat());
    q.open();
    if (q.isEmpty())
        recusa(QStringLiteral("Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!"));
    return q.fieldByName("POSSUI_RECEPCAO_FISICA").asInteger();
}

// Aligns the entry date with the day the goods arrived. With a reception on 5 March, an invoice
// issued on 6 March is refused; one issued on 4 March and entered on 7 March raises the question,
// and Yes moves the entry to 5 March. Equal dates, or no reception found, pass without a word.
void RegrasNotaEntrada::verificaDataRecepcao(int possuiRecepcaoFisica)
{
    db::Query& n = nota_;
    if (possuiRecepcaoFisica != 1)
        return;
    db::Query r(n.database());
    // When several receptions match, the one with the lowest id decides, since only the first row
    // is read.
    r.sql() << "SELECT R.ID_RECEPCAO_PRODUTO, R.DATA_RECEPCAO"
            << "  FROM KAVRO_VEN.RECEPCAO_PRODUTO R"
            << "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE"
            << " WHERE R.TIPO_DOCUMENTO = 'N'"
            << "   AND R.NUMERO_NOTA_ENTRADA = :nota_entrada"
            << "   AND R.SERIE = :serie"
            << "   AND R.CODIGO_EMPRESA = :empresa"
            << "   AND E.CODIGO_ENTIDADE = :fornecedor"
            << " ORDER BY R.ID_RECEPCAO_PRODUTO";
    r.paramByName("nota_entrada").setAsFloat(n.fieldByName("NOTA_ENTRADA").asFloat());
    r.paramByName("serie").setAsString(texto(n, "SERIE"));
    r.paramByName("empresa").setAsFloat(n.fieldByName("CODIGO_EMPRESA").asFloat());
    r.paramByName("fornecedor").setAsFloat(n.fieldByName("CODIGO_FORNECEDOR").asFloat());
    r.open();
    if (r.isEmpty())
        return;
    const QDate dataRecepcao = r.fieldByName("DATA_RECEPCAO").asDate();
    if (dataRecepcao == n.fieldByName("DATA_ENTRADA").asDate())
        return;
    const QString id = r.fieldByName("ID_RECEPCAO_PRODUTO").asString();
    const QString data = dataRecepcao.toString(QStringLiteral("dd/MM/yyyy"));
    // Must precede the question: accepting the reception date here would leave the entry before
    // the issue date, and verificaDatasEmissao, which forbids that, has already run in this save.
    if (n.fieldByName("DATA_EMISSAO").asDate() > dataRecepcao)
        recusaAviso(QStringLiteral("Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão da Nota "
                                   "está maior que a Data da Recepção Física das mercadorias! Recepção Física no. ")
                    + id + QStringLiteral(" feita na data: ") + data + QStringLiteral("! Verifique!"));
    ui::Message m;
    m.kind = ui::MessageKind::Information;
    m.buttons = {ui::Button::Yes, ui::Button::No};
    m.text = QStringLiteral("Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das mercadorias! "
                            "Recepção Física no. ")
             + id + QStringLiteral(" feita na data: ") + data
             + QStringLiteral("! Deseja atualizar a Data Entrada da Nota? (S/N)");
    // Any answer but Yes cancels the save. No further message is shown, because the user has just
    // made the choice.
    if (ui::dialogs().show(m) != ui::Button::Yes)
        throw Abort();
    n.fieldByName("DATA_ENTRADA").setAsDate(dataRecepcao);
}

// For document models 57, 63 and 67 both the origin and the destination municipality are
// mandatory; other models leave at once.
void RegrasNotaEntrada::verificaMunicipiosFrete()
{
    db::Query& n = nota_;
    const QString modelo = texto(n, "CODIGO_MODELO_DOCUMENTO").trimmed();
    if (modelo != QStringLiteral("57") && modelo != QStringLiteral("63") && modelo != QStringLiteral("67"))
        return;
    // An invoice that was already closed before this edit is exempt, so older ones without the two
    // municipalities can still be saved.
    if (!inserindo() && db::convert::toString(n.fieldByName("SITUACAO").oldValue()) == QStringLiteral("F"))
        return;
    if (n.fieldByName("ORIGEM_FRETE").isNull())
        recusa(QStringLiteral("Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Origem. "
                              "Por favor, verifique!"));
    if (n.fieldByName("DESTINO_FRETE").isNull())
        recusa(QStringLiteral("Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Destino. "
                              "Por favor, verifique!"));
}

// Two checks on the financial distribution of the items, made only while closing and only if the
// category asks for equipment per item. The first requires an asset on each distribution row, the
// second requires fuel data on the rows that concern fuel.
void RegrasNotaEntrada::verificaEquipamentos()
{
    db::Query& n = nota_;
    if (!fechandoAgora())
        return;
    const double chave = n.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
    db::Query c(n.database());
    c.sql() << "SELECT NVL(C.INFORMAR_EQUIPAMENTO_ITEM, 0) INFORMAR_EQUIPAMENTO_ITEM"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
            << "  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
            << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :chave";
    c.paramByName("chave").setAsFloat(chave);
    c.open();
    if (c.fieldByName("INFORMAR_EQUIPAMENTO_ITEM").asInteger() != 1)
        return;

    db::Query b(n.database());
    // Null and 0 both mean no asset, and a single such row is enough to refuse the closing.
    b.sql() << "SELECT COUNT(*) QTDE FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
            << "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = O.SEQUENCIAL_ITEM_ENTRADA"
            << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :chave"
            << "   AND NVL(O.ID_BEM, 0) = 0";
    b.paramByName("chave").setAsFloat(chave);
    b.open();
    if (b.fieldByName("QTDE").asInteger() > 0)
        recusa(QStringLiteral("Atenção! Na Distribuição Financeira, o Patrimônio não foi informado!") + kQuebraLinha
               + QStringLiteral("Por favor, verifique!"));

    db::Query f(n.database());
    // The join to the company's parameters keeps only items whose material is in its fuel group
    // and family, so other items are never asked for these values. A fuel row with quantity 40 and
    // KM_ATUAL 0 is counted, since both must be filled in.
    f.sql() << "SELECT COUNT(*) QTDE FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
            << "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = O.SEQUENCIAL_ITEM_ENTRADA"
            << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
            << "  JOIN KAVRO_FRO.PARAMETRO_EMPRESA P ON P.CODIGO_EMPRESA = :empresa"
            << "       AND P.CODIGO_GRUPO_COMBUSTIVEL = M.CODIGO_GRUPO"
            << "       AND P.CODIGO_FAMILIA_COMBUSTIVEL = M.CODIGO_FAMILIA"
            << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :chave"
            << "   AND (NVL(O.QUANTIDADE_COMBUSTIVEL, 0) = 0 OR NVL(O.KM_ATUAL, 0) = 0)";
    f.paramByName("empresa").setAsFloat(n.fieldByName("CODIGO_EMPRESA").asFloat());
    f.paramByName("chave").setAsFloat(chave);
    f.open();
    if (f.fieldByName("QTDE").asInteger() > 0)
        recusa(QStringLiteral("Atenção! Na Distribuição Financeira, Favor informar em Frotas - Quantidade e KM Atual !")
               + kQuebraLinha + QStringLiteral("Por favor, verifique!"));
}

// Compares days, not times: an issue at 23:00 on 10 May passes with an entry at 08:00 the same
// day. Without an issue date nothing is checked; without an entry date only the comparison with
// today remains, and today is the server's date rather than the workstation's.
void RegrasNotaEntrada::verificaDatasEmissao()
{
    db::Query& n = nota_;
    const db::Field& emissao = n.fieldByName("DATA_EMISSAO");
    if (emissao.isNull())
        return;
    const QDate dia = emissao.asDateTime().date();
    const db::Field& entrada = n.fieldByName("DATA_ENTRADA");
    if (!entrada.isNull() && dia > entrada.asDateTime().date())
        recusa(QStringLiteral("A data de emissão não pode ser posterior à data de entrada! Por favor verifique!"));
    if (dia > core::dataServidor().date())
        recusa(QStringLiteral("A data de emissão não pode ser posterior à data de hoje! Por favor verifique!"));
}

// Runs once the row is written. It locks the category and company fields that have a value, then
// updates the records tied to the invoice: the return occurrence report and, for companies that
// use the divergence console, the linked occurrence.
void RegrasNotaEntrada::aposGravar()
{
    db::Query& n = nota_;
    editor_.bloqueiaCategoriaEmpresa(!n.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").isNull(),
                                     !n.fieldByName("CODIGO_EMPRESA").isNull());
    // All three conditions are needed: the invoice is closed, it is not printed by the company,
    // and it refers to an occurrence report.
    if (texto(n, "DESCRICAO_SITUACAO") == QStringLiteral("FECHADA") && n.fieldByName("IMPRIME_NOTA").asInteger() == 0
        && !n.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").isNull()) {
        db::Query u(n.database());
        u.sql() << QStringLiteral("UPDATE /*PRG #1753*/ kavro_ven.boletim_ocorrencia_dev")
                << QStringLiteral("SET situacao = 'I'")
                << QStringLiteral("WHERE id_boletim_ocorrencia_dev = :id_boletim_ocorrencia_dev");
        u.paramByName("id_boletim_ocorrencia_dev").setAsFloat(n.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").asFloat());
        u.execSql();
    }

    db::Query p(n.database());
    p.sql() << "SELECT UTILIZA_CONSOLE_DIVERGENCIA FROM KAVRO_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa";
    p.paramByName("codigo_empresa").setAsFloat(n.fieldByName("CODIGO_EMPRESA").asFloat());
    p.open();
    // A complement reference counts only with both its number and its series. Number 250 with a
    // blank series is treated as no reference, so the occurrence is unlinked just as when both are
    // missing.
    if (p.fieldByName("UTILIZA_CONSOLE_DIVERGENCIA").asInteger() == 1
        && (n.fieldByName("NOTA_COMPLEMENTO").isNull() || vazio(n, "SERIE_COMPLEMENTO"))) {
        db::Query d(n.database());
        d.sql() << " begin    "
                << "    kavro_mat.pkg_nota_entrada.desvincular_ocorrencia(:p_sequencial_nota_entrada); "
                << " end;    ";
        d.paramByName("p_sequencial_nota_entrada").setAsFloat(n.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
        d.execSql();
    }
}

} // namespace kavro::inbound
