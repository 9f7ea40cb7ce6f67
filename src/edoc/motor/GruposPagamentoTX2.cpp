/*
 * Builds the payment groups of an NF-e or a coupon from SQL whose column aliases are the TX2 field
 * names. Both entry points read the company and model, look up the technical note dates, settle
 * the intermediary indicator and put all of it in ContextoTX2::valores, under the names the SQL
 * uses as parameters. The payment query is opened once just to test its first code, which may
 * abort, and only then is its text handed over for writing, YA before YB. The indicator has to be
 * settled before that query is opened, because several columns depend on it.
 */
#include "edoc/motor/GruposPagamentoTX2.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/DocumentoTX2.h"
#include "edoc/motor/NotaTecnicaEdoc.h"
#include "edoc/motor/PagamentosTX2.h"
#include "edoc/motor/TipoEmissaoPdv.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

QVariant primeiroValorPagamento(const QString& banco, const QString& sql, const QString& parametro, const QVariant& valor)
{
    db::Query q(banco);
    q.sql() << sql;
    q.paramByName(parametro).setValue(valor);
    q.open();
    // No row and a null column both come out as a null value, so callers cannot tell them apart;
    // those that call toString get an empty text for either.
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// What the payment queries take of a document: its company, model and the note 2020.006 dates.
struct VigenciaPagamento {
    QVariant empresa;
    QString modelo;
    // versao1 decides whether the intermediary rules apply at all; the other three only become 0/1
    // flags in the SQL. versao2023 belongs to note 2023.004, not to 2020.006.
    QDate versao1, versao110, versao120, versao2023;
};

VigenciaPagamento vigenciaPagamento(const QVariant& empresa, const QString& modelo, const QString& ambiente,
                                     const QString& banco = QStringLiteral("Data_Base"))
{
    // Positional: company, model, then the four dates, which start invalid and are filled below. A
    // field added to the struct must keep this order.
    VigenciaPagamento v{empresa, modelo, {}, {}, {}, {}};
    v.versao1 = dataVigenciaNotaTecnicaEmpresa(QStringLiteral("2020.006"), modelo, ambiente, 1.0, empresa, banco);
    v.versao110 = dataVigenciaNotaTecnica(QStringLiteral("2020.006"), modelo, ambiente, 1.10, empresa, banco);
    v.versao120 = dataVigenciaNotaTecnica(QStringLiteral("2020.006"), modelo, ambiente, 1.20, empresa, banco);
    v.versao2023 = dataVigenciaNotaTecnica(QStringLiteral("2023.004"), modelo, ambiente, 1.11, empresa, banco);
    return v;
}

void valoresVigenciaPagamento(ContextoTX2& ctx, const VigenciaPagamento& v, const QDate& hoje)
{
    // The keys must be spelled exactly as the SQL parameters, since binding looks them up by name.
    // The flags are integers because the SQL tests them with "= 1".
    ctx.valores.insert(QStringLiteral("nt2020006_110"), notaTecnicaEmVigor(v.versao110, hoje) ? 1 : 0);
    ctx.valores.insert(QStringLiteral("nt2020006_120"), notaTecnicaEmVigor(v.versao120, hoje) ? 1 : 0);
    ctx.valores.insert(QStringLiteral("nt2023004_111"), notaTecnicaEmVigor(v.versao2023, hoje) ? 1 : 0);
    ctx.valores.insert(QStringLiteral("EMPRESA"), v.empresa);
    ctx.valores.insert(QStringLiteral("MODELO_DOC"), v.modelo);
}

// Removes the indicator line (never the first line) and answers the indicator that stays.
QString indicadorQueFica(QStringList& linhas, bool vigente)
{
    int indice = -1;
    const QString indicador = indicadorIntermediadorTX2(linhas, &indice);
    if (vigente)
        return indicador;
    // Covers both an absent line (-1) and the first line (0), which stays. Either way the answer
    // is "0": before the note's date, "indIntermed_b25c=1" at index 7 is removed and the caller
    // goes on as if there were no intermediary.
    if (indice > 0)
        linhas.removeAt(indice);
    return QStringLiteral("0");
}

// Payment codes 16 to 19 before the note's date: the red line and the silent abort.
bool codigoAntesDaVigencia(const db::Query& q, const QDate& vigencia, const QDate& hoje, const ParametrosPagamentosTX2& p)
{
    // Field 0 must be the payment code, so the payment queries select it first. The row tested is
    // the one the query stands on, the first after open. An invalid date counts as not yet in
    // force.
    if (q.isEmpty() || !codigoPagamentoNotaTecnica2020006(q.field(0).asString()) || notaIntermediadorVigente(vigencia, hoje))
        return false;
    // The log is optional and does not affect the answer; the caller does the aborting.
    if (p.logVermelho)
        p.logVermelho(QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia ")
                      + QDateTime(vigencia, QTime(0, 0)).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" para o ambiente de ")
                      + p.ambiente + QStringLiteral("."), Qt::red);
    return true;
}

// The order's collection kind as the published payment code (cash 01, cheque 02, card 05, bank slip 15).
QString codigoEspecieCobrancaSql(const QString& tipo)
{
    // `tipo` is an SQL expression such as EC.TIPO, placed in the text unquoted, so it must not
    // come from input. A null or unlisted kind gives '99'; the kind 'CT' would too, but NF-e
    // orders of that kind are caught earlier by the card query.
    return QStringLiteral("CASE %1 WHEN 'AV' THEN '01' WHEN 'CH' THEN '02' WHEN 'CA' THEN '05' WHEN 'CO' THEN '15' ELSE '99' END").arg(tipo);
}

// The NF-e's payment (Q_ParteNFe): its own code, else an outbound NF-e's by the collection kind of its
// order; from note 2023.004 a bank slip names the branch collecting the first receivable title.
QString parteNFeSql()
{
    // Assembled once, on the first call, and kept. The fragments nest: the order's kind goes into
    // the payment code, and the code into the bank slip condition and the amount, so a change to
    // one reaches all its uses.
    static const QString sql = [] {
        // MIN keeps the subquery to one value when several outbound notes share the NF-e: kinds
        // giving '01' and '15' yield '01'. Without any order it yields null and the code falls to
        // '99'.
        const QString especie = QStringLiteral(
            "(SELECT MIN(%1) FROM KAVRO_MAT.NOTA_SAIDA S JOIN KAVRO_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
            " JOIN KAVRO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = PD.ID_ESPECIE_COBRANCA WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)")
                                    .arg(codigoEspecieCobrancaSql(QStringLiteral("EC.TIPO")));
        // FINALIDADE 1 or null: the NF-e's own code, else the order's for TIPO_DOCUMENTO 1, else
        // '99'. Other values of FINALIDADE: the own code, else '90'. An outbound NF-e without a
        // code whose order is of kind 'CO' gets '15'; one with TIPO_DOCUMENTO 0 and no code gets
        // '99'.
        const QString tpag = QStringLiteral("CASE WHEN COALESCE(N.FINALIDADE, 1) = 1 THEN COALESCE(N.FORMA_PGTO_SEFAZ, CASE WHEN"
                                            " N.TIPO_DOCUMENTO = 1 THEN %1 END, '99') ELSE COALESCE(N.FORMA_PGTO_SEFAZ, '90') END")
                                 .arg(especie);
        const QString cnpjAgencia = digitosSqlTX2(QStringLiteral("AG.CNPJ"));
        const QString boleto = QStringLiteral(":nt2023004_111 = 1 AND %1 = '15'").arg(tpag);
        // The amount is '0.00' for code '90' or a FINALIDADE other than 1, otherwise the total as
        // text, so both branches share a type. The branch CNPJ needs more than 11 characters,
        // while its UF only needs the CNPJ not to be empty. The titles are grouped to one per NF-e
        // and joined with LEFT JOIN, so neither several titles nor none changes the number of
        // rows. A missing PARAMETROS row counts as layout 4.00; a layout starting with 3 returns
        // no row.
        return QStringLiteral(
                   "SELECT %1 AS \"TPAG_YA02\", CASE WHEN :nt2020006_120 = 1 THEN N.DESC_MEIO_PAGAMENTO_SEFAZ END AS \"XPAG_YA02A\","
                   " CASE WHEN %1 = '90' OR COALESCE(N.FINALIDADE, 1) <> 1 THEN '0.00' ELSE CAST(N.VALOR_TOTAL + 0.0 AS VARCHAR(40)) END"
                   " AS \"VPAG_YA03\",")
                   .arg(tpag)
            + QStringLiteral(" CASE WHEN %1 AND LENGTH(%2) > 11 THEN %3 END AS \"CNPJPag_YA03c\","
                             " CASE WHEN %1 AND COALESCE(%2, '') <> '' THEN AG.UF END AS \"UFPag_YA03d\",")
                  .arg(boleto, cnpjAgencia, zerosSqlTX2(cnpjAgencia, 14))
            + QStringLiteral(
                  " CASE WHEN N.TIPO_DOCUMENTO = 0 THEN NULL WHEN N.FORMA_PGTO_SEFAZ IN ('03', '04') OR :ENVIOU_B25C = '1' THEN '1' END"
                  " AS \"TPINTEGRA_YA04a\","
                  " CASE WHEN :nt2020006_110 = 1 AND N.TIPO_DOCUMENTO = 1 AND :ENVIOU_B25C = '1' THEN CAST(:CNPJ_INTERMED AS VARCHAR(14)) END"
                  " AS \"CNPJ_YA05\", N.ID_NOTA_FISCAL AS \"ID_NOTA_FISCAL\" FROM KAVRO_NFE.NOTA_FISCAL N"
                  " LEFT JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                  " LEFT JOIN (SELECT S.ID_NOTA_FISCAL, MIN(RT.SEQUENCIAL_TITULO_RECEBER) AS TITULO FROM KAVRO_MAT.NOTA_SAIDA S"
                  " JOIN KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
                  " GROUP BY S.ID_NOTA_FISCAL) PT ON PT.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
                  " LEFT JOIN KAVRO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = PT.TITULO"
                  " LEFT JOIN KAVRO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE"
                  " LEFT JOIN KAVRO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"
                  " WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND SUBSTR(COALESCE(P.VERSAO_XML, '4.00'), 1, 1) <> '3'");
    }();
    return sql;
}

// The NF-e's order paid by card (Q_TagsNFePagamentoCartao): its collection kind of type "CT", the
// kind's acquirer and the order's latest card transaction.
QString pagamentoCartaoNFeSql()
{
    static const QString sql = [] {
        // Unlike the general query, a missing code becomes '03' here, whatever FINALIDADE holds.
        const QString tpag = QStringLiteral("COALESCE(N.FORMA_PGTO_SEFAZ, '03')");
        const QString cnpjCredenciadora = digitosSqlTX2(QStringLiteral("CR.CNPJ"));
        const QString cnpjEmpresa = digitosSqlTX2(QStringLiteral("E.CGC"));
        // The inner joins make this query the test for a card order: no order, or a kind other
        // than 'CT', gives no row. Several outbound notes give a row each. CNPJ_YA05 is the
        // acquirer's while nt2020006_110 is 0; once it is 1, the intermediary's with indicator
        // '1', else the acquirer's for TIPO_DOCUMENTO 1 and null for the rest. The card history
        // and acquirer are LEFT JOINs, so an order without them still gets its payment group.
        return QStringLiteral(
                   "SELECT %1 AS \"TPAG_YA02\", CASE WHEN %1 = '99' AND :nt2020006_120 = 1 THEN N.DESC_MEIO_PAGAMENTO_SEFAZ END"
                   " AS \"XPAG_YA02A\", CAST(N.VALOR_TOTAL + 0.0 AS VARCHAR(40)) AS \"VPAG_YA03\",")
                   .arg(tpag)
            + QStringLiteral(" CASE WHEN :nt2023004_111 = 1 AND LENGTH(%1) > 11 THEN %2 END AS \"CNPJPag_YA03c\",")
                  .arg(cnpjCredenciadora, zerosSqlTX2(cnpjCredenciadora, 14))
            + QStringLiteral(" CASE WHEN N.TIPO_DOCUMENTO = 0 THEN NULL ELSE '1' END AS \"TPINTEGRA_YA04A\","
                             " CASE WHEN :nt2020006_110 = 0 THEN %1 WHEN :ENVIOU_B25C = '1' THEN CAST(:CNPJ_INTERMED AS VARCHAR(14))"
                             " WHEN N.TIPO_DOCUMENTO = 1 THEN %1 END AS \"CNPJ_YA05\", %2 AS \"TBAND_YA06\","
                             " H.CODIGO_AUTORIZACAO AS \"CAUT_YA07\",")
                  .arg(cnpjCredenciadora, bandeiraCartaoNFeSql(QStringLiteral("H.BANDEIRA")))
            + QStringLiteral(" CASE WHEN :nt2023004_111 = 1 THEN CASE WHEN CK.CODIGO_PAIS_EMPRESA = 5860 THEN %1"
                             " WHEN COALESCE(E.TIPO_PESSOA, 'J') = 'F' THEN NULL ELSE %2 END END AS \"CNPJReceb_YA07a\",")
                  .arg(cnpjEmpresa, zerosSqlTX2(cnpjEmpresa, 14))
            + QStringLiteral(
                  " '0.00' AS \"VTROCO_YA09\", N.ID_NOTA_FISCAL AS \"ID_NOTA_FISCAL\" FROM KAVRO_NFE.NOTA_FISCAL N"
                  " JOIN KAVRO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
                  " JOIN KAVRO_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
                  " JOIN KAVRO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = PD.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CT'"
                  " LEFT JOIN KAVRO_FIN.CREDENCIADORA_CARTAO CR ON CR.ID_CREDENCIADORA_CARTAO = EC.ID_CREDENCIADORA_CARTAO"
                  " LEFT JOIN KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO H ON H.ID_HISTORICO_TRANSACAO_CARTAO ="
                  " (SELECT MAX(H2.ID_HISTORICO_TRANSACAO_CARTAO) FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO H2"
                  " WHERE H2.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO)"
                  " LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                  " LEFT JOIN KAVRO.CONFIG_KAVRO CK ON CK.ID_CONFIG = 1"
                  " WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY S.SEQUENCIAL_NOTA_SAIDA");
    }();
    return sql;
}

void escreveGruposYA(ContextoTX2& ctx, const QString& sql, const QString& sqlYB, bool yb)
{
    // Every row of the payment query is asked for, against only the first one for YB.
    GrupoTX2 ya = grupoTX2(sql, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRPARTE=YA"), QStringLiteral("SALVARPARTE=YA"));
    // Both spellings are listed because the aliases differ: VPAG_YA03 in the NF-e queries,
    // vPag_YA03 in the coupon's. The card query's change is already the literal '0.00'.
    ya.ajuste.casas = {{QStringLiteral("vPag_YA03"), 2}, {QStringLiteral("VPAG_YA03"), 2}, {QStringLiteral("vTroco_YA09"), 2}};
    escreverGrupoTX2(ctx, ya);
    if (yb)
        escreverGrupoTX2(ctx, grupoTX2(sqlYB, LinhasGrupoTX2::Primeira, QStringLiteral("INCLUIRPARTE=YB"), QStringLiteral("SALVARPARTE=YB")));
}

} // namespace

QString indicadorIntermediadorTX2(const QStringList& linhas, int* indice)
{
    if (indice)
        *indice = -1;
    for (int i = 0; i < linhas.size(); ++i) {
        // The name is what stands before the first "=", compared without trimming. The first line
        // that matches settles the answer and later ones are not looked at.
        if (linhas.at(i).section(QLatin1Char('='), 0, 0).compare(QLatin1String("indIntermed_b25c"), Qt::CaseInsensitive) != 0)
            continue;
        // Set whatever the value, so a line holding 0 can still be removed by indicadorQueFica.
        if (indice)
            *indice = i;
        bool ok = false;
        // " 1 " and "01" both count as 1; an empty or non-numeric value fails the conversion and
        // gives "0".
        const int v = linhas.at(i).section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        return ok && v == 1 ? QStringLiteral("1") : QStringLiteral("0");
    }
    return QStringLiteral("0");
}

bool notaIntermediadorVigente(const QDate& vigencia, const QDate& hoje)
{
    // The first comparison is strict: a date of 01/01/2021 is never in force, however late today
    // is, whereas 02/01/2021 is in force from that same day.
    return vigencia.isValid() && vigencia > QDate(2021, 1, 1) && hoje >= vigencia;
}

QVariant buscarCategoriaCupom(double id_cupom, const QString& banco)
{
    // Null when the coupon does not exist and also when it has no category; incluirPagamentosCupom
    // tests for this before converting to a number.
    return primeiroValorPagamento(banco,
                                  QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_PEDIDO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = :id_cupom"),
                                  QStringLiteral("id_cupom"), id_cupom);
}

QString buscarCnpjIntermediadorCupom(double id_cupom, const QString& banco)
{
    // The inner join returns no row for a coupon without a category, which toString turns into an
    // empty CNPJ.
    return primeiroValorPagamento(banco,
                                  QStringLiteral("SELECT G.CNPJ_INTERMEDIADOR FROM KAVRO_PDV.CUPOM C JOIN KAVRO_PDV.CATEGORIA_PEDIDO G"
                                                 " ON G.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO WHERE C.ID_CUPOM = :id_cupom"),
                                  QStringLiteral("id_cupom"), id_cupom)
        .toString();
}

QString buscarCnpjIntermediadorNFe(int id_nota_fiscal)
{
    // CATEGORIA is kept as text: the category's sequence is compared as a number
    bool numero = false;
    const double categoria =
        primeiroValorPagamento(QStringLiteral("Data_Base"), QStringLiteral("SELECT CATEGORIA FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id_nota"),
                               QStringLiteral("id_nota"), id_nota_fiscal)
            .toString()
            .trimmed()
            .toDouble(&numero);
    // "12 " is read as 12 and looked up; an empty text or "A1" returns an empty CNPJ without a
    // second query.
    if (!numero)
        return {};
    return primeiroValorPagamento(QStringLiteral("Data_Base"),
                                  QStringLiteral("SELECT CNPJ_INTERMEDIADOR FROM KAVRO_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :categoria"),
                                  QStringLiteral("categoria"), categoria)
        .toString();
}

// Has two routes: an order paid by card is written from its own query and returns early, anything
// else goes through the general query. On either route the code check comes before the first group
// is written.
void incluirPagamentosNFe(QStringList& linhas, int id_nota_fiscal, const ParametrosPagamentosTX2& p)
{
    db::Query n;
    n.sql() << QStringLiteral("SELECT N.CODIGO_EMPRESA, COALESCE(M.CODIGO, '55') AS MODELO FROM KAVRO_NFE.NOTA_FISCAL N"
                              " LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
                              " WHERE N.ID_NOTA_FISCAL = :id_nota");
    n.paramByName(QStringLiteral("id_nota")).setValue(id_nota_fiscal);
    n.open();
    // An unknown NF-e leaves the lines as they were.
    if (n.isEmpty())
        return;
    const VigenciaPagamento v = vigenciaPagamento(n.field(0).value(), n.field(1).asString(), p.ambiente);
    const QDate hoje = core::dataServidor().date();
    const bool vigente = notaIntermediadorVigente(v.versao1, hoje);
    ContextoTX2 ctx{linhas, {}};
    valoresVigenciaPagamento(ctx, v, hoje);
    ctx.valores.insert(QStringLiteral("ID_NOTA_FISCAL"), id_nota_fiscal);
    // The indicator as written in the lines, even before the note's date. The card route uses it
    // like this; the other route replaces it below.
    ctx.valores.insert(QStringLiteral("ENVIOU_B25C"), indicadorIntermediadorTX2(linhas));
    ctx.valores.insert(QStringLiteral("CNPJ_INTERMED"), buscarCnpjIntermediadorNFe(id_nota_fiscal));
    ctx.valores.insert(QStringLiteral("ID_PERFIL"), identificacaoPerfilNFe(id_nota_fiscal));
    ctx.valores.insert(QStringLiteral("AMBIENTE"), p.ambiente);
    // The SQL text goes first because the parameters are taken from it. Each is then filled by
    // name, so a new parameter in a query also needs an entry in ctx.valores.
    auto abre = [&ctx](db::Query& q, const QString& sql) {
        q.sql() << sql;
        for (int i = 0; i < q.paramCount(); ++i)
            q.param(i).setValue(ctx.valores.value(q.param(i).name()));
        q.open();
    };
    auto recusaCodigo = [&](const db::Query& q) {
        if (!codigoAntesDaVigencia(q, v.versao1, hoje, p))
            return;
        // The update has to run before Abort is thrown, as nothing after the throw executes.
        db::Query d;
        d.sql() << QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :id_nota");
        d.paramByName(QStringLiteral("id_nota")).setValue(id_nota_fiscal);
        d.execSql();
        throw Abort();
    };
    // TIPO_DOCUMENTO = 1 in the WHERE means an inbound NF-e finds no row here. A blank profile
    // becomes null rather than an empty text.
    const QString parteYB = QStringLiteral(
        "SELECT CASE WHEN :ENVIOU_B25C = '1' THEN CAST(:CNPJ_INTERMED AS VARCHAR(14)) END AS \"CNPJ_YB02\","
        " CASE WHEN :ENVIOU_B25C = '1' THEN NULLIF(CAST(:ID_PERFIL AS VARCHAR(60)), '') END AS \"idCadIntTran_YB03\","
        " N.ID_NOTA_FISCAL AS \"ID_NOTA_FISCAL\" FROM KAVRO_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND N.TIPO_DOCUMENTO = 1");

    // an order paid by card: one YA a row; the indicator line stays, YB from the note's date
    db::Query cartao;
    // Opened to learn whether there is a card order and to check its code. The writing step below
    // receives the SQL text, not this open query.
    abre(cartao, pagamentoCartaoNFeSql());
    if (!cartao.isEmpty()) {
        recusaCodigo(cartao);
        // `vigente` must be tested here because the indicator is still the raw one: with "1" in
        // the lines before the note's date, YA is written and YB is not.
        escreveGruposYA(ctx, pagamentoCartaoNFeSql(), parteYB, ctx.valores.value(QStringLiteral("ENVIOU_B25C")) == QLatin1String("1") && vigente);
        return;
    }

    // Comes before the general query is opened, since :ENVIOU_B25C feeds TPINTEGRA_YA04a and
    // CNPJ_YA05. Before the note's date the value becomes "0", so neither column takes the
    // intermediary into account.
    const QString indicador = indicadorQueFica(linhas, vigente);
    ctx.valores.insert(QStringLiteral("ENVIOU_B25C"), indicador);
    db::Query ya;
    abre(ya, parteNFeSql());
    recusaCodigo(ya);
    // No separate test of the date is needed: indicadorQueFica already answers "0" when the note
    // is not in force.
    escreveGruposYA(ctx, parteNFeSql(), parteYB, indicador == QLatin1String("1"));
}

// Follows the general route of the NF-e, with no separate card query: cash, typed card and TEF
// receipts all come from one SELECT. The queries here and the server date use the connection
// p.banco.
void incluirPagamentosCupom(QStringList& linhas, double id_cupom, const ParametrosPagamentosTX2& p)
{
    db::Query c(p.banco);
    c.sql() << QStringLiteral("SELECT C.CODIGO_EMPRESA, COALESCE(M.CODIGO, '65') AS MODELO, P.VERSAO_XML_NFCE FROM KAVRO_PDV.CUPOM C"
                              " LEFT JOIN KAVRO_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"
                              " LEFT JOIN KAVRO_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA WHERE C.ID_CUPOM = :id_cupom");
    c.paramByName(QStringLiteral("id_cupom")).setAsFloat(id_cupom);
    c.open();
    if (c.isEmpty())
        return;
    const VigenciaPagamento v = vigenciaPagamento(c.field(0).value(), c.field(1).asString(), p.ambiente, p.banco);
    const QDate hoje = ServerDate(db::Database::named(p.banco)).date();
    // Settled before the context is filled, so the lines and :ENVIOU_B25C agree from the start.
    const QString indicador = indicadorQueFica(linhas, notaIntermediadorVigente(v.versao1, hoje));
    const QVariant categoria = buscarCategoriaCupom(id_cupom, p.banco);
    ContextoTX2 ctx{linhas, {}, p.banco};
    valoresVigenciaPagamento(ctx, v, hoje);
    ctx.valores.insert(QStringLiteral("P_ID_CUPOM"), id_cupom);
    ctx.valores.insert(QStringLiteral("PVERSAO_XML"), c.field(2).asString());
    ctx.valores.insert(QStringLiteral("ENVIOU_B25C"), indicador);
    ctx.valores.insert(QStringLiteral("CNPJ_INTERMED"), buscarCnpjIntermediadorCupom(id_cupom, p.banco));
    // Without a category the profile is empty, and the NULLIF in the YB query turns that into
    // null.
    ctx.valores.insert(QStringLiteral("ID_PERFIL"),
                       categoria.isNull() ? QString() : identificacaoPerfilCategoriaPDV(categoria.toDouble(), p.banco));
    ctx.valores.insert(QStringLiteral("AMBIENTE"), p.ambiente);

    // TEF receipts (a sale "CRT" and no cancellation "CNC") and typed ones; a typed receipt carries the
    // card lines only for a card payment form (TIPO_PAGAMENTO 3)
    const QString tef = QStringLiteral(
        "CR.ORIGEM = 'T' AND EXISTS (SELECT 1 FROM KAVRO_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = CR.ID_CUPOM_RECEBIMENTO"
        " AND T.TIPO_OPERACAO = 'CRT') AND NOT EXISTS (SELECT 1 FROM KAVRO_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO ="
        " CR.ID_CUPOM_RECEBIMENTO AND T.TIPO_OPERACAO = 'CNC')");
    const QString cartao = QStringLiteral("(CR.ORIGEM = 'T' OR FP.TIPO_PAGAMENTO = 3)");
    // Change is reported only for code '01' in layouts not starting with 3. With a receipt of 80
    // and change of 20, layout 4.00 writes vPag 100 and vTroco 20; layout 3.10 writes vPag 80 and
    // no vTroco.
    const QString troco = QStringLiteral("SUBSTR(CAST(:PVERSAO_XML AS VARCHAR(5)), 1, 1) <> '3' AND FP.CODIGO_FORMA_PGTO_SEFAZ = '01'");
    // the operator's entity, else the largest entity of its network's operators named after its administrator
    const QString operadora = QStringLiteral(
        "COALESCE(E.CPF_CNPJ, (SELECT E2.CPF_CNPJ FROM KAVRO_VEN.ENTIDADE E2 WHERE E2.ID_ENTIDADE = (SELECT MAX(O3.ID_ENTIDADE)"
        " FROM KAVRO_PDV.CARTAO_OPERADORA O3 WHERE O3.REDE = O.REDE AND UPPER(O3.DESCRICAO) LIKE '%' || UPPER(O.NOME_ADMINISTRADORA) || '%')))");
    // The five fragments go in with a single arg call, which does not search inserted text for
    // more markers; the '%' of the LIKE in `operadora` therefore survives. A null ORIGEM counts as
    // typed ('M'). tpIntegra is '1' for TEF, '2' for typed codes '03' and '04', else null. With
    // nt2020006_110 and indicator '1', CNPJ_YA05 is the intermediary's on every receipt, cash
    // included; otherwise card receipts carry the operator's number without punctuation.
    const QString parteCupom =
        QStringLiteral(
            "SELECT FP.CODIGO_FORMA_PGTO_SEFAZ AS \"tPag_YA02\","
            " CASE WHEN FP.CODIGO_FORMA_PGTO_SEFAZ = '99' AND :nt2020006_120 = 1"
            " THEN COALESCE(C.DESC_MEIO_PAGAMENTO_SEFAZ, FP.DESC_MEIO_PAGAMENTO_SEFAZ) END AS \"xPag_YA02a\","
            " CASE WHEN %1 THEN CR.VALOR + COALESCE(C.VALOR_TROCO, 0) ELSE CR.VALOR + 0.0 END AS \"vPag_YA03\","
            " CASE WHEN CR.ORIGEM = 'T' THEN '1' WHEN FP.CODIGO_FORMA_PGTO_SEFAZ IN ('03', '04') THEN '2' END AS \"tpIntegra_YA04a\","
            " CASE WHEN :nt2020006_110 = 1 AND :ENVIOU_B25C = '1' THEN CAST(:CNPJ_INTERMED AS VARCHAR(14))"
            " WHEN :nt2020006_110 = 1 AND %2 THEN REPLACE(REPLACE(REPLACE(%3, '.', ''), '/', ''), '-', '') END AS \"CNPJ_YA05\","
            " CASE WHEN %2 THEN %4 END AS \"tBand_YA06\","
            " CASE WHEN %2 THEN CR.PROTOCOLO_AUTORIZACAO END AS \"cAut_YA07\","
            " CASE WHEN %1 THEN C.VALOR_TROCO + 0.0 END AS \"vTroco_YA09\", CR.ID_CUPOM AS \"ID_CUPOM\""
            " FROM KAVRO_PDV.CUPOM_RECEBIMENTO CR"
            " JOIN KAVRO_PDV.CUPOM C ON C.ID_CUPOM = CR.ID_CUPOM"
            " JOIN KAVRO_PDV.FORMA_PAGAMENTO FP ON FP.ID_FORMA_PAGAMENTO = CR.ID_FORMA_PAGAMENTO"
            " LEFT JOIN KAVRO_PDV.CARTAO_OPERADORA O ON O.ID_CARTAO_OPERADORA = CR.ID_CARTAO_OPERADORA"
            " LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE"
            " WHERE CR.ID_CUPOM = :P_ID_CUPOM AND ((%5) OR COALESCE(CR.ORIGEM, 'M') = 'M') ORDER BY CR.ID_CUPOM_RECEBIMENTO")
            .arg(troco, cartao, operadora, bandeiraCartaoCupomSql(QStringLiteral("COALESCE(O.DESCRICAO, O.NOME_ADMINISTRADORA)")), tef);
    db::Query ya(p.banco);
    ya.sql() << parteCupom;
    // Same binding by name as in the NF-e: the SQL must already be set, and each parameter needs
    // its entry in ctx.valores.
    for (int i = 0; i < ya.paramCount(); ++i)
        ya.param(i).setValue(ctx.valores.value(ya.param(i).name()));
    ya.open();
    // Checked on the first receipt in ID_CUPOM_RECEBIMENTO order, before a group is written.
    if (codigoAntesDaVigencia(ya, v.versao1, hoje, p))
        throw Abort();
    // Has no filter by document type, unlike the NF-e's, so an existing coupon always gives its
    // row; whether YB is written rests on the indicator passed below.
    const QString parteYB = QStringLiteral(
        "SELECT CASE WHEN :ENVIOU_B25C = '1' THEN CAST(:CNPJ_INTERMED AS VARCHAR(14)) END AS \"CNPJ_YB02\","
        " CASE WHEN :ENVIOU_B25C = '1' THEN NULLIF(CAST(:ID_PERFIL AS VARCHAR(60)), '') END AS \"idCadIntTran_YB03\","
        " C.ID_CUPOM AS \"ID_CUPOM\" FROM KAVRO_PDV.CUPOM C WHERE C.ID_CUPOM = :P_ID_CUPOM");
    escreveGruposYA(ctx, parteCupom, parteYB, indicador == QLatin1String("1"));
}

} // namespace kavro::edoc
