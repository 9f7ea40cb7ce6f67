/*
 * Maps a supplier document to the rows of the import grid: one line per NF-e item, one per freight
 * component of a CT-e, or a single freight line. buscaDeParaCategoria first has mapeiaDocumento
 * build the lines in memory and then has escreveLinhas put them in the datasets, so a failed
 * mapping adds no row. Target codes come from the category's DE_PARA tables or, while
 * vImpostoEntradaAutomatico is set, from the tax rules. The texts of the item being mapped live in
 * motor_.estado, and the rule methods and messages read them there, so they must be filled before
 * a rule is looked up. Look-ups are cached for one mapping.
 */
#include "xmlimport/MapeamentoDePara.h"

#include "platform/core/Arredondamento.h"
#include "core/U_Utilitarios_Numeros.h"
#include "inbound/tributos/LeiturasCaminhada.h"
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

namespace {

db::Database baseMapeamento() { return db::Database::named(QStringLiteral("Data_Base")); }

const QString kRetorno = QStringLiteral("\r");

// Removes each occurrence of "-1" wherever it stands, so "0-1" becomes "0"; a code without it
// comes back unchanged.
QString semMenosUm(QString codigo) { return codigo.remove(QStringLiteral("-1")); }

// Up to 15 significant digits and no trailing zeros, so a material code read as 1234.0 becomes
// "1234".
QString textoNumero(double v) { return QString::number(v, 'g', 15); }

// A rule row's element by position; Null past its end.
QVariant elemento(const inbound::TRetornaRegra& r, size_t i) { return i < r.size() ? r[i] : QVariant(); }
// A rule counts as missing when the row is empty or its first element, the rule's id, is zero.
bool semRegra(const inbound::TRetornaRegra& r) { return r.empty() || db::convert::toFloat(r[0]) == 0; }

struct MaterialFornecedor {
    QString codigo;
    double fornecedor = 0;
    int classificacao = 0;
};

} // namespace

// Adds an assignment without replacing an earlier one for the same field. The order is kept
// because escreveLinhas replays the assignments one after another.
void LinhaMapeada::define(const QString& campo, const QVariant& v)
{
    valores.emplace_back(campo, v);
}

QVariant LinhaMapeada::valor(const QString& campo) const
{
    // Searches from the end so that the latest assignment wins: after IpiPara is defined as "" and
    // then as "053", this answers "053". A field not defined gives an invalid value.
    for (auto it = valores.rbegin(); it != valores.rend(); ++it)
        if (it->first == campo)
            return it->second;
    return {};
}

double LinhaMapeada::numero(const QString& campo) const { return db::convert::toFloat(valor(campo)); }

// Brings an IPI code to the three-digit form used as the memory's key: "53" and "5.3" both give
// "053". Longer codes are not cut.
QString chaveIpiDe(const QString& cstIpi)
{
    QString chave = cstIpi;
    chave.remove(QLatin1Char('.'));
    // An empty code is remembered under 049 (the save writes it so); 000 is a real code.
    if (chave.isEmpty())
        return QStringLiteral("049");
    return chave.rightJustified(3, QLatin1Char('0'));
}

// The category typed on the form as a whole number, 0 when the text is not a number.
int MapeamentoDePara::categoria() const { return int(core::textoParaNumero(motor_.tela.categoriaEntrada, 0)); }

// A category with devolucao equal to 1 takes the customer's classification, others the supplier's,
// also when no category is loaded. enquadramentoDescricao repeats this choice, and the two must
// agree or the missing-rule message would describe another key than the one searched.
int MapeamentoDePara::enquadramento() const
{
    const auto& c = motor_.categoria().q_CategoriaEntrada();
    return c && c->devolucao == 1 ? motor_.estado.EnquadramentoCliente : motor_.estado.EnquadramentoFornecedor;
}

QString MapeamentoDePara::enquadramentoDescricao() const
{
    const auto& c = motor_.categoria().q_CategoriaEntrada();
    return c && c->devolucao == 1 ? motor_.estado.EnquadramentoClienteDescricao : motor_.estado.EnquadramentoFornecedorDescricao;
}

QString MapeamentoDePara::dataEntradaTexto() const
{
    return motor_.tela.dataEntrada.isValid() ? motor_.tela.dataEntrada.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void MapeamentoDePara::buscaDeParaCategoria()
{
    // Without a positive category there is nothing to look the codes up under, so the grid is left
    // as it is.
    if (core::textoParaNumero(motor_.tela.categoriaEntrada, 0) <= 0)
        return;
    if (!motor_.documento())
        return;
    // The lines are complete before the first row is written; an error in the mapping therefore
    // leaves the datasets untouched, though motor_.estado may already hold texts of the item that
    // failed.
    const std::vector<LinhaMapeada> linhas = mapeiaDocumento(*motor_.documento());
    escreveLinhas(linhas);
    // The rules' button when the lines came from the automatic rules.
    if (!linhas.empty())
        motor_.tela.btnVisualizaRegrasImpostosVisivel = motor_.estado.vImpostoEntradaAutomatico;
    // Recorded last, so that a mapping that threw does not count as done for this category.
    motor_.estado.old_Categoria = core::textoParaNumero(motor_.tela.categoriaEntrada, 0);
}

std::vector<LinhaMapeada> MapeamentoDePara::mapeiaDocumento(const DocumentoXml& documento)
{
    // The DE_PARA caches are keyed by the source code alone, without category or company. Keeping
    // them from one mapping to the next would answer with the codes of a category chosen earlier.
    cacheCfop_.clear();
    cacheIcms_.clear();
    cacheIpi_.clear();
    cachePisCofins_.clear();
    cacheRegras_.clear();
    std::vector<LinhaMapeada> linhas;
    // the kind the workspace named for the import; the document's own while none is named
    const QString* tipo = motor_.tipoDocumentoXML;
    // A named kind overrules the document: exactly "NFe" selects the item walk, and another
    // non-empty text selects the CT-e walk.
    const bool nfe = tipo && !tipo->isEmpty() ? *tipo == QLatin1String("NFe") : !documento.cte;
    if (nfe) {
        const std::vector<ItemDocumento> itens = leItensNFe(documento, motor_.geracao());
        linhas.reserve(itens.size());
        for (const ItemDocumento& item : itens) {
            motor_.informaProgresso(QStringLiteral("lendo os itens"), item.posicao, int(itens.size()));
            linhas.push_back(mapeiaItemNFe(item));
        }
    } else {
        const std::vector<pugi::xml_node> componentes = componentesPrestacao(documento);
        if (componentes.empty()) {
            // With no components to list, the whole service becomes one line named FRETE, valued
            // at the total vTPrest, with id 0.
            linhas.push_back(mapeiaCTe(documento, {QStringLiteral("FRETE"), textoEm(documento.inf, "vPrest/vTPrest"), "vTPrest"}, 0));
        } else {
            // Counts from zero in document order; mapeiaCTe adds one for the number it shows in
            // messages.
            int id = 0;
            for (const pugi::xml_node& comp : componentes) {
                linhas.push_back(mapeiaCTe(documento, {textoEm(comp, "xNome"), textoEm(comp, "vComp"), "vComp"}, id));
                ++id;
            }
        }
    }
    return linhas;
}

void MapeamentoDePara::escreveLinhas(const std::vector<LinhaMapeada>& linhas)
{
    db::MemDataset& t = motor_.tabelas.RxMemoryData;
    db::MemDataset& ordens = motor_.tabelas.RxMemoryOrdemCompra;
    EstadoImportacao& e = motor_.estado;
    // The flag and the number of purchase orders are saved before the first write, so that a
    // refusal halfway can restore both.
    const bool permiteAntes = e.permiteAlterarAliqPISCOFINS;
    const int ordensAntes = ordens.recordCount();
    // the grids follow once, when every line is written: each appended row moved their current row
    t.disableControls();
    // Runs on each way out, including the rethrow below, so the grids do not stay disabled.
    const db::ScopeExit religa{[&t] { t.enableControls(); }};
    // the checks of the mapped codes read each register row once while the lines are written
    const inbound::LeiturasCaminhada leituras;
    try {
        for (const LinhaMapeada& l : linhas) {
            // The flag is raised and not lowered here: one line that took default rates enables
            // the editing for the whole import.
            if (l.permiteAlterarAliquotas)
                e.permiteAlterarAliqPISCOFINS = true;
            if (!l.ordemCompra.isEmpty()) {
                ordens.append();
                ordens.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsString(l.ordemCompra);
                ordens.post();
            }
            t.append();
            // Assignments are replayed in the order they were defined, repeated fields included,
            // so the last one is what stays in the row.
            for (const auto& [campo, v] : l.valores) {
                // The material rule posts the row: later assignments edit it again.
                if (!t.editing())
                    t.edit();
                t.fieldByName(campo).setValue(v);
            }
            // The row may already have been posted by a field's rule during the last assignment;
            // posting again is for a row still in edit.
            if (t.editing())
                t.post();
        }
    } catch (...) {
        // A rule refused a mapped code: no line stays, the next exit maps again.
        if (t.editing())
            t.cancel();
        // The rows of the grid's dataset all go, while from the purchase orders only those
        // appended by this call are removed, from the end back to the saved count.
        t.emptyTable();
        while (ordens.recordCount() > ordensAntes) {
            ordens.last();
            ordens.deleteRecord();
        }
        e.permiteAlterarAliqPISCOFINS = permiteAntes;
        // The caller still has to see the refusal; buscaDeParaCategoria then skips recording the
        // category.
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Look-ups

namespace {

// One of the three DE_PARA tables of a single code: the table, its PARA and DE columns and the name of
// the category's parameter (identifiers of this fixed list only).
struct TabelaDePara {
    const char* tabela;
    const char* para;
    const char* de;
    // Names the bind parameter and not a column: the condition in leDePara compares
    // SEQUENCIAL_CATEGORIA_ENTRADA for all three tables.
    const char* parametroCategoria;
};
const TabelaDePara kCfop{"KAVRO_MAT.DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO_PARA", "CODIGO_NATUREZA_OPERACAO_DE",
                         "SEQUENCIAL_CATEGORIA_ENTRADA"};
const TabelaDePara kIcms{"KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST_PARA", "CODIGO_ST_DE", "SEQUENCIAL_CATEGORIA_ENTRADA"};
const TabelaDePara kIpi{"KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI_PARA", "CODIGO_SITUACAO_IPI_DE", "CODIGO_CATEGORIA_ENTRADA"};

std::optional<QString> leDePara(QHash<QString, std::optional<QString>>& cache, const TabelaDePara& t, const QString& de, int categoria)
{
    // A cached empty answer is a hit as well, so a code without a mapping is queried once per
    // mapping and not once per item.
    auto it = cache.find(de);
    if (it != cache.end())
        return *it;
    db::Query q(baseMapeamento());
    // Table and column names cannot be bound as parameters, so they are formatted in from the
    // constants above, while the code and category are bound. For kIcms the text reads WHERE
    // CODIGO_ST_DE = :CODIGO_ST_DE AND SEQUENCIAL_CATEGORIA_ENTRADA =
    // :SEQUENCIAL_CATEGORIA_ENTRADA.
    q.sql() << QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :%3 AND SEQUENCIAL_CATEGORIA_ENTRADA = :%4")
                   .arg(QLatin1String(t.para), QLatin1String(t.tabela), QLatin1String(t.de), QLatin1String(t.parametroCategoria));
    q.paramByName(QLatin1String(t.de)).setAsString(de);
    q.paramByName(QLatin1String(t.parametroCategoria)).setAsFloat(categoria);
    q.open();
    std::optional<QString> r;
    if (!q.eof())
        r = q.fieldByName(QLatin1String(t.para)).asString();
    cache.insert(de, r);
    return r;
}

} // namespace

std::optional<QString> MapeamentoDePara::deParaCfop(const QString& cfop) { return leDePara(cacheCfop_, kCfop, cfop, categoria()); }
std::optional<QString> MapeamentoDePara::deParaIcms(const QString& cst) { return leDePara(cacheIcms_, kIcms, cst, categoria()); }
// Expects the three-digit key made by chaveIpiDe, not the code as the document writes it.
std::optional<QString> MapeamentoDePara::deParaIpi(const QString& chave) { return leDePara(cacheIpi_, kIpi, chave, categoria()); }

std::optional<MapeamentoDePara::ParaPisCofins> MapeamentoDePara::deParaPisCofins(const QString& cst)
{
    auto it = cachePisCofins_.find(cst);
    if (it != cachePisCofins_.end())
        return *it;
    // The default rates of the PARA code by the company's regime (1 or none: non-cumulative).
    db::Query q(baseMapeamento());
    // The company is an inner join, so an unknown company gives no mapping at all. The situation
    // table is a left join: a mapped code without a row there is still returned, with null default
    // rates.
    q.sql() << "SELECT D.CODIGO_ST_PIS_COFINS_PARA,"
            << "       CASE WHEN COALESCE(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN S.ALIQ_PIS_NAO_CUMULATIVO ELSE S.ALIQ_PIS_CUMULATIVO END ALIQ_PIS_DEFAULT,"
            << "       CASE WHEN COALESCE(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN S.ALIQ_COFINS_NAO_CUMULATIVO ELSE S.ALIQ_COFINS_CUMULATIVO END ALIQ_COFINS_DEFAULT"
            << "  FROM KAVRO_MAT.DEPARA_ST_PIS_COFINS D"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S ON S.CODIGO_SITUACAO_PIS_COFINS = D.CODIGO_ST_PIS_COFINS_PARA"
            << " WHERE D.CODIGO_ST_PIS_COFINS_DE = :CODIGO_ST_PIS_COFINS_DE AND D.SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA_ENTRADA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(motor_.contexto.CodigoEmpresa);
    q.paramByName("CODIGO_ST_PIS_COFINS_DE").setAsString(cst);
    q.paramByName("CODIGO_CATEGORIA_ENTRADA").setAsFloat(categoria());
    q.open();
    std::optional<ParaPisCofins> r;
    if (!q.eof()) {
        r = ParaPisCofins{q.fieldByName(QStringLiteral("CODIGO_ST_PIS_COFINS_PARA")).asString(),
                          q.fieldByName(QStringLiteral("ALIQ_PIS_DEFAULT")).asFloat(), q.fieldByName(QStringLiteral("ALIQ_COFINS_DEFAULT")).asFloat()};
    }
    // Stored even when nothing was found, as leDePara does, to spare the query for later items
    // with the same code.
    cachePisCofins_.insert(cst, r);
    return r;
}

namespace {

std::optional<MaterialFornecedor> materialFornecedor(const QString& cnpj, const QString& codigo)
{
    db::Query q(baseMapeamento());
    // Finds the company's own material through the supplier's product code. The supplier is
    // matched by tax number through IN, because several supplier records may share one; the record
    // that owns the link is returned with it, and ultimoIpi needs it.
    q.sql() << "SELECT MF.CODIGO_MATERIAL, M.NOME DESCRICAO, MF.CODIGO_FORNECEDOR, M.ID_CLASSIFICACAO_FISCAL"
            << "  FROM KAVRO_MAT.MATERIAL_FORNECEDOR MF"
            << "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL"
            << " WHERE MF.CODIGO_MATERIAL_FORNECEDOR = :CODIGO_MATERIAL_FORNECEDOR"
            << "   AND MF.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR F WHERE F.CGC = :CGC)";
    q.paramByName("CODIGO_MATERIAL_FORNECEDOR").setAsString(codigo);
    q.paramByName("CGC").setAsString(cnpj);
    q.open();
    if (q.eof())
        return std::nullopt;
    return MaterialFornecedor{textoNumero(q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat()),
                              q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat(),
                              q.fieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).asInteger()};
}

// The IPI situation of the supplier's latest entry of the material under that operation.
QVariant ultimoIpi(double fornecedor, const QString& material, double naturezaOperacao)
{
    db::Query q(baseMapeamento());
    // Newest entry date first, with the higher invoice sequence breaking a tie on the same day,
    // and one row kept.
    q.sql() << "SELECT IE.SITUACAO_TRIBUTARIA_IPI, IE.SITUACAO_TRIBUTARIA_ICMS, IE.SITUACAO_TRIBUTARIA_PIS"
            << "  FROM KAVRO_MAT.ITEM_ENTRADA IE"
            << "  JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA"
            << " WHERE IE.CODIGO_MATERIAL = :CODIGO_MATERIAL AND IE.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO"
            << "   AND NE.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
            << " ORDER BY NE.DATA_ENTRADA DESC, NE.SEQUENCIAL_NOTA_ENTRADA DESC"
            << " LIMIT 1";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(material.toDouble());
    q.paramByName("CODIGO_NATUREZA_OPERACAO").setAsFloat(naturezaOperacao);
    q.paramByName("CODIGO_FORNECEDOR").setAsFloat(fornecedor);
    q.open();
    // An invalid value tells the caller that the supplier has no earlier entry of this material
    // under that operation.
    return q.eof() ? QVariant() : q.fieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_IPI")).value();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The rules

QString MapeamentoDePara::textoFaltaRegra(const char* imposto, const LinhaMapeada& l) const
{
    // Describes the search that failed. It reads ProdutoPara and ProdutoDescricao from the line
    // and the rest from the shared state, so both must be filled before a rule method runs.
    const EstadoImportacao& e = motor_.estado;
    const auto& c = motor_.categoria().q_CategoriaEntrada();
    QString t = QStringLiteral("Não foi encontrado uma Regra de impostos de %1 para entrada desse produto: ").arg(QLatin1String(imposto)) + kRetorno
                + QStringLiteral(" Produto: ") + db::convert::toString(l.valor(QStringLiteral("ProdutoPara"))) + QStringLiteral(" - ")
                + db::convert::toString(l.valor(QStringLiteral("ProdutoDescricao"))).left(40) + kRetorno + QStringLiteral(" Categoria: ")
                + QString::number(categoria()) + QStringLiteral(" - ") + (c ? c->descricao : QString()) + kRetorno;
    // The IPI text ends differently because that rule is searched by supplier, date and fiscal
    // classification, not by states and regime.
    if (QLatin1String(imposto) == QLatin1String("IPI"))
        return t + QStringLiteral(" Fornecedor: ") + textoNumero(e.IdEntidade) + QStringLiteral(" - ") + motor_.tela.remetente + kRetorno
               + QStringLiteral(" Data Entrada: ") + dataEntradaTexto() + kRetorno + QStringLiteral("Classificação Fiscal: ")
               + QString::number(e.IdClassificacaoFiscal);
    t += QStringLiteral(" UF Origem: ") + e.UF + kRetorno + QStringLiteral(" UF Destino: ") + motor_.contexto.UfEmpresa + kRetorno
         + QStringLiteral(" Natureza: ") + QString::number(e.NaturezaEstabelecimento) + kRetorno + QStringLiteral(" Enquadramento: ")
         + enquadramentoDescricao();
    if (QLatin1String(imposto) == QLatin1String("ICMS"))
        t += kRetorno + QStringLiteral(" Data Entrada: ") + dataEntradaTexto();
    return t;
}

void MapeamentoDePara::faltaRegra(const QString& texto) const
{
    // Both branches throw, so the code after a call to this can rely on the rule row having its
    // first element. The box variant shows its own warning first and then stops silently with
    // Abort, which guardaRegra catches.
    if (!motor_.geracao().regraAusenteEmCaixa())
        throw Error(texto);
    ui::dialogs().warning(texto);
    throw Abort();
}

namespace {

// Runs one rule look-up; any error comes back with the tax's prefix. Where the generation shows it,
// the prefixed text goes to an error box instead (a missing rule's silent stop too), the form's exit
// button is pressed and the mapping goes on.
template <typename F>
void guardaRegra(const char* imposto, bool emCaixa, const std::function<void()>& sair, F&& f)
{
    const QString prefixo = QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de %1: ").arg(QLatin1String(imposto)) + kRetorno;
    QString texto;
    try {
        f();
        return;
    } catch (const Error& e) {
        // Without boxes the error travels on with the tax named in front, and the mapping ends
        // there.
        if (!emCaixa)
            throw Error(prefixo + e.message());
        texto = e.message();
    } catch (const Abort& a) {
        // Without boxes an Abort passes through unchanged, since it carries no message meant for
        // the user.
        if (!emCaixa)
            throw;
        texto = QString::fromUtf8(a.what());
    }
    // In box mode the method returns normally after this. The line then stays without the fields
    // the rule would have defined, and the next tax is still tried.
    ui::dialogs().error(prefixo + texto);
    if (sair)
        sair();
}

// The rule of a tax for a key, looked up once a mapping; a look-up that fails is not kept.
template <typename F>
const inbound::TRetornaRegra& regraDaChave(QHash<QString, inbound::TRetornaRegra>& cache, const char* imposto,
                                           std::initializer_list<QVariant> chave, F&& busca)
{
    // The key joins the tax name and the values with a control character, so that neighbouring
    // values cannot run together: 1 and 23 stay distinct from 12 and 3. The tax name keeps the
    // three kinds of rule apart in the one cache.
    QString texto = QLatin1String(imposto);
    for (const QVariant& v : chave)
        texto += QChar(0x1f) + v.toString();
    auto it = cache.find(texto);
    // The search runs before the insertion, so an exception from it leaves no entry. A search that
    // returns an empty row is stored, and the same missing rule is not searched again.
    if (it == cache.end())
        it = cache.insert(texto, busca());
    // The reference points into the hash and may be invalidated by a later insertion; the rule
    // methods copy the row at once.
    return *it;
}

// A decimal text of the document; a text that is no number names the item and the element.
double numeroDocumento(const QString& item, const char* elementoXml, const QString& texto)
{
    bool ok = false;
    const double v = decimalXml(texto, &ok);
    // Stops the mapping instead of letting a malformed amount pass as zero. The item number comes
    // from item_, which must be set before the first conversion.
    if (!ok)
        throw Error(QStringLiteral("Item %1: o valor de %2 não é um número (\"%3\").").arg(item, QLatin1String(elementoXml), texto));
    return v;
}

} // namespace

void MapeamentoDePara::regraIcms(LinhaMapeada& l, bool extrasSt)
{
    // The tax search runs inside guardaRegra, which decides whether a failure ends the mapping or
    // is shown and passed over.
    guardaRegra("ICMS", motor_.geracao().regraAusenteEmCaixa(), motor_.B_SairClick, [&] {
        const EstadoImportacao& e = motor_.estado;
        const int cat = categoria(), enq = enquadramento();
        // The cached key lists the same seven values as the search. An argument added to the
        // search has to be added to the key as well, or items that differ only in it would share
        // one rule.
        const inbound::TRetornaRegra r = regraDaChave(
            cacheRegras_, "ICMS",
            {cat, e.UF, motor_.contexto.UfEmpresa, e.NaturezaEstabelecimento, enq, e.IdClassificacaoFiscal, motor_.tela.dataEntrada}, [&] {
                return inbound::BuscaRegraICMSEntrada(cat, e.UF, motor_.contexto.UfEmpresa, e.NaturezaEstabelecimento, enq,
                                                      e.IdClassificacaoFiscal, motor_.tela.dataEntrada);
            });
        if (semRegra(r))
            faltaRegra(textoFaltaRegra("ICMS", l));
        // The rule's answers are read by position: 0 is the id, 8 the CFOP, 9 the situation, 10
        // the rate. Position 0 is known to exist after the check above; the others go through
        // elemento, which gives a null when the row is shorter.
        l.define(QStringLiteral("id_parametro_imp_ent_ICMS"), r[0]);
        l.define(QStringLiteral("CfopPara"), db::convert::toString(elemento(r, 8)));
        l.define(QStringLiteral("IcmsPara"), db::convert::toString(elemento(r, 9)));
        l.define(QStringLiteral("AliquotaIcms"), elemento(r, 10));
        // A generation that copies the document's values as they are takes no reduction and no
        // retained-ST data from the rule.
        if (motor_.geracao().copiaValoresComoEstao())
            return;
        l.define(QStringLiteral("ReducaoIcms"), elemento(r, 11));
        l.define(QStringLiteral("FORMATO_ICMS_ST_RETIDO"), elemento(r, 25));
        // The CT-e lines pass false and stop here; the NF-e lines go on.
        if (!extrasSt)
            return;
        const struct {
            const QString* texto;
            const char* campo;
            const char* elementoXml;
        } extras[] = {{&e.AliquotaICMSST, "ALIQUOTA_ICMS_ST_RETIDO", "pICMSST"},
                      {&e.BaseICMSST, "BASE_CALCULO_ICMS_ST_RETIDO", "vBCST"},
                      {&e.AliquotaICMSReducaoST, "ALIQUOTA_RED_ICMS_ST_RETIDO", "pRedBCST"},
                      {&e.ValorICMSST, "VALOR_ICMS_ST_RETIDO", "vICMSST"}};
        // These four amounts come from the document and not from the rule. An empty text leaves
        // its field undefined, not zero.
        for (const auto& x : extras)
            if (!x.texto->isEmpty())
                l.define(QLatin1String(x.campo), numeroDocumento(item_, x.elementoXml, *x.texto));
    });
}

void MapeamentoDePara::regraIpi(LinhaMapeada& l)
{
    guardaRegra("IPI", motor_.geracao().regraAusenteEmCaixa(), motor_.B_SairClick, [&] {
        const EstadoImportacao& e = motor_.estado;
        const int cat = categoria();
        // IPI is searched by category, fiscal classification, supplier and date. The supplier is
        // cut to an integer in the key exactly as in the search, so both see the same value.
        const inbound::TRetornaRegra r =
            regraDaChave(cacheRegras_, "IPI", {cat, e.IdClassificacaoFiscal, int(e.IdEntidade), motor_.tela.dataEntrada}, [&] {
                return inbound::BuscaRegraIPIEntrada(cat, e.IdClassificacaoFiscal, int(e.IdEntidade), motor_.tela.dataEntrada);
            });
        if (semRegra(r))
            faltaRegra(textoFaltaRegra("IPI", l));
        l.define(QStringLiteral("id_parametro_imp_ent_IPI"), r[0]);
        l.define(QStringLiteral("IpiPara"), db::convert::toString(elemento(r, 5)));
        l.define(QStringLiteral("AliquotaIPI"), elemento(r, 6));
    });
}

void MapeamentoDePara::regraPisCofins(LinhaMapeada& l)
{
    guardaRegra("PISCOFINS", motor_.geracao().regraAusenteEmCaixa(), motor_.B_SairClick, [&] {
        const EstadoImportacao& e = motor_.estado;
        const int cat = categoria(), enq = enquadramento();
        const inbound::TRetornaRegra r = regraDaChave(
            cacheRegras_, "PISCOFINS", {cat, e.IdClassificacaoFiscal, enq, int(e.IdEntidade), motor_.tela.dataEntrada}, [&] {
                return inbound::BuscaRegraPisCofinsEntrada(cat, e.IdClassificacaoFiscal, enq, int(e.IdEntidade), motor_.tela.dataEntrada);
            });
        if (semRegra(r))
            faltaRegra(textoFaltaRegra("PISCOFINS", l));
        l.define(QStringLiteral("id_parametro_imp_ent_PISCOFINS"), r[0]);
        // One situation code serves PIS and COFINS together, while positions 9 and 10 give each
        // its own rate.
        l.define(QStringLiteral("CofinsPara"), db::convert::toString(elemento(r, 8)));
        l.define(QStringLiteral("AliquotaPis"), elemento(r, 9));
        l.define(QStringLiteral("AliquotaCofins"), elemento(r, 10));
    });
}

// ---------------------------------------------------------------------------------------------
// The lines

LinhaMapeada MapeamentoDePara::mapeiaItemNFe(const ItemDocumento& it)
{
    EstadoImportacao& e = motor_.estado;
    const bool automatico = e.vImpostoEntradaAutomatico;
    // The item's texts as the line keeps them.
    const auto comoTexto = [](const QByteArray& bytes) { return QString::fromUtf8(bytes); };
    // Set before any conversion, because the error messages of this item quote it.
    item_ = comoTexto(it.nItem);
    auto numero = [&](const char* elementoXml, const QString& texto) { return numeroDocumento(item_, elementoXml, texto); };
    // A working text goes to the line only when the document gave it.
    auto deTexto = [&](LinhaMapeada& l, const char* campo, const QString& texto, const char* elementoXml) {
        // An absent element leaves the field unassigned, so the row keeps whatever its dataset
        // gives by default instead of an explicit zero.
        if (!texto.isEmpty())
            l.define(QLatin1String(campo), numero(elementoXml, texto));
    };
    LinhaMapeada l;
    // 1 to 6
    l.define(QStringLiteral("ProdutoDe"), comoTexto(it.cProd));
    l.define(QStringLiteral("ProdutoDescricao"), comoTexto(it.xProd));
    bool inteiro = false;
    const int nItem = item_.toInt(&inteiro);
    // The item's own number is unusable here, so the message names its position in the document.
    if (!inteiro)
        throw Error(QStringLiteral("Item na posição %1: o valor de nItem não é um número (\"%2\").").arg(it.posicao).arg(item_));
    l.define(QStringLiteral("id_item"), nItem);
    l.define(QStringLiteral("ProdutoQtde"), numero("qCom", comoTexto(it.qCom)));
    l.define(QStringLiteral("UnidadeMedida"), comoTexto(it.uCom));
    l.define(QStringLiteral("ProdutoUnitario"), numero("vUnCom", comoTexto(it.vUnCom)));
    const double valor = numero("vProd", comoTexto(it.vProd));
    l.define(QStringLiteral("ProdutoValor"), valor);
    deTexto(l, "ValorFrete", comoTexto(it.vFrete), "vFrete");
    deTexto(l, "DescontoItem", comoTexto(it.vDesc), "vDesc");
    deTexto(l, "DespesasAcessorias", comoTexto(it.vOutro), "vOutro");
    // Net value is product value less discount plus other charges, with freight left out: 100 with
    // a discount of 10 and charges of 5 gives 95.
    double liquido = valor;
    if (l.numero(QStringLiteral("DescontoItem")) > 0)
        liquido -= l.numero(QStringLiteral("DescontoItem"));
    if (l.numero(QStringLiteral("DespesasAcessorias")) > 0)
        liquido += l.numero(QStringLiteral("DespesasAcessorias"));
    l.define(QStringLiteral("ProdutoValorLiquido"), liquido);
    // Filled for the generations that read the order from the item; escreveLinhas turns a
    // non-empty one into a purchase order row.
    if (motor_.geracao().ordemCompraDoItem())
        l.ordemCompra = comoTexto(it.xPed);
    l.define(QStringLiteral("CfopDe"), comoTexto(it.CFOP));
    // 7 the material
    const std::optional<MaterialFornecedor> m = materialFornecedor(motor_.contexto.CNPJEmitente, comoTexto(it.cProd));
    if (m) {
        // The rules are searched by this fiscal classification, so it must be set before regraIcms
        // and the others run.
        e.IdClassificacaoFiscal = m->classificacao;
        l.define(QStringLiteral("ProdutoPara"), m->codigo);
    } else {
        // The state outlives the item: without the reset, an unknown material would be taxed under
        // the classification of the item before it.
        e.IdClassificacaoFiscal = 0;
        for (const char* c : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"})
            l.define(QLatin1String(c), QVariant());
    }
    // 8 to 10 CFOP and ICMS
    const std::optional<QString> cfopPara = deParaCfop(comoTexto(it.CFOP));
    e.CstICMS = comoTexto(it.icms.situacao);
    // The working texts go to the shared state because regraIcms takes the ST amounts from there,
    // and the assignments further down read them again.
    e.AliquotaICMS = comoTexto(it.icms.AliquotaICMS);
    e.BaseICMS = comoTexto(it.icms.BaseICMS);
    e.ValorICMS = comoTexto(it.icms.ValorICMS);
    e.AliquotaICMSReducao = comoTexto(it.icms.AliquotaICMSReducao);
    e.AliquotaICMSST = comoTexto(it.icms.AliquotaICMSST);
    e.BaseICMSST = comoTexto(it.icms.BaseICMSST);
    e.ValorICMSST = comoTexto(it.icms.ValorICMSST);
    e.AliquotaICMSReducaoST = comoTexto(it.icms.AliquotaICMSReducaoST);
    l.define(QStringLiteral("IcmsDe"), semMenosUm(e.CstICMS));
    const std::optional<QString> icmsPara = deParaIcms(e.CstICMS);
    // In automatic mode the rule defines the target CFOP and ICMS codes; otherwise they come from
    // the category's memory, empty when the code was not mapped yet.
    if (automatico) {
        regraIcms(l, true);
    } else {
        l.define(QStringLiteral("CfopPara"), cfopPara.value_or(QString()));
        l.define(QStringLiteral("IcmsPara"), icmsPara.value_or(QString()));
    }
    // 11, 12 IPI
    e.CstIPI = comoTexto(it.ipi.situacao);
    e.AliquotaIPI = comoTexto(it.ipi.aliquota);
    e.BaseIPI = comoTexto(it.ipi.base);
    e.ValorIPI = comoTexto(it.ipi.valor);
    l.define(QStringLiteral("IpiDe"), semMenosUm(e.CstIPI));
    // The key is normalised, so an item without an IPI code is looked up under 049.
    const std::optional<QString> ipiPara = deParaIpi(chaveIpiDe(e.CstIPI));
    if (automatico) {
        regraIpi(l);
    } else {
        l.define(QStringLiteral("IpiPara"), ipiPara.value_or(QString()));
        // With no IPI code in the document but a known material, some generations reuse the
        // situation of the supplier's latest entry. It is defined after the memory's answer and so
        // replaces it. An unmapped CFOP searches with operation 0.
        if (e.CstIPI.isEmpty() && m && motor_.geracao().ipiAnteriorSemSituacao()) {
            const QVariant anterior = ultimoIpi(m->fornecedor, m->codigo, cfopPara ? core::textoParaNumero(*cfopPara, 0) : 0);
            if (anterior.isValid())
                l.define(QStringLiteral("IpiPara"), db::convert::toString(anterior));
        }
    }
    // 13 COFINS and PIS: CofinsDe keeps the COFINS code, under which the memory is looked up and kept.
    e.CstCOFINS = comoTexto(it.cofins.situacao);
    e.AliquotaCOFINS = comoTexto(it.cofins.aliquota);
    e.BaseCOFINS = comoTexto(it.cofins.base);
    e.ValorCOFINS = comoTexto(it.cofins.valor);
    l.define(QStringLiteral("CofinsDe"), semMenosUm(e.CstCOFINS));
    e.CstPIS = comoTexto(it.pis.situacao);
    e.AliquotaPIS = comoTexto(it.pis.aliquota);
    e.BasePIS = comoTexto(it.pis.base);
    e.ValorPIS = comoTexto(it.pis.valor);
    // 14
    if (automatico) {
        // The automatic mode ends here: the PIS, COFINS, ICMS and IPI amounts assigned below
        // belong to the manual mode.
        regraPisCofins(l);
        return l;
    }
    deTexto(l, "AliquotaCofins", e.AliquotaCOFINS, "pCOFINS");
    deTexto(l, "BaseCalculoCofins", e.BaseCOFINS, "vBC");
    deTexto(l, "ValorCofins", e.ValorCOFINS, "vCOFINS");
    deTexto(l, "AliquotaPis", e.AliquotaPIS, "pPIS");
    deTexto(l, "BaseCalculoPIS", e.BasePIS, "vBC");
    deTexto(l, "ValorPIS", e.ValorPIS, "vPIS");
    const bool comoEstao = motor_.geracao().copiaValoresComoEstao();
    // The COFINS code is the key for both taxes, and one row gives both default rates.
    const std::optional<ParaPisCofins> pc = deParaPisCofins(e.CstCOFINS);
    if (!pc) {
        l.define(QStringLiteral("CofinsPara"), QString());
    } else {
        // Applies a default rate over what the document gave. A base from the document is kept; a
        // zero one is replaced by the net value. With a rate of 1.65, no base and a net value of
        // 95, the base becomes 95 and the value 1.5675, rounded to 1.57.
        auto padrao = [&](double aliquota, const char* campoAliquota, const char* campoBase, const char* campoValor) {
            // A missing or zero default leaves the document's own rate, base and value in place.
            if (aliquota <= 0 || comoEstao)
                return;
            l.define(QLatin1String(campoAliquota), aliquota);
            if (l.numero(QLatin1String(campoBase)) == 0)
                l.define(QLatin1String(campoBase), liquido);
            l.define(QLatin1String(campoValor), RedondaValores(l.numero(QLatin1String(campoBase)) * aliquota / 100, 2));
            // Tells escreveLinhas to enable the editing of the PIS and COFINS rates once this line
            // is written.
            l.permiteAlterarAliquotas = true;
        };
        if (motor_.geracao().taxasPadraoPisCofins()) {
            padrao(pc->aliqPis, "AliquotaPis", "BaseCalculoPIS", "ValorPIS");
            padrao(pc->aliqCofins, "AliquotaCofins", "BaseCalculoCofins", "ValorCofins");
        }
        l.define(QStringLiteral("CofinsPara"), pc->para);
    }
    // 15 the document's ICMS and IPI values
    deTexto(l, "AliquotaIcms", e.AliquotaICMS, "pICMS");
    deTexto(l, "AliquotaIcmsST", e.AliquotaICMSST, "pICMSST");
    deTexto(l, "AliquotaIPI", e.AliquotaIPI, "pIPI");
    if (!comoEstao)
        deTexto(l, "ReducaoIcms", e.AliquotaICMSReducao, "pRedBC");
    deTexto(l, "BaseCalculoIcms", e.BaseICMS, "vBC");
    deTexto(l, "BaseCalculoIcmsST", e.BaseICMSST, "vBCST");
    deTexto(l, "BaseCalculoIPI", e.BaseIPI, "vBC");
    deTexto(l, "ValorIcms", e.ValorICMS, "vICMS");
    deTexto(l, "ValorIcmsST", e.ValorICMSST, "vICMSST");
    // The as-is generations stop here: the IPI value is copied but not added to the net value, and
    // no retained-ST field is filled.
    if (comoEstao) {
        if (!e.ValorIPI.isEmpty())
            l.define(QStringLiteral("ValorIPI"), numero("vIPI", e.ValorIPI));
        return l;
    }
    // The retained-ST fields receive the same document texts as the ST fields above.
    deTexto(l, "VALOR_ICMS_ST_RETIDO", e.ValorICMSST, "vICMSST");
    deTexto(l, "ALIQUOTA_ICMS_ST_RETIDO", e.AliquotaICMSST, "pICMSST");
    deTexto(l, "ALIQUOTA_RED_ICMS_ST_RETIDO", e.AliquotaICMSReducaoST, "pRedBCST");
    deTexto(l, "BASE_CALCULO_ICMS_ST_RETIDO", e.BaseICMSST, "vBCST");
    l.define(QStringLiteral("FORMATO_ICMS_ST_RETIDO"),
             !e.ValorICMSST.isEmpty() && e.ValorICMSST != QLatin1String("0") ? QVariant(1) : QVariant());
    if (!e.ValorIPI.isEmpty()) {
        const double ipi = numero("vIPI", e.ValorIPI);
        l.define(QStringLiteral("ValorIPI"), ipi);
        // From here the net value includes IPI: 95 with an IPI of 9.50 becomes 104.50. The local
        // variable keeps the value without it, which the default rates used as their base.
        l.define(QStringLiteral("ProdutoValorLiquido"), l.numero(QStringLiteral("ProdutoValorLiquido")) + ipi);
        if (l.numero(QStringLiteral("BaseCalculoPIS")) != 0)
            l.define(QStringLiteral("BaseCalculoPIS"), l.numero(QStringLiteral("BaseCalculoPIS")) + ipi);
    }
    return l;
}

std::vector<pugi::xml_node> MapeamentoDePara::componentesPrestacao(const DocumentoXml& documento) const
{
    std::vector<pugi::xml_node> componentes;
    // An empty list makes mapeiaDocumento produce the single freight line, which is also what a
    // CT-e without components gets.
    if (!motor_.geracao().linhaPorComponenteCTe())
        return componentes;
    for (const pugi::xml_node& n : noEm(documento.inf, "vPrest").children()) {
        const std::string_view nome(n.name());
        // The name is compared without its namespace prefix, so both "Comp" and "cte:Comp" match.
        const size_t doisPontos = nome.rfind(':');
        if ((doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1)) == "Comp")
            componentes.push_back(n);
    }
    return componentes;
}

LinhaMapeada MapeamentoDePara::mapeiaCTe(const DocumentoXml& documento, const PrestacaoCTe& prestacaoLida, int idItem)
{
    EstadoImportacao& e = motor_.estado;
    const bool automatico = e.vImpostoEntradaAutomatico;
    const pugi::xml_node inf = documento.inf;
    // Messages count lines from one, while id_item keeps the zero-based number.
    item_ = QString::number(idItem + 1);
    LinhaMapeada l;
    // 1, 2
    l.define(QStringLiteral("ProdutoDe"), QString());
    l.define(QStringLiteral("id_item"), idItem);
    const QString& descricao = prestacaoLida.descricao;
    l.define(QStringLiteral("ProdutoDescricao"), descricao);
    const double prestacao = numeroDocumento(item_, prestacaoLida.elementoXml, prestacaoLida.valor);
    // Quantity is fixed at 1 in both branches below, so unit price, value and net value are the
    // same amount.
    l.define(QStringLiteral("ProdutoUnitario"), prestacao);
    l.define(QStringLiteral("ProdutoValor"), prestacao);
    l.define(QStringLiteral("ProdutoValorLiquido"), prestacao);
    // 3 the category's parameter for the description
    db::Query p(baseMapeamento());
    // A generation may take the parameter row whether or not its material exists.
    p.sql() << "SELECT P.*, M.ID_CLASSIFICACAO_FISCAL"
            << "  FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE P"
            << (motor_.geracao().parametroCTeExigeMaterial() ? "  JOIN" : "  LEFT JOIN")
            << " KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
            << " WHERE P.SEQUENCIAL_CATEGORIA_ENTRADA = :P_SEQUENCIAL_CATEGORIA AND UPPER(P.MATERIAL_DESCRICAO_DE) = UPPER(:P_MATERIAL)";
    // The parameter is matched on the component's description without regard to case, within the
    // category.
    p.paramByName("P_MATERIAL").setAsString(descricao);
    p.paramByName("P_SEQUENCIAL_CATEGORIA").setAsFloat(categoria());
    p.open();
    const QString cfop = textoEm(inf, "ide/CFOP");
    // Reads the ICMS of the whole document, so with several components each line receives the same
    // ICMS texts. It must run before deParaIcms and the rules, which use the state it fills.
    auto leIcms = [&] {
        const IcmsLido icms = lerICMSCTe(noEm(inf, "imp"));
        e.CstICMS = QString::fromUtf8(icms.situacao);
        e.AliquotaICMS = QString::fromUtf8(icms.AliquotaICMS);
        e.BaseICMS = QString::fromUtf8(icms.BaseICMS);
        e.ValorICMS = QString::fromUtf8(icms.ValorICMS);
        e.AliquotaICMSReducao = QString::fromUtf8(icms.AliquotaICMSReducao);
        e.AliquotaICMSST = QString::fromUtf8(icms.AliquotaICMSST);
        e.BaseICMSST = QString::fromUtf8(icms.BaseICMSST);
        e.ValorICMSST = QString::fromUtf8(icms.ValorICMSST);
        e.AliquotaICMSReducaoST = QString::fromUtf8(icms.AliquotaICMSReducaoST);
        l.define(QStringLiteral("IcmsDe"), semMenosUm(e.CstICMS));
    };
    auto campo = [&](const char* c) { return p.fieldByName(QLatin1String(c)).value(); };
    // A parameter row supplies the material, unit and tax codes for this component, and the line
    // is finished inside this block.
    if (!p.eof()) {
        // 4
        e.IdClassificacaoFiscal = p.fieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).asInteger();
        l.define(QStringLiteral("ProdutoQtde"), 1);
        l.define(QStringLiteral("UnidadeMedida"), campo("UNIDADE_MEDIDA"));
        l.define(QStringLiteral("ProdutoPara"), textoNumero(p.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat()));
        l.define(QStringLiteral("DescricaoProdutoPara"), campo("MATERIAL_DESCRICAO_DE"));
        l.define(QStringLiteral("CfopDe"), cfop);
        const std::optional<QString> cfopPara = deParaCfop(cfop);
        leIcms();
        const std::optional<QString> icmsPara = deParaIcms(e.CstICMS);
        // Kept as a step of its own because its place relative to the rules depends on the
        // generation.
        auto codigosDoParametro = [&] {
            l.define(QStringLiteral("IcmsPara"), campo("CST_ICMS"));
            l.define(QStringLiteral("IpiPara"), campo("CST_IPI"));
            l.define(QStringLiteral("CofinsPara"), campo("CST_PIS_COFINS"));
            l.define(QStringLiteral("AliquotaIPI"), campo("ALIQUOTA_IPI"));
            l.define(QStringLiteral("AliquotaPis"), campo("ALIQUOTA_PIS"));
            l.define(QStringLiteral("AliquotaCofins"), campo("ALIQUOTA_COFINS"));
            l.define(QStringLiteral("AliquotaIcms"), campo("ALIQUOTA_ICMS"));
        };
        const bool ambosModos = motor_.geracao().parametroCTeEmAmbosModos();
        // Runs before the rules on purpose: later assignments win, so a rule that is found
        // replaces these codes and rates, and one that fails in box mode leaves them standing.
        if (ambosModos)
            codigosDoParametro();
        if (automatico) {
            regraIcms(l, false);
            regraIpi(l);
            regraPisCofins(l);
        } else {
            if (!ambosModos)
                codigosDoParametro();
            // The parameter's codes assigned here do not include a CFOP, so it comes from the
            // memory, empty when unmapped.
            l.define(QStringLiteral("CfopPara"), cfopPara.value_or(QString()));
            // A mapped ICMS code overrides the parameter's, while an unmapped one leaves the
            // parameter's in place.
            if (icmsPara)
                l.define(QStringLiteral("IcmsPara"), *icmsPara);
        }
        return l;
    }
    // 5
    l.define(QStringLiteral("ProdutoQtde"), 1);
    // No parameter means no known material, so the classification left by an earlier line is
    // cleared before the rules are searched.
    e.IdClassificacaoFiscal = 0;
    for (const char* c : {"UnidadeMedida", "ProdutoPara", "DescricaoProdutoPara", "AplicacaoDireta"})
        l.define(QLatin1String(c), QVariant());
    l.define(QStringLiteral("CfopDe"), cfop);
    const std::optional<QString> cfopPara = deParaCfop(cfop);
    leIcms();
    const std::optional<QString> icmsPara = deParaIcms(e.CstICMS);
    // Assigned before IpiDe and the look-up, so that both use 053 in this case.
    if (motor_.geracao().ipiDeCTeSemParametro053() && !automatico)
        e.CstIPI = QStringLiteral("053");
    l.define(QStringLiteral("IpiDe"), e.CstIPI);
    const std::optional<QString> ipiPara = deParaIpi(chaveIpiDe(e.CstIPI));
    if (automatico) {
        regraIcms(l, false);
        regraIpi(l);
        regraPisCofins(l);
        // The rule gives the rates; bases and values are not worked out for freight and are
        // written as explicit zeros.
        for (const char* c : {"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"})
            l.define(QLatin1String(c), 0.0);
        e.CstPIS.clear();
    } else {
        l.define(QStringLiteral("CfopPara"), cfopPara.value_or(QString()));
        l.define(QStringLiteral("IcmsPara"), icmsPara.value_or(QString()));
        // Written as the text "0" and not left empty, so that the loop below assigns zeros to the
        // IPI fields instead of skipping them.
        e.AliquotaIPI = e.BaseIPI = e.ValorIPI = QStringLiteral("0");
        e.CstIPI = QStringLiteral("053");
        // Without a mapping the field is left unassigned here, unlike CfopPara and IcmsPara, which
        // receive an empty text.
        if (ipiPara)
            l.define(QStringLiteral("IpiPara"), *ipiPara);
        e.CstCOFINS.clear();
        e.CstPIS.clear();
        l.define(QStringLiteral("CofinsDe"), QString());
        l.define(QStringLiteral("CofinsPara"), QString());
        for (const char* c : {"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis", "BaseCalculoPIS", "ValorPIS"})
            l.define(QLatin1String(c), 0.0);
        // Pairs each field with its working text and the element quoted if it is no number. A CT-e
        // under ICMS45 arrives with "0" texts and gets zeros in its rate, base and value; one
        // under ICMS60 has empty texts, and its ICMS fields stay unassigned.
        const struct {
            const char* campo;
            const QString* texto;
            const char* elementoXml;
        } valores[] = {{"AliquotaIcms", &e.AliquotaICMS, "pICMS"},    {"AliquotaIcmsST", &e.AliquotaICMSST, "pICMSST"},
                       {"AliquotaIPI", &e.AliquotaIPI, "pIPI"},       {"BaseCalculoIcms", &e.BaseICMS, "vBC"},
                       {"BaseCalculoIcmsST", &e.BaseICMSST, "vBCST"}, {"BaseCalculoIPI", &e.BaseIPI, "vBC"},
                       {"ValorIcms", &e.ValorICMS, "vICMS"},          {"ValorIcmsST", &e.ValorICMSST, "vICMSST"},
                       {"ValorIPI", &e.ValorIPI, "vIPI"}};
        for (const auto& v : valores)
            if (!v.texto->isEmpty())
                l.define(QLatin1String(v.campo), numeroDocumento(item_, v.elementoXml, *v.texto));
    }
    // 7
    for (const char* c : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
        l.define(QLatin1String(c), 0.0);
    l.define(QStringLiteral("UnidadeMedida"), QVariant());
    return l;
}

} // namespace kavro::xmlimport
