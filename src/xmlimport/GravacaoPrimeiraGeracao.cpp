/*
 * Saves an imported document as one incoming invoice, in three phases that grava drives. The
 * checks run first and write no rows; a refusal ends in an exception. Then passos makes the writes
 * inside a single transaction, where the order matters: rows sorted by material are merged into
 * RxMemoryDataAux, and the items are inserted from that table, not from the document's rows. The
 * key in g_.novaChave ties these writes together and goes back to 0 when the unit fails, along
 * with the memory tables. What follows the commit in conclui can no longer undo the invoice.
 */
#include "xmlimport/GravacaoPrimeiraGeracao.h"

#include "xmlimport/CustoUnitarioLegado.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "core/U_Utilitarios_Numeros.h"
#include "dbpackages/PKG_TRIBUTACAO_ENTRADA.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/ApoioRegrasItens.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/ValoresGravacao.h"

namespace kavro::xmlimport {

namespace {

// Names the database on which grava opens its unit. The steps' queries ask for the same name, so
// their writes belong to that unit and are rolled back with it.
db::Database basePrimeiraGeracao() { return db::Database::named(QStringLiteral("Data_Base")); }

const QString kInformacaoPrimeira = QStringLiteral("Informação");

double numeroPrimeira(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asFloat(); }
QString textoPrimeira(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }

// A box and the silent stop.
[[noreturn]] void paraPrimeira(const QString& texto, const QString& titulo = kInformacaoPrimeira)
{
    ui::dialogs().information(texto, titulo);
    throw Abort();
}

} // namespace

// Both members are references, and g_ is the engine's own save object, so the engine must outlive
// this object. Key, flags and observer are shared through g_ and not copied.
GravacaoPrimeiraGeracao::GravacaoPrimeiraGeracao(MotorImportacaoXml& motor) : motor_(motor), g_(motor.gravacao()) {}

// A document type that is not set counts as not being a CT-e, so the NF-e rules apply to it.
bool GravacaoPrimeiraGeracao::cte() const { return motor_.tipoDocumentoXML && *motor_.tipoDocumentoXML == QLatin1String("CTe"); }

// Forwards to the shared formula, so the base used here cannot drift from the one
// GravacaoImportacao computes.
double GravacaoPrimeiraGeracao::baseCalculada(double valor, double desconto, double despesas, double frete)
{
    return GravacaoImportacao::baseCalculada(valor, desconto, despesas, frete);
}

// ---------------------------------------------------------------------------------------------
// 1 to 7, before the unit

void GravacaoPrimeiraGeracao::verificacoes()
{
    // 1, 2: the dates and the category, as the later generations check them.
    g_.verificacoesPrevias();
    // 3
    if (motor_.tabelas.RxMemoryData.editing())
        motor_.tabelas.RxMemoryData.post();
    // A row still being edited is posted before this point, so the checks judge the values last
    // entered. The entity comes last because its check also stores the codes that the writes use.
    verificaItensMapeados();
    verificaTitulos();
    verificaEntidade();
}

// Refuses the save while a row lacks one of its five target codes. The outer loop runs over the
// codes, so a product missing on row 5 is reported before a CFOP missing on row 1. A code made of
// blanks counts as missing.
void GravacaoPrimeiraGeracao::verificaItensMapeados()
{
    db::Query& itens = motor_.tabelas.RxMemoryData;
    static const struct {
        const char* campo;
        const char* texto;
        const char* titulo;
    } obrigatorios[] = {
        {"ProdutoPara", "Existe campo Para do produto que deve ser informado.", "informação"},
        {"CfopPara", "Existe campo Para do CFOP que deve ser informado.", "Informação"},
        {"IcmsPara", "Existe campo Para do ICMS que deve ser informado.", "Informação"},
        {"IpiPara", "Existe campo Para do IPI que deve ser informado.", "Informação"},
        {"CofinsPara", "Existe campo Para do Pis/Cofins que deve ser informado.", "Informação"},
    };
    // Each code over all rows, in this order.
    for (const auto& o : obrigatorios) {
        // The column index is resolved once per code, and valueAt reads by row number, so the
        // table's cursor is not used for the scan.
        const int campo = itens.fieldByName(QLatin1String(o.campo)).index();
        for (int r = 0; r < itens.recordCount(); ++r)
            if (db::convert::toString(itens.valueAt(r, campo)).trimmed().isEmpty())
                paraPrimeira(QString::fromUtf8(o.texto), QString::fromUtf8(o.titulo));
    }
}

void GravacaoPrimeiraGeracao::verificaTitulos()
{
    // Compared with the document's total at cents (halves to even): the items' values leave out
    // the IPI, the ST and the freight the titles pay.
    if (!g_.titulosConferemDocumento())
        paraPrimeira(QStringLiteral("Valor dos Títulos não confere com os itens da nota."));
}

// Finds who the invoice belongs to: a client when the category is a return (devolucao 1),
// otherwise a supplier, which is also the path when no category is loaded. The codes found here
// stay in the state for the header and the supplier-code rows.
void GravacaoPrimeiraGeracao::verificaEntidade()
{
    EstadoImportacao& e = motor_.estado;
    const auto& categoria = motor_.categoria().q_CategoriaEntrada();
    // Reset at each save, so a client found for an earlier return does not reach the header of a
    // later purchase.
    codigoCliente_ = 0;
    db::Query q(basePrimeiraGeracao());
    if (categoria && categoria->devolucao == 1) {
        q.sql() << "SELECT CODIGO_CLIENTE FROM KAVRO_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE ORDER BY CODIGO_CLIENTE";
        q.paramByName("ID_ENTIDADE").setAsFloat(e.IdEntidade);
        q.open();
        if (q.eof())
            paraPrimeira(QStringLiteral("Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente."));
        // With several clients on one entity the lowest code wins, through the ORDER BY.
        // paraPrimeira does not return, so a row is present at this read.
        codigoCliente_ = q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat();
    } else {
        q.sql() << "SELECT CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE ORDER BY CODIGO_FORNECEDOR";
        q.paramByName("ID_ENTIDADE").setAsFloat(e.IdEntidade);
        q.open();
        if (q.eof()) {
            // Cleared before the refusal, so the state does not keep the supplier of a previous
            // attempt.
            e.codFornec = 0;
            paraPrimeira(QStringLiteral("Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor."));
        }
        e.codFornec = q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
        motor_.contexto.codigo_fornecedor = e.codFornec;
    }
    // Applies to both branches: an inactive entity stops the save even when its client or supplier
    // row was found.
    if (core::entidadeAtiva(e.IdEntidade) == 0) {
        ui::dialogs().error(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
        throw Abort();
    }
}

// ---------------------------------------------------------------------------------------------
// The unit

void GravacaoPrimeiraGeracao::grava()
{
    motor_.verificaEmpresaDocumento();
    verificacoes();
    // 8
    motor_.tabelas.RxMemoryData.sortOnFields(QStringLiteral("ProdutoPara"));
    // Taken after the sort and before the unit, because the steps change the tables: agregaItens
    // refills RxMemoryDataAux and gravaItem writes computed bases into it. Without the restore a
    // second attempt would start from half-processed rows.
    CopiaTabelasImportacao copia(motor_.tabelas);
    g_.novaChave = 0;
    try {
        // Declared inside the try block on purpose: unwinding destroys it before a handler runs,
        // so the rollback is already done when the tables are restored and the reason is read.
        db::Transaction unidade(basePrimeiraGeracao());
        g_.comecaEscrita();
        passos();
        if (g_.observa)
            g_.observa(QStringLiteral("commit"), 0);
        unidade.commit();
    } catch (const ChaveDocumentoOcupada& ocupada) {
        // This handler must stay ahead of the general one, which would otherwise catch the
        // occupied key and pass it on without the reason that can be read only after the rollback.
        copia.restaura();
        g_.novaChave = 0;
        // rolled back: the invoice another session committed meanwhile can be read
        throw Error(ocupada.motivoAposDesfazer());
    } catch (...) {
        // 18: rolled back, the failure passed on as it came.
        copia.restaura();
        g_.novaChave = 0;
        throw;
    }
    // Set only once the commit has returned. A failure from here on is outside the try block, so
    // it neither restores the tables nor clears the key.
    g_.notaGravada = true;
    conclui();
}

void GravacaoPrimeiraGeracao::passos()
{
    const auto passo = [this](const char* nome) {
        if (g_.observa)
            g_.observa(QLatin1String(nome), 0);
    };
    EstadoImportacao& e = motor_.estado;
    // 9: this generation's header has no freight cities, transport mode, contract or instalment.
    e.cMunicipioOrigem.clear();
    // These fields live in the engine's shared state, so values left by another import would
    // otherwise remain there when the header is written.
    e.cMunicipioDestino.clear();
    e.vIdModalidadeTransporte = 0;
    e.contrato_despesa = 0;
    // Hands over the client found by verificaEntidade, which is 0 when the invoice is not a
    // return. It has to be in place before gravaCabecalho.
    g_.codigoCliente_ = codigoCliente_;
    // One invoice per document, also when two clerks import it at once.
    passo("chaveRepetida");
    g_.verificaChaveRepetida();
    passo("cabecalho");
    g_.gravaCabecalho();
    motor_.itens().verificaOrdemCompraDireta();
    passo("materialFornecedor");
    // Works on the document's own rows. The merged rows could not serve, because agregaItens does
    // not carry ProdutoDe over to them.
    gravaMaterialFornecedor();
    passo("agregacao");
    agregaItens();
    passo("conversoesDePara");
    g_.gravaConversoesDePara();
    passo("itens");
    gravaItens();
    passo("tributacao");
    // Comes after the items, since the package procedure receives only the invoice key and has to
    // find the items already inserted under it.
    geraTributacao();
    passo("ordensEntregues");
    g_.gravaOrdensEntregues();
    passo("titulos");
    g_.gravaTitulos();
    passo("documentosReferenciados");
    g_.gravaDocumentosReferenciados();
}

// 10: every row with a supplier code (also one without digits), its supplier found by the
// emitter's CNPJ (any supplier of that CNPJ). A CT-e's line has no code: nothing to remember.
void GravacaoPrimeiraGeracao::gravaMaterialFornecedor()
{
    // For each row with a supplier code there are three outcomes. If the stored code equals the
    // document's, nothing is written; if it differs, that one row is updated; if the material has
    // no row for this CNPJ, one is inserted under codFornec. With A-1 in the document, a stored
    // A-1 is left alone and a stored B-9 becomes A-1.
    db::Query& itens = motor_.tabelas.RxMemoryData;
    for (itens.first(); !itens.eof(); itens.next()) {
        const QString de = textoPrimeira(itens, "ProdutoDe");
        if (de.trimmed().isEmpty())
            continue;
        const double material = apoioitens::numeroItem(textoPrimeira(itens, "ProdutoPara"));
        db::Query busca(basePrimeiraGeracao());
        busca.sql() << "SELECT MF.SEQUENCIAL_MATERIAL_FORNECEDOR, MF.CODIGO_MATERIAL_FORNECEDOR FROM KAVRO_MAT.MATERIAL_FORNECEDOR MF"
                    << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"
                    << " WHERE MF.CODIGO_MATERIAL = :CODIGO_MATERIAL"
                    << "   AND MF.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F WHERE F.CGC = :CGC)"
                    << " ORDER BY MF.SEQUENCIAL_MATERIAL_FORNECEDOR";
        busca.paramByName("CODIGO_MATERIAL").setAsFloat(material);
        busca.paramByName("CGC").setAsString(motor_.contexto.CNPJEmitente);
        busca.open();
        // Only the first row found is considered, the one with the lowest sequence, even when
        // several suppliers share the CNPJ.
        if (!busca.eof()) {
            if (busca.fieldByName(QStringLiteral("CODIGO_MATERIAL_FORNECEDOR")).asString() == de)
                continue;
            db::Query altera(basePrimeiraGeracao());
            altera.sql() << "UPDATE KAVRO_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR"
                         << " WHERE SEQUENCIAL_MATERIAL_FORNECEDOR = :SEQUENCIAL_MATERIAL_FORNECEDOR";
            // The code as the document writes it: the mapping finds the material by that text.
            altera.paramByName("CODIGO_MATERIAL_FORNECEDOR").setAsString(de);
            altera.paramByName("SEQUENCIAL_MATERIAL_FORNECEDOR").setAsFloat(busca.fieldByName(QStringLiteral("SEQUENCIAL_MATERIAL_FORNECEDOR")).asFloat());
            altera.execSql();
            continue;
        }
        // The unit of measure is taken from the material's register through the subselect, not
        // from the document, whose unit may differ.
        db::Query insere(basePrimeiraGeracao());
        insere.sql() << "INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL, DESCRICAO,"
                     << "  CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR)"
                     << " VALUES (:SEQUENCIAL_MATERIAL_FORNECEDOR, :CODIGO_FORNECEDOR, :CODIGO_MATERIAL, :DESCRICAO,"
                     << "  (SELECT M.CODIGO_UNIDADE_MEDIDA FROM KAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL), :CODIGO_MATERIAL_FORNECEDOR)";
        insere.paramByName("SEQUENCIAL_MATERIAL_FORNECEDOR").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_MATERIAL_FORNECEDOR")));
        insere.paramByName("CODIGO_FORNECEDOR").setAsFloat(motor_.estado.codFornec);
        insere.paramByName("CODIGO_MATERIAL").setAsFloat(material);
        insere.paramByName("DESCRICAO").setAsString(textoPrimeira(itens, "DescricaoProdutoPara"));
        insere.paramByName("CODIGO_MATERIAL_FORNECEDOR").setAsString(de);
        insere.execSql();
    }
}

// 11: every run of one material becomes one item.
void GravacaoPrimeiraGeracao::agregaItens()
{
    // Relies on the sort by ProdutoPara made in grava: only neighbouring rows are merged, so
    // without it one material could give several items.
    db::Query& itens = motor_.tabelas.RxMemoryData;
    db::MemDataset& agregados = motor_.tabelas.RxMemoryDataAux;
    const auto& categoria = motor_.categoria().q_CategoriaEntrada();
    const bool complemento = categoria && categoria->nota_complemento != 0;
    confereValoresItens(itens);
    // Closing and reopening starts the merged table afresh, so rows of an earlier attempt are not
    // saved again.
    agregados.close();
    agregados.open();
    static const char* const kSomas[] = {"ProdutoValor",  "ProdutoQtde",  "QuantidadeConvertida", "BaseCalculoIcmsST", "ValorIcmsST",
                                         "BaseCalculoIPI", "ValorIPI",     "BaseCalculoPIS",       "BaseCalculoCofins", "ValorPIS",
                                         "ValorCofins",    "BaseCalculoIcms", "ValorIcms",         "DescontoItem",      "DespesasAcessorias"};
    static const char* const kAliquotas[] = {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"};
    static const char* const kDoPrimeiro[] = {"ProdutoPara", "DescricaoProdutoPara", "ProdutoDescricao", "CfopPara", "IcmsPara", "CofinsPara",
                                              "IpiPara", "UnidadeMedida", "UnidadeMaterial", "FatorConversao", "CodigoAlmoxarifado",
                                              "AplicacaoDireta"};
    itens.first();
    while (!itens.eof()) {
        const double material = apoioitens::numeroItem(textoPrimeira(itens, "ProdutoPara"));
        const db::Field& convertida = itens.fieldByName(QStringLiteral("QuantidadeConvertida"));
        // A complement invoice may carry a quantity of zero, as it can adjust values alone. A null
        // quantity is refused for it too.
        if ((!complemento && convertida.asFloat() == 0) || convertida.isNull())
            paraPrimeira(QStringLiteral("Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é necessário que a quantidade "
                                        "esteja preenchida! Por Favor Verifique os itens!"));
        agregados.append();
        auto poe = [&](const char* campo, const QVariant& v) { agregados.fieldByName(QLatin1String(campo)).setValue(v); };
        // Copied before the inner loop, which moves the cursor off the run's first row.
        for (const char* c : kDoPrimeiro)
            poe(c, itens.fieldByName(QLatin1String(c)).value());
        // Rates are not summed. For a run with AliquotaIcms 18 and then 12, an NF-e item ends with
        // 12 and a CT-e item with 18.
        QHash<QString, double> somas, aliquotas;
        // A CT-e keeps its first row's rates; an NF-e takes each row's, so the last one's stands.
        for (const char* c : kAliquotas)
            aliquotas[QLatin1String(c)] = numeroPrimeira(itens, c);
        QVariant frete, reducao;
        // This loop is what advances the table, so the outer loop has no next of its own. Its
        // first pass matches by construction, because the material was read from the same row, so
        // at least one row is consumed per item.
        for (; !itens.eof() && apoioitens::numeroItem(textoPrimeira(itens, "ProdutoPara")) == material; itens.next()) {
            for (const char* c : kSomas)
                somas[QLatin1String(c)] += numeroPrimeira(itens, c);
            frete = itens.fieldByName(QStringLiteral("ValorFrete")).value();
            reducao = itens.fieldByName(QStringLiteral("ReducaoIcms")).value();
            if (!cte())
                for (const char* c : kAliquotas)
                    aliquotas[QLatin1String(c)] = numeroPrimeira(itens, c);
        }
        for (const char* c : kSomas)
            poe(c, somas.value(QLatin1String(c)));
        for (const char* c : kAliquotas)
            poe(c, aliquotas.value(QLatin1String(c)));
        poe("ValorFrete", frete);
        poe("ReducaoIcms", reducao);
        const double quantidade = somas.value(QStringLiteral("ProdutoQtde"));
        // The unit price comes from the totals and is not an average of the rows' prices. Rows of
        // 2 for 20.00 and 3 for 40.00 give 60 / 5 = 12.00. A total quantity of zero gives 0 and
        // avoids the division.
        poe("ProdutoUnitario", quantidade > 0 ? somas.value(QStringLiteral("ProdutoValor")) / quantidade : 0);
        agregados.post();
    }
}

// 15
void GravacaoPrimeiraGeracao::geraTributacao() { dbpackages::PKG_TRIBUTACAO_ENTRADA::GERA_TRIBUTACAO_ITEM(basePrimeiraGeracao(), g_.novaChave); }

// ---------------------------------------------------------------------------------------------
// 17, after the commit

void GravacaoPrimeiraGeracao::conclui()
{
    ui::dialogs().information(QStringLiteral("Dados Importados com sucesso."), kInformacaoPrimeira);
    // Raised by gravaItem for at least one item of this save; gravaItens clears it at the start.
    if (aplicacaoDireta_)
        ui::dialogs().information(QStringLiteral("No documento importado existem itens de aplicação direta.\r"
                                                 "Antes de fechar esta nota de entrada deverá ser informado a distribuição de custos do item."),
                                  QStringLiteral("Importação XML"));
    if (g_.fechaFormulario)
        g_.etapaAposGravacao("fechaFormulario", "fechamento do formulário de importação", [this] { g_.fechaFormulario(); });
    // gravaArquivoXML opens and commits a unit of its own, and it needs the key of an invoice that
    // is already committed, so it stays outside the main unit.
    g_.etapaAposGravacao("arquivoXml", "armazenamento do XML", [this] { g_.gravaArquivoXML(g_.novaChave); });
    // The unit cost by the first generation's own rule, over the invoice's complement chain.
    g_.etapaAposGravacao("custoMedio", "custo médio dos itens", [this] {
        // The callback holds this local by reference, so it is valid only during the call. It
        // receives the item first and the invoice second, while Valor_Unitario_Legado takes them
        // the other way round.
        FonteCustoLegadoBanco fonte;
        g_.atualizaDadosCustoMedioUnitario(g_.novaChave, [&fonte](db::Query& item, db::Query& nota) { Valor_Unitario_Legado(fonte, nota, item); });
    });
}

} // namespace kavro::xmlimport
