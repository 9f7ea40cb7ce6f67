/*
 * Applies the item rules of an imported XML document to the current row of RxMemoryData: searches,
 * checks and automatic filling. The constructor hangs the rules on field and table events, so
 * writing one field, such as the material, sets off lookups that write others. Those steps may
 * post the row in between, which is why methods call editaItem again before further writes.
 * pedidoPesquisa builds each search as SQL with bound values, and a dialog hook shows it.
 * motor_.geracao() selects the variant of a rule.
 */
#include "xmlimport/RegrasItensImportacao.h"
#include "xmlimport/ApoioRegrasItens.h"

#include "inbound/itens/AlmoxarifadoItem.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Arredondamento.h"
#include "dbpackages/PKG_ORDEM_COMPRA.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

using namespace apoioitens;

// The tests run in order of precedence: the not-found flag wins over the document type and
// situation. With the flag at 0, a type starting with E is red unless its situation is F, and one
// starting with S is blue unless its situation is I. So type "E" with situation "F" falls through
// and returns the default drawing.
DesenhoDocumentoReferenciado desenhoDocumentoReferenciado(int notaNaoEncontrada, const QString& tipo_doc, const QString& situacao)
{
    const QString naoFechada = QStringLiteral("Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada");
    DesenhoDocumentoReferenciado d;
    if (notaNaoEncontrada == 1) {
        d.cor = DesenhoDocumentoReferenciado::Vermelho;
        d.mostraNaoEncontrado = true;
        d.textoNaoEncontrado = tipo_doc == QStringLiteral("Não Encon.") ? QStringLiteral("Documento Referenciado não encontrado") : naoFechada;
    } else if (tipo_doc.startsWith(QLatin1Char('E')) && situacao != QLatin1String("F")) {
        d.cor = DesenhoDocumentoReferenciado::Vermelho;
        d.mostraNaoEncontrado = true;
        d.textoNaoEncontrado = naoFechada;
    } else if (tipo_doc.startsWith(QLatin1Char('S')) && situacao != QLatin1String("I")) {
        d.cor = DesenhoDocumentoReferenciado::Azul;
        d.mostraSaida = true;
    }
    return d;
}

// The table events installed here capture this object, so it has to stay alive for as long as the
// engine's tables can fire them. concatenaFormaPagamento is a replaceable hook whose default calls
// the database package.
RegrasItensImportacao::RegrasItensImportacao(MotorImportacaoXml& motor) : motor_(motor)
{
    concatenaFormaPagamento = [](double numero, double ano) {
        return dbpackages::PKG_ORDEM_COMPRA::CONCATENA_FORMA_PAGAMENTO(baseItens(), numero, ano);
    };
    instalaEventos();
}

db::Query& RegrasItensImportacao::itens() { return motor_.tabelas.RxMemoryData; }
bool RegrasItensImportacao::multiCte() const { return inbound::vImportacaoMultiCTe; }
// An unset document type counts as not being an NFe, so the value is tested before it is
// dereferenced.
bool RegrasItensImportacao::nfe() const { return motor_.tipoDocumentoXML && *motor_.tipoDocumentoXML == QLatin1String("NFe"); }
// Trimmed, so a code made of blanks counts as no material wherever this is used.
QString RegrasItensImportacao::material() { return textoItem(itens(), "ProdutoPara").trimmed(); }

// Does nothing when the row is already being edited, so methods can call it before each group of
// writes without knowing whether an earlier step posted the row.
void RegrasItensImportacao::editaItem()
{
    if (!itens().editing())
        itens().edit();
}

void RegrasItensImportacao::postaItem()
{
    if (itens().editing())
        itens().post();
}

// Needs the fields of RxMemoryData to exist already, since formats and handlers are attached to
// the field objects. In general, onValidate handlers refuse a value by throwing, while onChange
// handlers fill in dependent fields.
void RegrasItensImportacao::instalaEventos()
{
    db::MemDataset& t = motor_.tabelas.RxMemoryData;
    // A new row starts with its five tax rates at 0 rather than null.
    t.onNewRecord = [](db::Query& q) {
        for (const char* c : {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"})
            campoItem(q, c).setAsFloat(0);
    };
    campoItem(t, "AliquotaIcms").displayFormat = QStringLiteral(",00.00");
    campoItem(t, "AliquotaIPI").displayFormat = QStringLiteral(",00.00");
    const QString formatoPisCofins = motor_.geracao().gradeItensSegundaGeracao() ? QStringLiteral(",00.00") : QStringLiteral(",00.0000");
    campoItem(t, "AliquotaPis").displayFormat = formatoPisCofins;
    campoItem(t, "AliquotaCofins").displayFormat = formatoPisCofins;
    t.afterScroll = [this](db::Query&) { aposRolagemItens(); };

    // The order matters: aplicacaoDiretaDoMaterial first writes AplicacaoDireta from the
    // material's record, and mostraDistribuicao then receives that fresh value. A blank code is
    // accepted without a lookup.
    campoItem(t, "ProdutoPara").onValidate = [this](db::Field&, const QVariant& v) {
        const QString codigo = db::convert::toString(v).trimmed();
        if (codigo.isEmpty() || !motor_.geracao().validacaoCampoMaterial())
            return;
        editaItem();
        const double n = numeroItem(codigo);
        aplicacaoDiretaDoMaterial(n);
        mostraDistribuicao(codigo, campoItem(itens(), "AplicacaoDireta").asFloat());
    };
    campoItem(t, "ProdutoPara").onChange = [this](db::Field&) { rxmDataProdutoChange(); };
    // A row without a material binds null, which equals nothing in SQL, so the unit is refused
    // just as one that isn't registered for the material. Abort stops the assignment after the
    // message has already been shown.
    campoItem(t, "UnidadeMaterial").onValidate = [this](db::Field&, const QVariant& v) {
        ConsultaItens c(QStringLiteral("SELECT 1 UM FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND UNIDADE = :UNIDADE"),
                        {{QStringLiteral("CODIGO_MATERIAL"), material().isEmpty() ? QVariant() : QVariant(numeroItem(material()))},
                         {QStringLiteral("UNIDADE"), db::convert::toString(v)}});
        if (c.vazia()) {
            ui::dialogs().information(QStringLiteral("Unidade de Medida não cadastrada para este material!"), QStringLiteral("Atenção"));
            throw Abort();
        }
    };
    // Recomputes both quantities from ProdutoQtde each time the factor changes: quantity 12 with
    // factor 0.08333 gives 0.99996, stored as 1.000 after rounding to three places. A null factor
    // leaves the quantities as they were. The handler ends by posting, so code that sets
    // FatorConversao can't assume the row is still in edit afterwards.
    campoItem(t, "FatorConversao").onChange = [this](db::Field& f) {
        if (f.isNull())
            return;
        db::Query& q = itens();
        editaItem();
        const double qtde = campoItem(q, "ProdutoQtde").asFloat();
        campoItem(q, "QuantidadeCompra").setAsFloat(qtde);
        campoItem(q, "QuantidadeConvertida").setAsFloat(arredondaMeioPar(qtde * f.asFloat(), 3));
        postaItem();
    };
    campoItem(t, "NotaRemessa").onValidate = [this](db::Field&, const QVariant& v) { validaNotaRemessa(v); };
    campoItem(t, "CfopPara").onValidate = [this](db::Field&, const QVariant& v) { validaCfopPara(v); };
    campoItem(t, "IcmsPara").onValidate = [this](db::Field&, const QVariant& v) { validaSituacao(QStringLiteral("IcmsPara"), v); };
    campoItem(t, "IpiPara").onValidate = [this](db::Field&, const QVariant& v) { validaSituacao(QStringLiteral("IpiPara"), v); };
    campoItem(t, "CofinsPara").onValidate = [this](db::Field&, const QVariant& v) { validaSituacao(QStringLiteral("CofinsPara"), v); };
    campoItem(t, "IcmsPara").onChange = [this](db::Field&) { mudancaIcms(); };
    campoItem(t, "IpiPara").onChange = [this](db::Field&) { mudancaIpi(); };
    campoItem(t, "CofinsPara").onChange = [this](db::Field&) { mudancaCofins(); };

    db::MemDataset& oc = motor_.tabelas.RxMemoryOrdemCompra;
    // Where the memo holds the orders, the table follows it (never the other way).
    if (!motor_.geracao().ordensEmMemo()) {
        oc.afterPost = [this](db::Query&) { atualizaMemoOrdemCompra(); };
        oc.afterDelete = [this](db::Query&) { atualizaMemoOrdemCompra(); };
    }
}

// ---------------------------------------------------------------------------------------------
// The shared search

std::optional<PedidoPesquisaImportacao> RegrasItensImportacao::pedidoPesquisa(int tipo)
{
    PedidoPesquisaImportacao p;
    // Stays null for a row without a material, so the searches that bind it compare with null and
    // find no rows, instead of searching for material 0.
    const QVariant materialLinha = material().isEmpty() ? QVariant() : QVariant(numeroItem(material()));
    switch (tipo) {
    case PesquisaMaterial:
        // The lines are joined before the test, so a memo holding nothing but blank lines counts
        // as having no orders.
        if (!Memo_OrdemCompra.join(QString()).trimmed().isEmpty()) {
            const CondicaoOrdens c = condicaoOrdensMemo(Memo_OrdemCompra, QStringLiteral("I.ANO_ORDEM_COMPRA"), QStringLiteral("I.NUMERO_ORDEM_COMPRA"));
            // Lists the materials of the memo's orders first and then the whole set of materials
            // in situation D with no order number. A material that is on an order therefore shows
            // up twice. The CASE in the ORDER BY puts rows with an order ahead of those without,
            // whatever the database's own rule for sorting nulls is.
            p.sql = QStringLiteral(
                        "SELECT * FROM (SELECT M.CODIGO_MATERIAL \"Código\", SUBSTR(CAST(CAST(I.ANO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(4)) || '/'"
                        " || CAST(CAST(I.NUMERO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(20)), 1, 15) \"Ordem Compra\","
                        " M.NOME \"Descrição\" FROM KAVRO_MAT.ITEM_COMPRA I, KAVRO_MAT.V_MATERIAL M WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                        " AND M.SITUACAO = 'D' AND %1"
                        " UNION ALL SELECT M.CODIGO_MATERIAL, NULL, M.NOME FROM KAVRO_MAT.V_MATERIAL M WHERE M.SITUACAO = 'D') LISTA"
                        " ORDER BY CASE WHEN LISTA.\"Ordem Compra\" IS NULL THEN 1 ELSE 0 END, 2, 1")
                        .arg(c.sql);
            p.valores = c.valores;
            p.colunaPadrao = 2;
        } else if (motor_.geracao().pesquisaMaterialCodigoENome()) {
            p.sql = QStringLiteral("SELECT M.CODIGO_MATERIAL \"Código\", M.NOME \"Descrição\" FROM KAVRO_MAT.V_MATERIAL M WHERE M.SITUACAO = 'D'"
                                   " ORDER BY M.CODIGO_MATERIAL");
            p.colunaPadrao = 2;
        } else {
            p.sql = QStringLiteral("SELECT M.CODIGO_MATERIAL \"Código Material\", M.CODIGO_PRODUTO_IMPORTACAO \"Código Produto\", M.NOME \"Descrição\""
                                   " FROM KAVRO_MAT.V_MATERIAL M WHERE M.SITUACAO = 'D'");
            // Narrows the list to materials whose products appear in the current bulletin. The
            // value is bound only together with the condition that uses it, so SQL and parameters
            // stay in step.
            if (restricaoBoletim()) {
                p.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B, KAVRO_VEN.PRODUTO P"
                                        " WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV AND P.SEQUENCIAL_PRODUTO = B.SEQUENCIAL_PRODUTO"
                                        " AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)");
                p.valores.insert(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), boletimAtual());
            }
            p.sql += QStringLiteral(" ORDER BY 1");
            p.colunaPadrao = 3;
        }
        return p;
    case PesquisaCfop: {
        // The supplier is worked out first because the CFOP list is built for it.
        const double fornecedor = fornecedorPorEntidade();
        return listaCfop(fornecedor);
    }
    case PesquisaIcms:
        p.sql = QStringLiteral("SELECT CODIGO_SITUACAO_TRIBUTARIA \"Código\", DESCRICAO \"Descrição\" FROM KAVRO_FIS.SITUACAO_TRIBUTARIA ORDER BY CODIGO_SITUACAO_TRIBUTARIA");
        return p;
    case PesquisaIpi:
        p.sql = QStringLiteral("SELECT CODIGO_SITUACAO_IPI \"Código\", DESCRICAO \"Descrição\" FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI WHERE OPERACAO = 'E'"
                               " ORDER BY CODIGO_SITUACAO_IPI");
        return p;
    case PesquisaPisCofins:
        p.sql = QStringLiteral("SELECT CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\" FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                               " WHERE OPERACAO = 'E' ORDER BY CODIGO_SITUACAO_PIS_COFINS");
        return p;
    case PesquisaAlmoxarifado:
        // Offers the company's warehouses that have a stock record for the row's material; the
        // quantity in stock plays no part.
        p.sql = QStringLiteral("SELECT A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\" FROM KAVRO_MAT.V_ALMOXARIFADO A"
                               " WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND EXISTS (SELECT 1 FROM KAVRO_MAT.ESTOQUE E"
                               " WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL)"
                               " ORDER BY A.CODIGO_ALMOXARIFADO");
        p.valores = {{QStringLiteral("CODIGO_EMPRESA"), motor_.contexto.CodigoEmpresa}, {QStringLiteral("CODIGO_MATERIAL"), materialLinha}};
        return p;
    case PesquisaFornecedor:
        p.sql = QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KAVRO_MAT.FORNECEDOR ORDER BY CODIGO_FORNECEDOR");
        return p;
    case PesquisaUnidade:
        p.sql = QStringLiteral("SELECT U.CODIGO_UNIDADE_MEDIDA \"Código\", U.DESCRICAO \"Descrição\" FROM KAVRO_MAT.UNIDADE_MEDIDA U,"
                               " KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO C WHERE C.UNIDADE = U.CODIGO_UNIDADE_MEDIDA AND C.CODIGO_MATERIAL = :CODIGO_MATERIAL"
                               " ORDER BY U.CODIGO_UNIDADE_MEDIDA");
        p.valores = {{QStringLiteral("CODIGO_MATERIAL"), materialLinha}};
        return p;
    case PesquisaConta:
        // An account is offered in one of three cases, decided by the material's group. If the
        // group isn't open to every account, its own account is the single choice; if it has none,
        // the accounts linked to the group in GRUPO_OBJETO_EMPENHO are offered. A group whose flag
        // is 1 accepts any active account of type D or I.
        p.sql = QStringLiteral(
            "SELECT E.CODIGO_EMPENHO \"Conta Contábil\", E.DESCRICAO \"Descrição\" FROM KAVRO_GER.EMPENHO E, KAVRO_GER.GRUPO_EMPENHO GE"
            " WHERE GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND E.ATIVO = 1 AND GE.TIPO IN ('D', 'I') AND EXISTS ("
            " SELECT 1 FROM KAVRO_MAT.MATERIAL M, KAVRO_MAT.GRUPO G WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            " AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO AND ("
            " (COALESCE(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO = E.CODIGO_EMPENHO)"
            " OR (COALESCE(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO IS NULL AND EXISTS (SELECT 1 FROM KAVRO_MAT.GRUPO_OBJETO_EMPENHO GO"
            " WHERE GO.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND GO.CODIGO_GRUPO = G.CODIGO_GRUPO AND GO.CODIGO_EMPENHO = E.CODIGO_EMPENHO))"
            " OR G.PERMITE_TODAS_CONTAS_CONSUMO = 1)) ORDER BY 1");
        p.valores = {{QStringLiteral("CODIGO_MATERIAL"), materialLinha}};
        return p;
    case PesquisaObjetoCusto: {
        db::Query& d = motor_.tabelas.RxMDistribuicaoCusto;
        // Taken from the current distribution row, not from the item row. With the table closed or
        // empty it stays null, the account query finds nothing, and the list below isn't narrowed
        // by account.
        const QVariant conta = d.active() && !d.isEmpty() ? d.fieldByName(QStringLiteral("CodigoContaContabil")).value() : QVariant();
        ConsultaItens cc(QStringLiteral("SELECT C.ID_CONTA_CONTABIL, (SELECT COUNT(*) FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO O"
                                        " WHERE O.ID_CONTA_CONTABIL = C.ID_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO FROM KAVRO_FIS.CONTA_CONTABIL C"
                                        " WHERE C.CONTA = :CODIGO_EMPENHO AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA ORDER BY C.ID_CONTA_CONTABIL"),
                         {{QStringLiteral("CODIGO_EMPENHO"), conta}, {QStringLiteral("CODIGO_EMPRESA"), motor_.contexto.CodigoEmpresa}});
        // The base list is limited to active cost objects tied to the employee whose user name is
        // that of the database session.
        p.sql = QStringLiteral("SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Descrição\" FROM KAVRO_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1"
                               " AND EXISTS (SELECT 1 FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO F, KAVRO_RH.FUNCIONARIO R"
                               " WHERE F.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND R.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO AND R.USERNAME = USER)");
        // The account narrows the list when it has more than one cost object. A count of 3 adds
        // the condition below, whereas 0 or 1 leaves the user's full list.
        if (!cc.vazia() && db::convert::toFloat(cc.valor("POSSUI_OBJETO_CUSTO")) > 1) {
            p.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.ID_CONTA_CONTABIL = :ID_CONTA_CONTABIL"
                                    " AND X.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)");
            p.valores.insert(QStringLiteral("ID_CONTA_CONTABIL"), cc.valor("ID_CONTA_CONTABIL"));
        }
        p.sql += QStringLiteral(" ORDER BY 1");
        return p;
    }
    case PesquisaNotaRemessa: {
        // pedidoNotasRemessa supplies just the FROM and WHERE part, so the column list goes in
        // front and the order behind. ORDER BY 2 sorts by issue date, and DISTINCT drops repeated
        // pairs of number and date.
        PedidoPesquisaImportacao r = pedidoNotasRemessa();
        r.sql = QStringLiteral("SELECT DISTINCT S.NOTA_SAIDA \"Nota Saída\", S.DATA_SAIDA \"Data Saída\"") + r.sql + QStringLiteral(" ORDER BY 2");
        return r;
    }
    default:
        return std::nullopt;
    }
}

// A missing dialog hook and a null answer both give an empty string, which callers take as
// "nothing chosen" and leave the row untouched.
QString RegrasItensImportacao::abrePesquisa(const PedidoPesquisaImportacao& pedido)
{
    const QVariant v = abrePesquisaDialogo ? abrePesquisaDialogo(pedido) : QVariant();
    return v.isNull() ? QString() : db::convert::toString(v);
}

// Writes the chosen code into any table, not just the items, and leaves that row in edit so that
// the caller or the user decides when to post it.
void RegrasItensImportacao::escolheCodigoEm(int tipo, db::Query& tabela, const QString& campo)
{
    const QString codigo = pesquisaCodigo(tipo);
    if (codigo.isEmpty())
        return;
    if (!tabela.editing())
        tabela.edit();
    tabela.fieldByName(campo).setAsString(codigo);
}

QString RegrasItensImportacao::pesquisaCodigo(int tipo)
{
    const std::optional<PedidoPesquisaImportacao> p = pedidoPesquisa(tipo);
    return p ? abrePesquisa(*p) : QString();
}

// The result tells whether the column has a search at all, not whether something was chosen: it is
// true even when the user cancels. Column names are compared in upper case, so the spelling of the
// field name doesn't matter.
bool RegrasItensImportacao::botaoPesquisa(const QString& campo)
{
    const QString c = campo.toUpper();
    if (c == QLatin1String("PRODUTOPARA"))
        escolheMaterial();
    else if (c == QLatin1String("UNIDADEMATERIAL"))
        escolheUnidade();
    else if (c == QLatin1String("CODIGOALMOXARIFADO"))
        escolheAlmoxarifado();
    else if (c == QLatin1String("NOTAREMESSA"))
        escolheNotaRemessa();
    else if (c == QLatin1String("CFOPPARA"))
        escolheCodigoFiscal(PesquisaCfop);
    else if (c == QLatin1String("ICMSPARA"))
        escolheCodigoFiscal(PesquisaIcms);
    else if (c == QLatin1String("IPIPARA"))
        escolheCodigoFiscal(PesquisaIpi);
    else if (c == QLatin1String("COFINSPARA"))
        escolheCodigoFiscal(PesquisaPisCofins);
    else
        return false;
    return true;
}

bool RegrasItensImportacao::teclaF3(const QString& campo)
{
    const QString c = campo.toUpper();
    // The five columns whose button has F3 as its click key.
    const bool teclaPropria = c == QLatin1String("PRODUTOPARA") || c == QLatin1String("CFOPPARA") || c == QLatin1String("ICMSPARA")
                              || c == QLatin1String("IPIPARA") || c == QLatin1String("COFINSPARA");
    // The other searchable columns, such as UNIDADEMATERIAL or NOTAREMESSA, react to F3 just for
    // an NFe whose entry tax is not automatic. On a CTe, F3 in CFOPPARA still opens the search,
    // while F3 in NOTAREMESSA returns false.
    if (teclaPropria || (nfe() && !motor_.estado.vImpostoEntradaAutomatico))
        return botaoPesquisa(campo);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The material

bool RegrasItensImportacao::restricaoBoletim()
{
    return motor_.estado.solicita_boletim_ocorrencia == 1 && boletimAtual() > 0;
}

// Zero stands for "no bulletin": the table may be closed or empty, and restricaoBoletim then drops
// the restriction.
double RegrasItensImportacao::boletimAtual()
{
    db::Query& bo = motor_.tabelas.RxMemoryBO;
    if (!bo.active() || bo.isEmpty())
        return 0;
    return bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).asFloat();
}

// Copies the flag from the material's record, with 0 for an unknown material, and updates the
// column's read-only state to match. The row is left in edit.
void RegrasItensImportacao::aplicacaoDiretaDoMaterial(double codigo)
{
    ConsultaItens c(QStringLiteral("SELECT APLICACAO_DIRETA FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL"),
                    {{QStringLiteral("CODIGO_MATERIAL"), codigo}});
    const double aplicacao = c.vazia() ? 0 : db::convert::toFloat(c.valor("APLICACAO_DIRETA"));
    editaItem();
    campoItem(itens(), "AplicacaoDireta").setAsFloat(aplicacao);
    defineAplicacaoDiretaEditavel(aplicacao);
}

// The cost distribution is visible just for materials applied directly (flag 1), and then filtered
// to the rows of this material. For other values the panel is hidden and the previous filter stays
// in place.
void RegrasItensImportacao::mostraDistribuicao(const QString& codigo, double aplicacao)
{
    if (aplicacao == 1) {
        db::Query& d = motor_.tabelas.RxMDistribuicaoCusto;
        d.setFiltered(false);
        // Quotes are doubled because the code goes into the filter text itself: A'1 becomes
        // 'A''1'. The filter is switched off before its text changes and on again afterwards, so
        // the new text is applied as a whole.
        d.setFilter(QStringLiteral("ProdutoPara = '%1'").arg(QString(codigo).replace(QLatin1Char('\''), QStringLiteral("''"))));
        d.setFiltered(true);
        GBDistribuicaoVisivel = true;
    } else {
        GBDistribuicaoVisivel = false;
    }
}

// Stores the chosen code, then settles whether the material is applied directly, prepares the cost
// split from the orders if so, and finally shows or hides the distribution. Under the simple
// material rule the work ends with the code, and the field's change event does the filling.
void RegrasItensImportacao::escolheMaterial()
{
    const QString codigo = pesquisaCodigo(PesquisaMaterial);
    if (codigo.isEmpty())
        return;
    db::Query& q = itens();
    editaItem();
    // This write fires rxmDataProdutoChange, which looks the material up, may clear the code again
    // and posts the row on success. The steps after it therefore reopen the edit before writing.
    campoItem(q, "ProdutoPara").setAsString(codigo);
    if (motor_.geracao().regraMaterialSimples())
        return;
    aplicacaoDiretaDoMaterial(numeroItem(codigo));
    double aplicacao = campoItem(q, "AplicacaoDireta").asFloat();
    db::Query& oc = motor_.tabelas.RxMemoryOrdemCompra;
    const bool comOrdens = oc.active() && !oc.isEmpty();
    // A material normally kept in stock can still have been bought for direct use. The flag is
    // raised to 1 if one of the memo's orders for this supplier comes from a purchase request of
    // type 2 for the same material.
    if (aplicacao == 0 && comOrdens) {
        const CondicaoOrdens c = condicaoOrdensMemo(Memo_OrdemCompra, QStringLiteral("O.ANO_ORDEM_COMPRA"), QStringLiteral("O.NUMERO_ORDEM_COMPRA"));
        QVariantMap v = c.valores;
        v.insert(QStringLiteral("CODIGO_FORNECEDOR"), motor_.estado.codFornec);
        v.insert(QStringLiteral("CODIGO_MATERIAL"), numeroItem(codigo));
        ConsultaItens s(QStringLiteral("SELECT 1 UM FROM KAVRO_MAT.ORDEM_COMPRA O, KAVRO_MAT.SOLICITACAO_COMPRA S WHERE %1"
                                       " AND O.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND S.ANO_PROCESSO = O.ANO_PROCESSO"
                                       " AND S.NUMERO_PROCESSO = O.NUMERO_PROCESSO AND S.TIPO = 2 AND S.CODIGO_MATERIAL = :CODIGO_MATERIAL")
                            .arg(c.sql),
                        v);
        if (!s.vazia()) {
            editaItem();
            campoItem(q, "AplicacaoDireta").setAsFloat(1);
            aplicacao = 1;
        }
    }
    // In this variant the split works from the order table, so the memo's lines are copied into it
    // first. The copy happens just when the table is empty, so orders already there aren't
    // duplicated. Without this variant the split needs orders that are already in the table.
    if (aplicacao == 1 && motor_.geracao().escolhaMaterialCopiaOrdensDoMemo()) {
        if (oc.isEmpty())
            for (const QString& linha : Memo_OrdemCompra)
                if (!linha.isEmpty()) {
                    oc.append();
                    oc.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsString(linha);
                    oc.post();
                }
        if (geraRateioOrdemCompra)
            geraRateioOrdemCompra(codigo);
    } else if (aplicacao == 1 && comOrdens && geraRateioOrdemCompra) {
        geraRateioOrdemCompra(codigo);
    }
    mostraDistribuicao(codigo, aplicacao);
}

// The text serves purely as a gate: validaMateriais reads the codes from the rows, so the typed
// value must already be in the row.
void RegrasItensImportacao::materialDigitado(const QString& texto)
{
    if (!texto.trimmed().isEmpty())
        validaMateriais();
}

// Fills the three output texts and returns true if the material exists in situation D; otherwise
// it returns false and leaves them unchanged. The optional restriction also demands that the
// material belongs to the current bulletin.
bool RegrasItensImportacao::leMaterial(const QString& codigo, bool maiusculas, bool restricao, QString& nome, QString& principal, QString& compra)
{
    const QString unidade = textoItem(itens(), "UnidadeMedida");
    // The inner MIN yields the document's unit if it is registered as a conversion for the
    // material, and null if not, without dropping the material's row.
    QString sql = QStringLiteral(
        "SELECT M.NOME, M.CODIGO_UNIDADE_MEDIDA, (SELECT MIN(C.UNIDADE) FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO C, KAVRO_MAT.UNIDADE_MEDIDA U"
        " WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND C.UNIDADE = :UNIDADE AND U.CODIGO_UNIDADE_MEDIDA = C.UNIDADE) UNIDADE_COMPRA"
        " FROM KAVRO_MAT.V_MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND M.SITUACAO = 'D'");
    QVariantMap v{{QStringLiteral("UNIDADE"), maiusculas ? unidade.toUpper() : unidade}, {QStringLiteral("CODIGO_MATERIAL"), numeroItem(codigo)}};
    if (restricao) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B, KAVRO_VEN.PRODUTO P"
                              " WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV AND P.SEQUENCIAL_PRODUTO = B.SEQUENCIAL_PRODUTO"
                              " AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)");
        v.insert(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), boletimAtual());
    }
    ConsultaItens c(sql, v);
    if (c.vazia())
        return false;
    nome = db::convert::toString(c.valor("NOME"));
    principal = db::convert::toString(c.valor("CODIGO_UNIDADE_MEDIDA"));
    const QString unidadeCompra = db::convert::toString(c.valor("UNIDADE_COMPRA"));
    // The purchase unit is the document's unit when the material converts from it, else the
    // principal one. With principal unit UN and a document in CX, the result is CX if that
    // conversion is registered and UN if it isn't.
    compra = unidadeCompra.isEmpty() ? principal : unidadeCompra;
    return true;
}

// Finds the direct-application flag, the warehouse and that warehouse's or order's company for a
// material. With orders in the memo the answer comes from them; without, from the material and its
// stock. achou stays false when nothing matches, and callers must test it. ordemCompraDireta is
// read here, so verificaOrdemCompraDireta has to run first.
RegrasItensImportacao::SelecaoAlmoxarifado RegrasItensImportacao::selecionaAlmoxarifado(double codigo, bool validacao)
{
    SelecaoAlmoxarifado s;
    const double empresa = motor_.contexto.CodigoEmpresa;
    const bool comMemo = !Memo_OrdemCompra.join(QString()).trimmed().isEmpty();
    if (comMemo) {
        const CondicaoOrdens c = condicaoOrdensMemo(Memo_OrdemCompra, QStringLiteral("I.ANO_ORDEM_COMPRA"), QStringLiteral("I.NUMERO_ORDEM_COMPRA"));
        QVariantMap v = c.valores;
        v.insert(QStringLiteral("CODIGO_MATERIAL"), codigo);
        v.insert(QStringLiteral("CODIGO_EMPRESA"), empresa);
        QString sql;
        // When validating, the query doesn't restrict the warehouse's company, so it may return
        // another company's or null and the caller compares it. The filling queries join on the
        // current company instead, so a material whose own warehouse belongs elsewhere gives no
        // row. In each of them application type A means 1, E means 0, and other values defer to
        // the material.
        if (motor_.estado.ordemCompraDireta != 0) {
            // Direct orders: the order item's application and warehouse.
            if (validacao)
                sql = QStringLiteral(
                    "SELECT CASE I.TIPO_APLICACAO WHEN 'A' THEN 1 WHEN 'E' THEN 0 ELSE M.APLICACAO_DIRETA END APLICACAO,"
                    " COALESCE(I.CODIGO_ALMOXARIFADO, M.CODIGO_ALMOXARIFADO) ALMOXARIFADO, A.CODIGO_EMPRESA EMPRESA"
                    " FROM KAVRO_MAT.ITEM_COMPRA I INNER JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                    " INNER JOIN KAVRO_MAT.ORDEM_COMPRA O ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"
                    " LEFT JOIN KAVRO_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO"
                    " WHERE I.CODIGO_MATERIAL = :CODIGO_MATERIAL AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA AND %1"
                    " ORDER BY I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA");
            else if (motor_.geracao().preenchimentoCodigoComoEsta())
                // The material's own warehouse, never the order item's.
                sql = QStringLiteral(
                    "SELECT CASE I.TIPO_APLICACAO WHEN 'A' THEN 1 WHEN 'E' THEN 0 ELSE M.APLICACAO_DIRETA END APLICACAO,"
                    " M.CODIGO_ALMOXARIFADO ALMOXARIFADO, A.CODIGO_EMPRESA EMPRESA"
                    " FROM KAVRO_MAT.ITEM_COMPRA I INNER JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                    " INNER JOIN KAVRO_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                    " WHERE I.CODIGO_MATERIAL = :CODIGO_MATERIAL AND %1 ORDER BY I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA");
            else
                sql = QStringLiteral(
                    "SELECT CASE I.TIPO_APLICACAO WHEN 'A' THEN 1 WHEN 'E' THEN 0 ELSE M.APLICACAO_DIRETA END APLICACAO,"
                    " COALESCE(I.CODIGO_ALMOXARIFADO, M.CODIGO_ALMOXARIFADO) ALMOXARIFADO, A.CODIGO_EMPRESA EMPRESA"
                    " FROM KAVRO_MAT.ITEM_COMPRA I INNER JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                    " INNER JOIN KAVRO_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                    " WHERE I.CODIGO_MATERIAL = :CODIGO_MATERIAL AND %1 ORDER BY I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA");
        } else {
            // Orders that are not direct: the purchase request's type and warehouse, else the material's.
            sql = QStringLiteral(
                "SELECT CASE WHEN S.TIPO = 2 THEN 1 WHEN S.TIPO IS NULL THEN M.APLICACAO_DIRETA ELSE 0 END APLICACAO,"
                " COALESCE(S.CODIGO_ALMOXARIFADO, M.CODIGO_ALMOXARIFADO) ALMOXARIFADO, O.CODIGO_EMPRESA EMPRESA"
                " FROM KAVRO_MAT.MATERIAL M LEFT JOIN KAVRO_MAT.ITEM_COMPRA I ON I.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND %1"
                " LEFT JOIN KAVRO_MAT.ORDEM_COMPRA O ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"
                " LEFT JOIN KAVRO_MAT.SOLICITACAO_COMPRA S ON S.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA"
                " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL ORDER BY I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA");
        }
        // The condition text replaces %1 while its values travel as parameters. Rows are sorted by
        // order year and number, so with several matching orders the oldest one decides. An empty
        // result returns here, without trying the material's own warehouse below.
        ConsultaItens q(sql.arg(c.sql), v);
        if (q.vazia())
            return s;
        s.achou = true;
        s.aplicacao = db::convert::toFloat(q.valor("APLICACAO"));
        s.almoxarifado = db::convert::toFloat(q.valor("ALMOXARIFADO"));
        s.empresa = q.valor("EMPRESA");
        return s;
    }
    // No orders: the material's own warehouse when it is the company's, else the smallest of its stock
    // warehouses of the company or of none.
    ConsultaItens m(QStringLiteral("SELECT M.APLICACAO_DIRETA, M.CODIGO_ALMOXARIFADO, A.CODIGO_EMPRESA FROM KAVRO_MAT.MATERIAL M"
                                   " LEFT JOIN KAVRO_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO"
                                   " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
                    {{QStringLiteral("CODIGO_MATERIAL"), codigo}});
    if (m.vazia())
        return s;
    s.achou = true;
    s.aplicacao = db::convert::toFloat(m.valor("APLICACAO_DIRETA"));
    const QVariant empresaProprio = m.valor("CODIGO_EMPRESA");
    // A null company is tested separately because it converts to a number and could otherwise be
    // compared as if it were a real code.
    if (!empresaProprio.isNull() && db::convert::toFloat(empresaProprio) == empresa) {
        s.almoxarifado = db::convert::toFloat(m.valor("CODIGO_ALMOXARIFADO"));
        s.empresa = empresaProprio;
        return s;
    }
    // Example: the material's own warehouse 12 belongs to company 2 while company 1 is importing,
    // and the material has stock records in warehouses 5 and 9 of company 1. The result is 5.
    ConsultaItens e(QStringLiteral("SELECT MIN(E.CODIGO_ALMOXARIFADO) ALMOXARIFADO FROM KAVRO_MAT.ESTOQUE E, KAVRO_MAT.V_ALMOXARIFADO A"
                                   " WHERE E.CODIGO_MATERIAL = :CODIGO_MATERIAL AND A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
                                   " AND (A.CODIGO_EMPRESA = :CODIGO_EMPRESA OR A.CODIGO_EMPRESA IS NULL)"),
                    {{QStringLiteral("CODIGO_MATERIAL"), codigo}, {QStringLiteral("CODIGO_EMPRESA"), empresa}});
    // MIN without grouping returns a row even if no warehouse matches, so the test that counts is
    // on the null value, not on an empty result.
    const QVariant menor = e.vazia() ? QVariant() : e.valor("ALMOXARIFADO");
    if (menor.isNull()) {
        // With no usable stock warehouse, the material's own one is returned together with its own
        // company. validaMateriais can then see that the company differs and keep the row's
        // warehouse.
        s.almoxarifado = db::convert::toFloat(m.valor("CODIGO_ALMOXARIFADO"));
        s.empresa = empresaProprio;
        return s;
    }
    s.almoxarifado = db::convert::toFloat(menor);
    // The company is read back because the search above also accepts warehouses that belong to no
    // company; for those the result stays null.
    ConsultaItens a(QStringLiteral("SELECT CODIGO_EMPRESA FROM KAVRO_MAT.V_ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
                    {{QStringLiteral("CODIGO_ALMOXARIFADO"), s.almoxarifado}});
    s.empresa = a.vazia() ? QVariant() : a.valor("CODIGO_EMPRESA");
    return s;
}

// The read-only state belongs to the whole column, yet it depends on the current row. It must
// therefore be set again after each scroll or change of the flag: editable at 0, locked otherwise.
void RegrasItensImportacao::defineAplicacaoDiretaEditavel(double aplicacao)
{
    if (motor_.geracao().aplicacaoDiretaEditavelPorLinha())
        colunaSomenteLeitura.insert(QStringLiteral("AplicacaoDireta"), aplicacao != 0);
}

// Runs when ProdutoPara changes and fills the description, units, warehouse, direct-application
// flag and conversion factor. The row is posted on the way, so it must be complete enough to be
// accepted. A blank code changes nothing.
void RegrasItensImportacao::rxmDataProdutoChange()
{
    db::Query& q = itens();
    const GeracaoImportacao& geracao = motor_.geracao();
    const QString codigo = geracao.preenchimentoCodigoComoEsta() ? textoItem(q, "ProdutoPara") : material();
    // Besides skipping blank rows, this stops the chain when the refusal below clears ProdutoPara,
    // since clearing the field can bring control back here.
    if (codigo.isEmpty())
        return;
    const bool simples = geracao.regraMaterialSimples();
    QString nome, principal, compra;
    if (!leMaterial(codigo, !geracao.unidadeConversaoComoDocumento(), false, nome, principal, compra)) {
        if (geracao.avisoMaterialNoPreenchimento())
            ui::dialogs().information(geracao.prefixoMensagemMaterial() + QStringLiteral("Material não existe ou está bloqueado!"),
                                      QStringLiteral("Material"));
        editaItem();
        // Code and description are cleared together so that no description of the previous
        // material remains. The other fields keep their values.
        campoItem(q, "ProdutoPara").clear();
        campoItem(q, "DescricaoProdutoPara").clear();
        return;
    }
    editaItem();
    campoItem(q, "DescricaoProdutoPara").setAsString(nome);
    if (!simples)
        campoItem(q, "UnidadeEstoque").setAsString(principal);
    // The simple rule always takes the principal unit; otherwise the purchase unit found by
    // leMaterial is used, which may be the document's.
    campoItem(q, "UnidadeMaterial").setAsString(simples ? principal : compra);
    if (!simples && !material().isEmpty() && !textoItem(q, "UnidadeMaterial").isEmpty())
        AtualizaFatorConversao(material(), textoItem(q, "UnidadeMaterial"));
    // Must come before the warehouse choice, which branches on the direct-order state this call
    // brings up to date.
    verificaOrdemCompraDireta();
    const SelecaoAlmoxarifado s = selecionaAlmoxarifado(numeroItem(codigo), false);
    // AtualizaFatorConversao may have posted the row, so the edit is opened again. If no warehouse
    // is found, 0 is written over the old value, so the previous material's warehouse doesn't
    // linger.
    editaItem();
    campoItem(q, "CodigoAlmoxarifado").setAsFloat(s.achou ? s.almoxarifado : 0);
    campoItem(q, "AplicacaoDireta").setAsFloat(s.achou ? s.aplicacao : 0);
    defineAplicacaoDiretaEditavel(s.achou ? s.aplicacao : 0);
    postaItem();
    // The factor of the document's unit has the last word over the one set from UnidadeMaterial.
    // If the material has no conversion for the document's unit, the lookup finds nothing and the
    // earlier factor stays.
    AtualizaFatorConversao(material(), textoItem(q, "UnidadeMedida"));
}

// Checks each row again, not just the focused one, and refreshes the fields that depend on the
// material. Rows with an unknown material are cleared after a message. The pass moves the table's
// cursor, so the focused row is remembered first and restored at the end.
void RegrasItensImportacao::validaMateriais()
{
    db::Query& q = itens();
    const GeracaoImportacao& geracao = motor_.geracao();
    // This tests the focused row alone: when it has no material, the other rows aren't visited
    // either, unless the generation also validates blank rows.
    if (material().isEmpty() && !geracao.validaLinhasSemMaterial())
        return;
    const int focada = q.recNo();
    const bool restricao = restricaoBoletim();
    q.first();
    const QString recusa = geracao.prefixoMensagemMaterial() + QStringLiteral("Material não existe ou está bloqueado!");
    while (!q.eof()) {
        const QString codigo = material();
        if (!codigo.isEmpty() || geracao.validaLinhasSemMaterial()) {
            QString nome, principal, compra;
            // The document's unit is matched as written, without upper-casing, and the bulletin
            // restriction applies here although the filling on change passes false for it.
            if (codigo.isEmpty() || !leMaterial(codigo, false, restricao, nome, principal, compra)) {
                // In a multi-CTe batch the error ends the pass at the first bad row, where
                // interactive use would show a message and go on. A generation that validates
                // blank rows keeps to messages even in a batch.
                if (multiCte() && !geracao.validaLinhasSemMaterial())
                    throw Error(recusa);
                ui::dialogs().information(recusa, QStringLiteral("Material"));
                editaItem();
                campoItem(q, "ProdutoPara").clear();
                campoItem(q, "DescricaoProdutoPara").clear();
                postaItem();
            } else {
                editaItem();
                campoItem(q, "DescricaoProdutoPara").setAsString(nome);
                campoItem(q, "UnidadeEstoque").setAsString(principal);
                campoItem(q, "UnidadeMaterial").setAsString(compra);
                if (!textoItem(q, "UnidadeMaterial").isEmpty())
                    AtualizaFatorConversao(codigo, textoItem(q, "UnidadeMaterial"));
                verificaOrdemCompraDireta();
                // This one choice decides three things below: which order query is used, whether a
                // warehouse that wasn't found is written as 0, and whether the cost split needs
                // orders in the table.
                const bool comoPreenchimento = geracao.validacaoMateriaisComoPreenchimento();
                const SelecaoAlmoxarifado s = selecionaAlmoxarifado(numeroItem(codigo), !comoPreenchimento);
                editaItem();
                // In the validating variant the row's warehouse is replaced just by one of the
                // importing company. If the search returns a warehouse of company 2 while company
                // 1 is importing, the value already in the row is kept; the filling variant
                // overwrites it in either case.
                if (comoPreenchimento)
                    campoItem(q, "CodigoAlmoxarifado").setAsFloat(s.achou ? s.almoxarifado : 0);
                else if (s.achou && !s.empresa.isNull() && db::convert::toFloat(s.empresa) == motor_.contexto.CodigoEmpresa)
                    campoItem(q, "CodigoAlmoxarifado").setAsFloat(s.almoxarifado);
                const double aplicacao = s.achou ? s.aplicacao : 0;
                campoItem(q, "AplicacaoDireta").setAsFloat(aplicacao);
                defineAplicacaoDiretaEditavel(aplicacao);
                postaItem();
                // Repeats the factor lookup with the document's unit after the row is posted, in
                // the same order as the filling on change, so both paths end with the same
                // precedence.
                AtualizaFatorConversao(codigo, textoItem(q, "UnidadeMedida"));
                db::Query& oc = motor_.tabelas.RxMemoryOrdemCompra;
                // The validating variant creates the split even without orders; the filling
                // variant does so just when the order table has rows.
                const bool rateio = !comoPreenchimento || (oc.active() && !oc.isEmpty());
                if (campoItem(q, "AplicacaoDireta").asFloat() == 1 && rateio && geraRateioOrdemCompra)
                    geraRateioOrdemCompra(codigo);
            }
        }
        q.next();
    }
    // Puts the cursor back on the row the user was on. Moving it fires the scroll event, which
    // sets the distribution panel and the read-only state for that row again.
    q.setRecNo(focada);
}

// ---------------------------------------------------------------------------------------------
// Units and factor

void RegrasItensImportacao::escolheUnidade()
{
    const QString unidade = pesquisaCodigo(PesquisaUnidade);
    if (unidade.isEmpty())
        return;
    db::Query& q = itens();
    editaItem();
    campoItem(q, "UnidadeMaterial").setAsString(unidade);
    if (!motor_.geracao().regraMaterialSimples() && !material().isEmpty() && !textoItem(q, "UnidadeMaterial").isEmpty())
        AtualizaFatorConversao(material(), textoItem(q, "UnidadeMaterial"));
    postaItem();
}

// Looks up the material's conversion for a unit and stores its factor. With no material or no
// matching conversion the row isn't touched, so an earlier factor survives. The caller must expect
// the row to be posted afterwards.
void RegrasItensImportacao::AtualizaFatorConversao(const QString& CodigoMaterial, const QString& UnidadeDANFE)
{
    if (CodigoMaterial.trimmed().isEmpty())
        return;
    ConsultaItens c(QStringLiteral("SELECT FATOR_CONVERSAO FROM KAVRO_MAT.V_CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL"
                                   " AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE ORDER BY UNIDADE_MEDIDA_CONVERSAO"),
                    {{QStringLiteral("CODIGO_MATERIAL"), numeroItem(CodigoMaterial)},
                     {QStringLiteral("UNIDADE"), motor_.geracao().unidadeConversaoComoDocumento() ? UnidadeDANFE : UnidadeDANFE.toUpper()}});
    if (c.vazia())
        return;
    db::Query& q = itens();
    editaItem();
    // Setting the factor fires its change handler, which recalculates the quantities and posts the
    // row itself.
    campoItem(q, "FatorConversao").setValue(c.valor("FATOR_CONVERSAO"));
    // The handler has usually posted already, so the state is checked first. A null factor makes
    // the handler return early, and then this post closes the edit.
    if (q.state() == db::DatasetState::Edit)
        postaItem();
}

namespace {

bool existeUnidadeMedida(const QString& unidade)
{
    ConsultaItens c(QStringLiteral("SELECT CODIGO_UNIDADE_MEDIDA FROM KAVRO_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = :UNIDADE"),
                    {{QStringLiteral("UNIDADE"), unidade}});
    return !c.vazia();
}

const QString kUnidadeMedidaInexistente = QStringLiteral("Unidade de Medida informada não existe! Por Favor verifique!");

} // namespace

// Looks up the upper-case form and throws if it is missing, so "cx" passes when CX is registered.
void RegrasItensImportacao::validaUnidadeMedida(const QString& unidade_medida)
{
    if (!existeUnidadeMedida(unidade_medida.toUpper()))
        throw Error(kUnidadeMedidaInexistente);
}

// Refuses an unknown unit in one of two ways. Without the dialog variant, validaUnidadeMedida
// throws; with it, a message is shown and its text returned. An empty result means the unit was
// accepted. The dialog variant compares the unit as written, so there "cx" doesn't match a
// registered CX.
QString RegrasItensImportacao::recusaUnidadeMedida(const QString& unidade)
{
    const GeracaoImportacao& g = motor_.geracao();
    if (!g.unidadeMedidaRecusadaEmCaixa()) {
        validaUnidadeMedida(unidade);
        return {};
    }
    if (existeUnidadeMedida(unidade))
        return {};
    const QString texto = g.prefixoVerificacoesGravacao() + kUnidadeMedidaInexistente;
    ui::dialogs().information(texto, QStringLiteral("Nota Entrada"));
    return texto;
}

// ---------------------------------------------------------------------------------------------
// Warehouse and remittance note

void RegrasItensImportacao::escolheAlmoxarifado()
{
    const QString codigo = pesquisaCodigo(PesquisaAlmoxarifado);
    if (codigo.isEmpty())
        return;
    editaItem();
    campoItem(itens(), "CodigoAlmoxarifado").setAsFloat(numeroItem(codigo));
}

// Gives just the refusal text by passing an empty stock reading; neither a query nor a dialog is
// involved.
QString RegrasItensImportacao::textoAlmoxarifadoNaoPermitido(double material, double almoxarifado)
{
    return inbound::recusaAlmoxarifadoImportacao({}, almoxarifado, material);
}

// Reads the stock record for the pair and lets the shared inbound rule judge it; an empty text
// means accepted. Otherwise the user gets a message and the method returns false, but a multi-CTe
// batch throws instead, unless the generation wants dialogs there too.
bool RegrasItensImportacao::validaAlmoxarifado(double material, double almoxarifado)
{
    const QString texto = inbound::recusaAlmoxarifadoImportacao(
        inbound::leEstoqueAlmoxarifado(db::Database::named(QStringLiteral("Data_Base")), almoxarifado, material), almoxarifado, material);
    if (texto.isEmpty())
        return true;
    if (multiCte() && !motor_.geracao().caixasTambemNoLote())
        throw Error(texto);
    ui::dialogs().information(texto);
    return false;
}

// Returns a fragment that begins at FROM, so each caller adds its own SELECT and ORDER BY: the
// search lists notes, the validation fetches a key. A note qualifies if its situation is I, its
// category is a storage remittance, its customer and the supplier share one entity, and it
// contains the row's material.
PedidoPesquisaImportacao RegrasItensImportacao::pedidoNotasRemessa(const QVariant& nota)
{
    PedidoPesquisaImportacao p;
    p.sql = QStringLiteral(
        " FROM KAVRO_MAT.NOTA_SAIDA S, KAVRO_VEN.CATEGORIA_PEDIDO CP, KAVRO_FIN.CLIENTE C, KAVRO_MAT.FORNECEDOR F"
        " WHERE S.SITUACAO = 'I' AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO AND CP.REMESSA_ARMAZENAGEM = 1"
        " AND C.CODIGO_CLIENTE = S.CODIGO_CLIENTE AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND C.ID_ENTIDADE = F.ID_ENTIDADE"
        " AND EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_SAIDA_PRODUTO IT, KAVRO_VEN.PRODUTO P WHERE IT.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
        " AND P.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO AND P.CODIGO_MATERIAL = :CODIGO_MATERIAL)");
    p.valores = {{QStringLiteral("CODIGO_FORNECEDOR"), motor_.contexto.codigo_fornecedor},
                 {QStringLiteral("CODIGO_MATERIAL"), material().isEmpty() ? QVariant() : QVariant(numeroItem(material()))}};
    // The search passes no note and gets the whole list; the validation passes a number and
    // narrows it to that note.
    if (nota.isValid()) {
        p.sql += QStringLiteral(" AND S.NOTA_SAIDA = :NOTA_SAIDA");
        p.valores.insert(QStringLiteral("NOTA_SAIDA"), nota);
    }
    return p;
}

void RegrasItensImportacao::escolheNotaRemessa()
{
    const QString nota = pesquisaCodigo(PesquisaNotaRemessa);
    if (nota.isEmpty())
        return;
    editaItem();
    campoItem(itens(), "NotaRemessa").setAsFloat(numeroItem(nota));
    postaItem();
}

// Keeps SequencialNotaSaida in step with the typed note number. A blank number clears the key and
// is accepted, so the link can be removed.
void RegrasItensImportacao::validaNotaRemessa(const QVariant& valor)
{
    db::Query& q = itens();
    if (valor.isNull() || db::convert::toString(valor).trimmed().isEmpty()) {
        campoItem(q, "SequencialNotaSaida").clear();
        return;
    }
    PedidoPesquisaImportacao p = pedidoNotasRemessa(db::convert::toFloat(valor));
    // If several notes carry the same number, the ordering makes the one with the smallest key the
    // match.
    ConsultaItens c(QStringLiteral("SELECT S.SEQUENCIAL_NOTA_SAIDA") + p.sql + QStringLiteral(" ORDER BY S.SEQUENCIAL_NOTA_SAIDA"), p.valores);
    if (c.vazia()) {
        ui::dialogs().information(QStringLiteral("Nota Remessa inválido ou não localizada."), QStringLiteral("Nota Remessa"));
        // The key is cleared before the abort so the row doesn't keep pointing to the note that
        // was there before.
        campoItem(q, "SequencialNotaSaida").clear();
        throw Abort();
    }
    campoItem(q, "SequencialNotaSaida").setValue(c.valor("SEQUENCIAL_NOTA_SAIDA"));
}

// Brings the panel and the read-only state in line with the row just reached. An empty table
// counts as flag 0, so the distribution is hidden and no field is read from a row that doesn't
// exist.
void RegrasItensImportacao::aposRolagemItens()
{
    db::Query& q = itens();
    const double aplicacao = q.isEmpty() ? 0 : campoItem(q, "AplicacaoDireta").asFloat();
    mostraDistribuicao(material(), aplicacao);
    defineAplicacaoDiretaEditavel(aplicacao);
}

} // namespace kavro::xmlimport
