/*
 * Assembles the text of an NF-e from a set of SQL definitions and holds the checks and parameter
 * lookups around it. gerarTX2NFe is the centre: it fills a context with the values the queries
 * bind by name, opens the header to obtain the access key, and then writes header, groups, items,
 * payments and e-mail lines in that order. The context is the shared state, so a value must be
 * inserted before the query or hook that reads it. A second shared state is the session list under
 * key 33, which is filled while referenced documents are written and cleared afterwards. The text
 * is stored last.
 */
#include "edoc/motor/DocumentoNFe.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/GruposPagamentoTX2.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/motor/NotaTecnicaEdoc.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "platform/core/Settings.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <stdexcept>

namespace kavro::edoc {
namespace {

// Referenced keys already written into the NF-e.
constexpr int kChaveReferenciadasNFe = 33;

// A column the query does not have gives an invalid QVariant instead of an error, and its toInt is
// 0. A replaced query set may therefore omit columns, but the checks that read them then work with
// 0.
QVariant valorColunaNFe(const db::Query& q, const QString& coluna)
{
    const db::Field* f = q.findField(coluna);
    return f ? f->value() : QVariant();
}

// Returns a flag, 1 or 0, not the number of items. The list is pasted into the SQL text and cannot
// be bound, so it must be quoted literals written in code, as the callers pass.
int contaItensCstNFe(int id_nota, const QString& lista)
{
    db::Query q;
    q.sql() << QStringLiteral("SELECT COUNT(*) AS QTD FROM KAVRO_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :id_nota AND CST_ICMS IN (%1)").arg(lista);
    q.paramByName(QStringLiteral("id_nota")).setValue(id_nota);
    q.open();
    return q.field(0).asInteger() > 0 ? 1 : 0;
}

// What the header and item queries take of the NF-e: the destination rules, the layout half, the
// technical notes in force for its company, model and environment.
void valoresDestinoNFe(ContextoTX2& ctx, int id_nota, const QString& ambiente, bool enviaHash)
{
    db::Query q;
    q.sql() << QStringLiteral(
        "SELECT N.UF_EMIT, N.UF_DEST, N.INSCRICAO_ESTADUAL_DEST, N.IDENTIFICACAO_IE_DESTINATARIO, N.VALOR_ICMS_INTER_UF_DESTINO,"
        " C.CONSUMIDOR_FINAL, P.VERSAO_XML, N.CODIGO_EMPRESA, N.MODELO_DOCUMENTO, P.ENVIA_HASH_RESP_TECNICO"
        " FROM KAVRO_NFE.VW_NFE2 N LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE_DEST"
        " LEFT JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA WHERE N.ID_NOTA = :id_nota");
    q.paramByName(QStringLiteral("id_nota")).setValue(id_nota);
    q.open();
    // Fields are read by position, so the order of the SELECT list must not change. A NULL
    // indicator becomes -1, which matches neither 9 nor 2 in destinoNFe.
    const DestinoNFe d = destinoNFe(q.field(5).asInteger() == 1, q.field(4).asFloat(), q.field(2).asString(),
                                    q.field(3).isNull() ? -1 : q.field(3).asInteger(), q.field(1).asString(), q.field(0).asString());
    ctx.valores.insert(QStringLiteral("indFinal"), d.consumidorFinal);
    ctx.valores.insert(QStringLiteral("idDest"), d.idDest);
    ctx.valores.insert(QStringLiteral("consumidorInterestadual"), d.consumidorInterestadual ? 1 : 0);
    // A version such as "3.10" gives 1; "4.00" or no parameter row gives 0.
    ctx.valores.insert(QStringLiteral("layout3"), q.field(6).asString().startsWith(QLatin1Char('3')) ? 1 : 0);
    // Either the caller or the company's own parameter is enough to switch the hash on.
    ctx.valores.insert(QStringLiteral("envia_hash_resp_tecnico"), enviaHash || q.field(9).asInteger() == 1 ? 1 : 0);
    const QVariant empresa = q.field(7).value();
    const QString modelo = q.field(8).isNull() ? QStringLiteral("55") : q.field(8).asString();
    ctx.valores.insert(QStringLiteral("EMPRESA"), empresa);
    ctx.valores.insert(QStringLiteral("MODELO_DOC"), modelo);
    // Read once, so all the notes are compared with the same day.
    const QDate hoje = core::dataServidor().date();
    // Each entry gives the context name, the note and its version. The context names are the
    // contract with the SQL texts, and two versions of one note have separate flags.
    const std::pair<const char*, std::pair<const char*, double>> notas[] = {
        {"nt2020006_110", {"2020.006", 1.10}}, {"nt2020006_100", {"2020.006", 1.00}}, {"nt2020005_120", {"2020.005", 1.20}},
        {"nt2020005_100", {"2020.005", 1.00}}, {"nt2023004_111", {"2023.004", 1.11}}, {"nt2019001_162", {"2019.001", 1.62}}};
    for (const auto& [nome, nota] : notas)
        ctx.valores.insert(QLatin1String(nome),
                           notaTecnicaEmVigor(dataVigenciaNotaTecnica(QLatin1String(nota.first), modelo, ambiente, nota.second, empresa), hoje)
                               ? 1
                               : 0);
}

// What the export groups take of the NF-e's order category (its CATEGORIA, kept as text): the
// sub-operation "EXP" and, with it, the indirect-export and batch-export sales.
void valoresCategoriaNFe(ContextoTX2& ctx, int id_nota)
{
    db::Query n;
    n.sql() << QStringLiteral("SELECT CATEGORIA FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota");
    n.paramByName(QStringLiteral("id_nota")).setValue(id_nota);
    n.open();
    bool numero = false;
    // The category is free text: if it is empty or not a number, numero stays false, the lookup is
    // skipped and the three flags are 0.
    const double categoria = n.isEmpty() ? 0 : n.field(0).asString().trimmed().toDouble(&numero);
    bool exp = false, indireta = false, lote = false;
    if (numero) {
        db::Query q;
        q.sql() << QStringLiteral("SELECT SUB_OPERACAO, VENDA_EXPORTACAO_INDIRETA, VENDA_EXPORTACAO_LOTE FROM KAVRO_VEN.CATEGORIA_PEDIDO"
                                  " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :categoria");
        q.paramByName(QStringLiteral("categoria")).setAsFloat(categoria);
        q.open();
        // The other two flags count only together with "EXP"; a category with
        // VENDA_EXPORTACAO_INDIRETA = 1 but another sub-operation gives 0 for all three.
        exp = !q.isEmpty() && q.field(0).asString().trimmed() == QLatin1String("EXP");
        indireta = exp && q.field(1).asInteger() == 1;
        lote = exp && q.field(2).asInteger() == 1;
    }
    ctx.valores.insert(QStringLiteral("categoriaEXP"), exp ? 1 : 0);
    ctx.valores.insert(QStringLiteral("exportacaoIndiretaEXP"), indireta ? 1 : 0);
    ctx.valores.insert(QStringLiteral("exportacaoLoteEXP"), lote ? 1 : 0);
}

// What the document takes of the company's sales parameters: the switch that keeps the vehicle off
// another town's NF-e, and a natural-person emitter (its series range).
struct ParametrosVendasNFe {
    int naoEnviaTransp = 0;
    bool emitentePessoaFisica = false;
};
// A company without a row keeps the defaults of the struct: the vehicle is not held back and the
// emitter is not a natural person.
ParametrosVendasNFe parametrosVendasNFe(const QVariant& empresa)
{
    db::Query q;
    q.sql() << sqlGerenciadorParametrosVendas();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
    q.open();
    ParametrosVendasNFe p;
    if (!q.isEmpty()) {
        p.naoEnviaTransp = q.fieldByName(QStringLiteral("NAO_ENVIAR_TRANSP_OP_INTERMUN")).asInteger();
        p.emitentePessoaFisica = q.fieldByName(QStringLiteral("TIPO_PESSOA")).asString() == QLatin1String("F");
    }
    return p;
}

// Every group of the document writes its numbers with the NF-e's decimals.
void casasDosGruposNFe(std::vector<GrupoTX2>& grupos)
{
    // Descends into both kinds of nested group. It must run after the tree is complete, because a
    // group added later would keep its own settings.
    for (GrupoTX2& g : grupos) {
        g.ajuste.casas = casasTX2NFe();
        g.ajuste.formatoData = QStringLiteral("yyyy-MM-dd");
        casasDosGruposNFe(g.filhos);
        casasDosGruposNFe(g.seguintes);
    }
}

// Clears key 33 on every way out.
struct ChaveReferenciadasNFe {
    // Clearing on entry as well keeps keys left in the session by earlier work out of this
    // document.
    ChaveReferenciadasNFe() { core::limpaClausulaIn(kChaveReferenciadasNFe); }
    ~ChaveReferenciadasNFe()
    {
        // A destructor that lets an exception out ends the program, so a failure to clear is
        // swallowed here.
        try {
            core::limpaClausulaIn(kChaveReferenciadasNFe);
        } catch (...) {
        }
    }
};

std::vector<GrupoTX2> gruposReferenciadasNFe(const ConsultasTX2NFe& c)
{
    std::vector<GrupoTX2> grupos;
    for (int i = 0; i < c.referenciadas.size(); ++i) {
        // Blank queries are skipped without renumbering: i stays the position in c.referenciadas,
        // which the comparison with indiceReferenciadaECF depends on.
        if (c.referenciadas.at(i).trimmed().isEmpty())
            continue;
        GrupoTX2 g;
        g.sql = c.referenciadas.at(i);
        g.abertura = {QStringLiteral("INCLUIRPARTE=Nref")};
        g.fechamento = {QStringLiteral("SALVARPARTE=Nref")};
        if (i != c.indiceReferenciadaECF)
            g.antesDosCampos = [](const db::Query& q, ContextoTX2&) {
                // Runs for each row before its fields are written and records the key in list 33;
                // a row without a key adds nothing. The order of the queries is thus the order in
                // which the list grows.
                const QVariant chave = valorColunaNFe(q, QStringLiteral("refNFe_BA02"));
                if (!chave.isNull())
                    core::insereClausulaIn(kChaveReferenciadasNFe, chave.toString());
            };
        grupos.push_back(std::move(g));
    }
    return grupos;
}

// A blank query in the set removes its group, together with anything nested in it.
void adicionaSeTemSqlNFe(std::vector<GrupoTX2>& grupos, GrupoTX2 g)
{
    if (!g.sql.trimmed().isEmpty())
        grupos.push_back(std::move(g));
}

// The item groups: DI with its additions, presumed credit, export lines, indirect export with the
// drawback line, fuel origin.
std::vector<GrupoTX2> gruposItemNFe(const ConsultasTX2NFe& c, bool creditoPresumido)
{
    // Ties the parameter id_item_nota of a child query to the column ID_ITEM_NOTA of the row above
    // it. The additions hang below the DI, so the DI query has to return that column too.
    const std::vector<std::pair<QString, QString>> porItem = {{QStringLiteral("id_item_nota"), QStringLiteral("ID_ITEM_NOTA")}};
    std::vector<GrupoTX2> filhos;

    GrupoTX2 di = grupoTX2(c.declaracaoImportacao, LinhasGrupoTX2::Primeira, QStringLiteral("INCLUIRPARTE=DI"),
                                  QStringLiteral("SALVARPARTE=DI"));
    di.vinculos = porItem;
    GrupoTX2 adi = grupoTX2(c.adicoesDI, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=ADI"), QStringLiteral("SALVARPARTE=ADI"));
    adi.vinculos = {{QStringLiteral("id_item_nota"), QStringLiteral("ID_ITEM_NOTA")}};
    // The additions must be attached before the DI is added, because the call takes a copy and
    // later changes to di would be lost.
    adicionaSeTemSqlNFe(di.filhos, adi);
    adicionaSeTemSqlNFe(filhos, di);

    if (creditoPresumido) {
        GrupoTX2 cp = grupoTX2(c.creditoPresumido, LinhasGrupoTX2::Primeira, QStringLiteral("INCLUIRPARTE=I05G"),
                                      QStringLiteral("SALVARPARTE=I05G"));
        cp.vinculos = porItem;
        adicionaSeTemSqlNFe(filhos, cp);
    }
    GrupoTX2 exp = grupoTX2(c.exportacaoItem, LinhasGrupoTX2::Primeira);
    exp.vinculos = porItem;
    adicionaSeTemSqlNFe(filhos, exp);

    if (!c.exportacaoIndireta.trimmed().isEmpty()) {
        // the drawback number of the item, read once per item by the hooks
        auto drawback = [sql = c.drawback](const QVariant& idItem) -> QVariant {
            if (sql.trimmed().isEmpty())
                return {};
            db::Query q;
            q.sql() << sql;
            // The parameter is optional in the drawback query; when it is absent the query runs as
            // it stands.
            if (db::Param* p = q.findParam(QStringLiteral("id_item_nota")))
                p->setValue(idItem);
            q.open();
            return q.isEmpty() ? QVariant() : q.field(0).value();
        };
        GrupoTX2 ind = grupoTX2(c.exportacaoIndireta, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=detExport"),
                                       QStringLiteral("SALVARPARTE=detExport"));
        ind.vinculos = porItem;
        ind.parteDosCampos = QStringLiteral("ExportInd");
        // The hooks run after this function has returned, so they hold the drawback lambda, and
        // with it the SQL text, by value. The item id comes from the context, where the item group
        // of gerarTX2NFe puts it before its children are written.
        ind.antesDosCampos = [drawback](const db::Query&, ContextoTX2& ctx) {
            const QVariant n = drawback(ctx.valores.value(QStringLiteral("id_item_nota")));
            if (!n.isNull())
                ctx.linhas << QStringLiteral("nDraw_I51=") + n.toString();
        };
        // An item with a drawback number but no indirect-export row still gets a detExport part,
        // holding only the nDraw_I51 line. With neither, nothing is written.
        ind.semLinhas = [drawback](ContextoTX2& ctx) {
            const QVariant n = drawback(ctx.valores.value(QStringLiteral("id_item_nota")));
            if (!n.isNull())
                ctx.linhas << QStringLiteral("INCLUIRPARTE=detExport") << QStringLiteral("nDraw_I51=") + n.toString()
                           << QStringLiteral("SALVARPARTE=detExport");
        };
        filhos.push_back(std::move(ind));
    }
    GrupoTX2 comb = grupoTX2(c.origemCombustivel, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=LA18"),
                                    QStringLiteral("SALVARPARTE=LA18"));
    comb.vinculos = porItem;
    adicionaSeTemSqlNFe(filhos, comb);
    return filhos;
}

} // namespace

// Derives the destination flags from plain values, without a query. Example: indicator 9,
// destination SP, emitter PR gives consumidorFinal 1, idDest 2 and consumidorInterestadual true.
DestinoNFe destinoNFe(bool clienteConsumidorFinal, double icmsInterUfDestino, const QString& inscricaoDestinatario,
                      int indicadorIE, const QString& ufDestinatario, const QString& ufEmitente)
{
    DestinoNFe d;
    // An indicator of 9 or 2 counts as having no registration even when a number is filled in.
    const bool semInscricao = inscricaoDestinatario.trimmed().isEmpty() || indicadorIE == 9 || indicadorIE == 2;
    d.consumidorFinal = clienteConsumidorFinal || icmsInterUfDestino > 0 || semInscricao ? 1 : 0;
    // "EX" is tested first, so a foreign destination gives 3 before the states are compared.
    d.idDest = ufDestinatario == QLatin1String("EX") ? 3 : (ufDestinatario == ufEmitente ? 1 : 2);
    // Stricter than consumidorFinal: a blank registration with indicator 1 makes a final consumer,
    // but only indicator 9 makes an interstate one.
    d.consumidorInterestadual = d.consumidorFinal == 1 && indicadorIE == 9 && d.idDest == 2;
    return d;
}

// Refuses an entry note (tpNF 0) of origin 'ES' whose category does not update stock and has no
// movement type for cancellation. Any other tpNF returns at once, without a query or a log line.
// gerarTX2NFe calls it for each header row before that row's tags are written.
void validarCategoriaEntrada(int tpNF, int id_nota, const ui::Progress& log)
{
    if (tpNF != 0)
        return;
    if (log)
        log(QStringLiteral("Validando Categoria da Nota de Entrada"));
    db::Query q;
    q.sql() << QStringLiteral(
        "SELECT C.SEQUENCIAL_CATEGORIA_ENTRADA, C.DESCRICAO FROM KAVRO_NFE.NOTA_FISCAL N"
        " JOIN KAVRO_MAT.NOTA_ENTRADA E ON E.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
        " JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = E.SEQUENCIAL_CATEGORIA_ENTRADA"
        " WHERE N.ID_NOTA_FISCAL = :id_nota AND N.ORIGEM = 'ES' AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N'"
        " AND C.TIPO_MOVIMENTACAO_CANCELAMENTO IS NULL");
    q.paramByName(QStringLiteral("id_nota")).setValue(id_nota);
    q.open();
    if (!q.isEmpty())
        throw std::runtime_error(QStringLiteral("Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                                                "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: %1-%2")
                                     .arg(q.field(0).asString(), q.field(1).asString())
                                     .toStdString());
    if (log)
        log(QStringLiteral("Categoria da Nota de Entrada Validada!!"));
}

// The rule itself lives in the database procedure, which reports a refusal by raising. The error
// is thrown again as a runtime_error with a heading before the database's message.
void validarRegraTransportadora(int id_nota)
{
    try {
        db::Query q;
        q.sql() << QStringLiteral("BEGIN kavro_nfe.pkg_nota_fiscal.validaregratransportadora(:id_nota); END;");
        q.paramByName(QStringLiteral("id_nota")).setValue(id_nota);
        q.execSql();
    } catch (const std::exception& e) {
        throw std::runtime_error((QStringLiteral("Problemas na Validação\r") + QString::fromUtf8(e.what())).toStdString());
    }
}

// Having no matching row is not an error, so the call can be repeated; a NULL sequence matches
// nothing and deletes nothing.
void excluirControleICMSSTRetido(const QVariant& sequencial_nota_saida)
{
    db::Query q;
    q.sql() << QStringLiteral("BEGIN DELETE FROM KAVRO_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA; END;");
    q.paramByName(QStringLiteral("P_NOTA_SAIDA")).setValue(sequencial_nota_saida);
    q.execSql();
}

// "homologação" gives "H"; an empty caption gives "P".
QString letraAmbienteEdoc(const QString& legenda)
{
    return legenda.isEmpty() ? QStringLiteral("P") : legenda.left(1).toUpper();
}

// The CSRT comes first and the key second, and the Base64 is taken of the 20 raw digest bytes, not
// of their hexadecimal text, which gives 28 characters.
QString hashCSRTNFe(const QString& csrt, const QString& chave)
{
    return QString::fromLatin1(QCryptographicHash::hash((csrt + chave).toUtf8(), QCryptographicHash::Sha1).toBase64());
}

bool instalacaoFaturaCaixasNFe()
{
    const QString instalacao = setting(QStringLiteral("edoc/instalacao_faturamento_caixas")).toString().trimmed();
    // An unset installation name answers false without touching the database; otherwise it would
    // equal a blank NAME.
    if (instalacao.isEmpty())
        return false;
    db::Query q;
    q.sql() << "SELECT NAME FROM KAVRO.PARAMETERS";
    q.open();
    return !q.isEmpty() && q.field(0).asString().trimmed().compare(instalacao, Qt::CaseInsensitive) == 0;
}

// A missing row and a NULL both give 0; gerarTX2NFe treats only the value 1 as on.
int enviaGrupoCreditoPresumido(double codigo_empresa)
{
    db::Query q;
    q.sql() << QStringLiteral("SELECT COALESCE(ENVIA_GRUPO_CRED_PRESUMIDO_XML, 0) FROM KAVRO_FIS.PARAMETRO_LIVROS WHERE CODIGO_EMPRESA = :empresa");
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

// Company 7 reads the setting edoc/csrt_7. An empty CSRT is not refused later: gerarTX2NFe hashes
// "1" in its place.
QString csrtEmpresa(int codigo_empresa)
{
    return setting(QStringLiteral("edoc/csrt_%1").arg(codigo_empresa)).toString();
}

// Both limits are allowed: 920 and 969 pass, 919 and 970 are refused. Other emitters may use any
// series as far as this check goes.
void verificaSerieEmitentePessoaFisica(int serie, bool emitentePessoaFisica)
{
    if (emitentePessoaFisica && (serie < 920 || serie > 969))
        throw std::runtime_error(QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. Para este tipo de "
                                                "emitente utilize série entre 920 e 969")
                                     .arg(serie)
                                     .toStdString());
}

// Joins the lines with CR LF and replaces the stored text. Since every exception is swallowed, a
// caller cannot tell whether the write succeeded.
void gravarTX2NFe(int id_nota, const QStringList& tx2)
{
    try {
        db::Query q;
        q.sql() << QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = :tx2 WHERE ID_NOTA_FISCAL = :id_nota");
        q.paramByName(QStringLiteral("tx2")).setAsString(tx2.join(QStringLiteral("\r\n")));
        q.paramByName(QStringLiteral("id_nota")).setValue(id_nota);
        q.execSql();
    } catch (...) {
        // the stored copy is for reference only
    }
}

// The caller's value wins, then the status callback, then "P"; the callback is not invoked when
// the caller gave a value.
QString ambienteNFe(const ParametrosTX2NFe& p)
{
    QString ambiente = p.ambiente.trimmed();
    if (ambiente.isEmpty() && p.statusNFe)
        ambiente = lerStatusNFeParametros(p.statusNFe()).Ambiente;
    return ambiente.isEmpty() ? QStringLiteral("P") : ambiente.left(1).toUpper();
}

// Replaces the list and the key of nfe. When a query or check throws, nfe may be left with part of
// the lines, and the stored text is not touched because storing is the last step.
void gerarTX2NFe(TNFe& nfe, const ParametrosTX2NFe& parametros)
{
    ParametrosTX2NFe p = parametros;
    p.ambiente = ambienteNFe(parametros);
    const ConsultasTX2NFe& c = p.consultas ? *p.consultas : consultasTX2NFe();
    nfe.NFe = QStringList{QStringLiteral("INCLUIR")};
    // Cleared first, so that a failure cannot leave the key of an earlier run behind.
    nfe.chave_acesso.clear();
    ContextoTX2 ctx{nfe.NFe, {}};
    // The queries use either name for the same id, so both are supplied.
    ctx.valores.insert(QStringLiteral("id_nota"), nfe.id_nota);
    ctx.valores.insert(QStringLiteral("id_nota_fiscal"), nfe.id_nota);
    ctx.valores.insert(QStringLiteral("existeCST900"), contaItensCstNFe(nfe.id_nota, QStringLiteral("'900'")));
    ctx.valores.insert(QStringLiteral("existeCST51"), contaItensCstNFe(nfe.id_nota, QStringLiteral("'051', '151', '251'")));
    ctx.valores.insert(QStringLiteral("existeCSTMonofasica"), contaItensCstNFe(nfe.id_nota, QStringLiteral("'002', '015', '053'")));
    ctx.valores.insert(QStringLiteral("impressora_edoc"), p.impressoraEdoc);
    ctx.valores.insert(QStringLiteral("AMBIENTE"), p.ambiente);
    ctx.valores.insert(QStringLiteral("ambiente_fatura"), p.ambienteFatura);
    // The header is opened once before the hash can exist, and its parameter needs a value by
    // then.
    ctx.valores.insert(QStringLiteral("hashCSRT"), QString());
    valoresDestinoNFe(ctx, nfe.id_nota, p.ambiente, p.enviaHashRespTecnico);
    valoresCategoriaNFe(ctx, nfe.id_nota);
    // what the caller leaves unset comes from the NF-e's company
    const QVariant empresa = ctx.valores.value(QStringLiteral("EMPRESA"));
    // These tests ask whether the caller set a value, not what it is: an explicit 0 or false is
    // kept and is not replaced by the company's parameter.
    if (!p.naoEnviaTransp || !p.emitentePessoaFisica) {
        const ParametrosVendasNFe vendas = parametrosVendasNFe(empresa);
        if (!p.naoEnviaTransp)
            p.naoEnviaTransp = vendas.naoEnviaTransp;
        if (!p.emitentePessoaFisica)
            p.emitentePessoaFisica = vendas.emitentePessoaFisica;
    }
    if (!p.enviaGrupoCredPresumido)
        p.enviaGrupoCredPresumido = enviaGrupoCreditoPresumido(empresa.toDouble()) == 1;
    ctx.valores.insert(QStringLiteral("NAO_ENVIA_TRANSP"), *p.naoEnviaTransp);
    ctx.valores.insert(QStringLiteral("faturaCaixas"), instalacaoFaturaCaixasNFe() ? 1 : 0);
    const bool enviaHash = ctx.valores.value(QStringLiteral("envia_hash_resp_tecnico")).toInt() == 1;
    AjusteTagsTX2 casas;
    casas.casas = casasTX2NFe();
    casas.formatoData = QStringLiteral("yyyy-MM-dd");

    // the header: its key first, then the hash of this key
    db::Query cab;
    cab.sql() << c.tags;
    abrirCabecalhoTX2(cab, ctx);
    // ID_A03 carries a three-character prefix before the 44 digits of the key, as in "NFe35...",
    // and mid(3, 44) removes it.
    nfe.chave_acesso = valorColunaNFe(cab, QStringLiteral("ID_A03")).toString().mid(3, 44);
    if (nfe.chave_acesso.trimmed().isEmpty())
        throw std::runtime_error("Atenção! A Chave de acesso não foi gerada corretamente!");
    if (enviaHash) {
        ctx.valores.insert(QStringLiteral("hashCSRT"), hashCSRTNFe(p.csrt.isEmpty() ? QStringLiteral("1") : p.csrt, nfe.chave_acesso));
        // The hash depends on the key that the first opening delivered, so the header is opened
        // again for its row to carry the hash.
        abrirCabecalhoTX2(cab, ctx);
    }

    std::vector<GrupoTX2> grupos = gruposReferenciadasNFe(c);
    if (!c.fatura.trimmed().isEmpty()) {
        // the instalments follow the invoice's closing line; without an invoice neither is written
        GrupoTX2 fatura = grupoTX2(c.fatura, LinhasGrupoTX2::Primeira, QStringLiteral("INCLUIRCOBRANCA"),
                                          QStringLiteral("SALVARCOBRANCA"));
        adicionaSeTemSqlNFe(fatura.seguintes, grupoTX2(c.duplicatas, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRCOBRANCA"),
                                                              QStringLiteral("SALVARCOBRANCA")));
        grupos.push_back(std::move(fatura));
    }
    adicionaSeTemSqlNFe(grupos, grupoTX2(c.exportacao, LinhasGrupoTX2::Primeira));
    adicionaSeTemSqlNFe(grupos, grupoTX2(c.observacaoContribuinte, LinhasGrupoTX2::Primeira));
    adicionaSeTemSqlNFe(grupos, grupoTX2(c.autorizadosXml, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=AUTXML"),
                                                QStringLiteral("SALVARPARTE=AUTXML")));

    // Must follow the last push_back, so that every header group, the instalments included, gets
    // the same number and date format.
    casasDosGruposNFe(grupos);
    {
        // Lives only for this block: list 33 is empty again before the items are read, also when
        // an exception leaves the loop.
        ChaveReferenciadasNFe chave33;
        try {
            for (cab.first(); !cab.eof(); cab.next()) {
                // Both checks come before the tags, so a refused note gets no header lines.
                validarCategoriaEntrada(valorColunaNFe(cab, QStringLiteral("tpNF_B11")).toInt(), nfe.id_nota, p.log);
                verificaSerieEmitentePessoaFisica(valorColunaNFe(cab, QStringLiteral("serie_B07")).toInt(), *p.emitentePessoaFisica);
                adicionarTagsTX2(nfe.NFe, cab, casas);
                escreverGruposTX2(ctx, grupos);
            }
        } catch (...) {
            cab.close();
            throw;
        }
        cab.close();
    }

    GrupoTX2 itens = grupoTX2(c.itens, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRITEM"), QStringLiteral("SALVARITEM"));
    itens.filhos = gruposItemNFe(c, *p.enviaGrupoCredPresumido);
    // Publishes the id of the current item before its fields and children are written; the
    // drawback hooks read it from the context.
    itens.antesDosCampos = [](const db::Query& q, ContextoTX2& ctx) {
        ctx.valores.insert(QStringLiteral("id_item_nota"), valorColunaNFe(q, QStringLiteral("ID_ITEM_NOTA")));
    };
    itens.ajuste = casas;
    // itens is not in a vector itself, so it takes its format directly and only its children go
    // through the recursive function.
    casasDosGruposNFe(itens.filhos);
    escreverGrupoTX2(ctx, itens);
    // A caller's payment function replaces the standard groups entirely; it does not add to them.
    if (p.pagamentos)
        p.pagamentos(nfe);
    else
        incluirPagamentosNFe(nfe.NFe, nfe.id_nota, ParametrosPagamentosTX2{p.ambiente, QStringLiteral("Data_Base"), p.logVermelho});
    if (p.email)
        p.email(nfe);
    // Closes the document, so whatever belongs to the NF-e has to be appended above.
    nfe.NFe << QStringLiteral("SALVAR");
    gravarTX2NFe(nfe.id_nota, nfe.NFe);
}

} // namespace kavro::edoc
