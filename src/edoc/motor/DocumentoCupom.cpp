/*
 * Turns one coupon into TX2 lines. A first query reads its layouts, model and printer settings,
 * which become named values of a context that the group queries draw their parameters from. The
 * order in which lines reach registro.NFCe is the order of the document: "INCLUIR", header,
 * totals, items, payments, printer, e-mail, "SALVAR", then the extra group of layout 3.10. The
 * context must be filled before the first group is written.
 */
#include "edoc/motor/DocumentoCupom.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/DocumentoTX2.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/motor/NotaTecnicaEdoc.h"
#include "edoc/motor/GruposPagamentoTX2.h"
#include "edoc/motor/PagamentosTX2.h"
#include "edoc/motor/TipoEmissaoPdv.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

// When the coupon is not found, the texts stay empty, empresa stays a null variant and emissao an
// invalid date.
struct DadosCupomTX2 {
    QString versaoNFe, versaoNFCe, email, impressora, formaImpressao, chave, uf, modelo, tipoNota;
    QVariant empresa;
    QDateTime emissao;
};

DadosCupomTX2 dadosCupomTX2(const QString& banco, double id_cupom)
{
    db::Query q(banco);
    // The LEFT JOINs keep the coupon's row when its company, model, parameters or till record is
    // missing; only the columns of that table come back null.
    q.sql() << QStringLiteral(
        "SELECT P.VERSAO_XML, P.VERSAO_XML_NFCE, C.EMAIL, PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO, C.CHAVE_ACESSO,"
        " E.UF, M.CODIGO, C.TIPO_NOTA, C.CODIGO_EMPRESA, C.DATA_EMISSAO"
        "  FROM KAVRO_PDV.CUPOM C"
        "  LEFT JOIN KAVRO_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
        "  LEFT JOIN KAVRO_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"
        "  LEFT JOIN KAVRO_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
        "  LEFT JOIN KAVRO_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV"
        " WHERE C.ID_CUPOM = :id_cupom");
    q.paramByName(QStringLiteral("id_cupom")).setAsFloat(id_cupom);
    q.open();
    DadosCupomTX2 d;
    if (q.isEmpty())
        return d;
    // The positions follow the select list, so a column inserted there shifts the ones after it.
    // The versions are trimmed because they are later compared whole with "3.10" and "4.00".
    d.versaoNFe = q.field(0).asString().trimmed();
    d.versaoNFCe = q.field(1).asString().trimmed();
    d.email = q.field(2).asString();
    d.impressora = q.field(3).asString();
    d.formaImpressao = q.field(4).asString();
    d.chave = q.field(5).asString();
    d.uf = q.field(6).asString();
    d.modelo = q.field(7).asString();
    d.tipoNota = q.field(8).asString();
    d.empresa = q.field(9).value();
    d.emissao = q.field(10).asDateTime();
    return d;
}

// The code and name of the nature of operation whose items have the largest total.
QString naturezaOperacaoCupom(const QString& banco, double id_cupom)
{
    db::Query q(banco);
    // On equal totals the lower code wins through the second sort key, so the result does not vary
    // between runs.
    q.sql() << QStringLiteral(
        "SELECT I.CODIGO_NATUREZA_OPERACAO, MAX(N.NOME) AS NOME, SUM(I.QUANTIDADE * I.VALOR_UNITARIO) AS TOTAL"
        "  FROM KAVRO_PDV.CUPOM_ITEM I LEFT JOIN KAVRO_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO"
        " WHERE I.ID_CUPOM = :id_cupom GROUP BY I.CODIGO_NATUREZA_OPERACAO ORDER BY 3 DESC, 1");
    q.paramByName(QStringLiteral("id_cupom")).setAsFloat(id_cupom);
    q.open();
    if (q.isEmpty())
        return {};
    // Only the first row counts: with code 5102 totalling 80 and 5405 totalling 20 the text starts
    // with "5102 ". Code and name together are cut to 60 characters.
    return (QString::number(q.field(0).asInteger()) + QLatin1Char(' ') + q.field(1).asString()).left(60);
}

// A point-of-sale function of one row: "SELECT f(...) FROM DUAL" with its parameters bound by name.
QVariant funcaoPdvCupom(const QString& banco, const QString& chamada, const QVariantHash& valores)
{
    db::Query q(banco);
    q.sql() << QStringLiteral("SELECT %1 AS VALOR FROM DUAL").arg(chamada);
    // The parameters come from the parsed text of the call, so the keys of valores must be spelled
    // as its placeholders; a name without a key is bound as a null variant.
    for (int i = 0; i < q.paramCount(); ++i)
        q.param(i).setValue(valores.value(q.param(i).name()));
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

bool existeCst900Cupom(const QString& banco, double id_cupom)
{
    db::Query q(banco);
    // MAX without GROUP BY gives one row even when no item matches, so the null test, not the row
    // count, tells whether a CST 900 item exists.
    q.sql() << QStringLiteral("SELECT MAX(ID_CUPOM) AS EXISTE FROM KAVRO_PDV.CUPOM_ITEM WHERE ID_CUPOM = :id_cupom AND ICMS_CST = '900'");
    q.paramByName(QStringLiteral("id_cupom")).setAsFloat(id_cupom);
    q.open();
    return !q.isEmpty() && !q.field(0).isNull();
}

} // namespace

// A given environment wins, and the service is asked for its status only when none was given. The
// result is one upper-case letter: "homologacao" becomes "H".
QString ambienteCupom(const ParametrosTX2Cupom& p)
{
    QString ambiente = p.ambiente.trimmed();
    if (ambiente.isEmpty() && p.statusNFCe)
        ambiente = ValidarStatusNFCe(p.statusNFCe()).Ambiente;
    return ambiente.isEmpty() ? QStringLiteral("P") : ambiente.left(1).toUpper();
}

void gerarTX2Cupom(double id_cupom, TNFCe& registro, TTipoEnvioNFCe tipo, const ParametrosTX2Cupom& parametros)
{
    // Works on a copy holding the resolved letter, so the queries, the technical note and the
    // payments all see the same environment.
    ParametrosTX2Cupom p = parametros;
    p.ambiente = ambienteCupom(parametros);
    const ConsultasTX2Cupom& c = p.consultas ? *p.consultas : consultasTX2Cupom();
    const bool nfe = tipo == TTipoEnvioNFCe::TeNFE;
    const DadosCupomTX2 d = dadosCupomTX2(p.banco, id_cupom);
    // The assignment drops lines left from an earlier run.
    registro.NFCe = QStringList{QStringLiteral("INCLUIR")};
    ContextoTX2 ctx{registro.NFCe, {}, p.banco};
    ctx.valores.insert(QStringLiteral("P_ID_CUPOM"), id_cupom);
    ctx.valores.insert(QStringLiteral("PTIPO_ENVIO"), nfe ? QStringLiteral("NFE") : QStringLiteral("NFCE"));
    ctx.valores.insert(QStringLiteral("AMBIENTE"), p.ambiente);
    ctx.valores.insert(QStringLiteral("PVERSAO_XML"), d.versaoNFCe);
    ctx.valores.insert(QStringLiteral("PVERSAO_XML_NFE"), d.versaoNFe);
    ctx.valores.insert(QStringLiteral("EMPRESA"), d.empresa);
    ctx.valores.insert(QStringLiteral("MODELO_DOC"), d.modelo);
    // An NFC-e counts as the new layout whatever its version; an NF-e only with exactly "3.10" or
    // "4.00", so "2.00" gives 0.
    const bool novo = !nfe || d.versaoNFe == QLatin1String("3.10") || d.versaoNFe == QLatin1String("4.00");
    ctx.valores.insert(QStringLiteral("novoLayout"), novo ? 1 : 0);
    ctx.valores.insert(QStringLiteral("PNOME_HOMOLOGACAO_NFCE"), p.nomeHomologacaoNFCe ? 1 : 0);
    ctx.valores.insert(QStringLiteral("PINTERMEDIADOR_NOVO_LAYOUT"), p.intermediadorNovoLayout ? 1 : 0);
    // The items' layout follows the note type stored in the coupon, not the type being sent:
    // "3.10" sets layout3 to 1, "4.00" sets it to 0.
    const QString versaoItens = (d.tipoNota == QLatin1String("NFE") ? d.versaoNFe : d.versaoNFCe).trimmed();
    ctx.valores.insert(QStringLiteral("layout3"), versaoItens.startsWith(QLatin1Char('3')) ? 1 : 0);
    ctx.valores.insert(QStringLiteral("PDHEMI"), funcaoPdvCupom(p.banco, QStringLiteral("KAVRO_PDV.FORMAT_DATE_NFCE(:DATA, :UF)"),
                                                                {{QStringLiteral("DATA"), d.emissao}, {QStringLiteral("UF"), d.uf}})
                                                     .toString());
    ctx.valores.insert(QStringLiteral("PINDPAG"), d.versaoNFe == QLatin1String("3.10")
                                                      ? funcaoPdvCupom(p.banco, QStringLiteral("KAVRO_PDV.RETORNA_FORMA_PGTO_NFCE(:ID)"),
                                                                       {{QStringLiteral("ID"), id_cupom}})
                                                            .toString()
                                                      : QString());
    ctx.valores.insert(QStringLiteral("PDEMI"), d.emissao.isValid() ? d.emissao.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString());
    ctx.valores.insert(QStringLiteral("PNATOP"), naturezaOperacaoCupom(p.banco, id_cupom));
    ctx.valores.insert(QStringLiteral("PEXISTECST900"), existeCst900Cupom(p.banco, id_cupom) ? 1 : 0);
    // A coupon without a model is looked up as "65". The start date found is then compared with
    // the database server's date, not this machine's.
    const QDate vigencia = dataVigenciaNotaTecnica(QStringLiteral("2020.006"), d.modelo.isEmpty() ? QStringLiteral("65") : d.modelo,
                                                   p.ambiente, 1.10, d.empresa, p.banco);
    ctx.valores.insert(QStringLiteral("nt2020006_110"), notaTecnicaEmVigor(vigencia, ServerDate(db::Database::named(p.banco)).date()) ? 1 : 0);

    std::vector<GrupoTX2> grupos;
    grupos.push_back(grupoTX2(c.cabecalho, LinhasGrupoTX2::Primeira));
    grupos.push_back(grupoTX2(c.totais, LinhasGrupoTX2::Primeira));
    grupos.push_back(grupoTX2(c.itens, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRITEM"), QStringLiteral("SALVARITEM")));
    // The decimals must be set before escreverGruposTX2, which formats the tags from them.
    for (GrupoTX2& g : grupos)
        g.ajuste.casas = casasTX2Cupom();
    escreverGruposTX2(ctx, grupos);
    // An NFC-e gets its payment parts in any layout, an NF-e only in "4.00".
    if (!nfe || d.versaoNFe == QLatin1String("4.00"))
        incluirPagamentosCupom(registro.NFCe, id_cupom, ParametrosPagamentosTX2{p.ambiente, p.banco, p.logVermelho});
    if (!nfe && d.formaImpressao == QLatin1String("E") && !d.impressora.isEmpty())
        registro.NFCe << QStringLiteral("Impressora=") + d.impressora;
    registro.NFCe << linhasEmailCupom(d.email, nfe ? TipoEnvioEmailCupom::NFe : TipoEnvioEmailCupom::NFCe);
    registro.NFCe << QStringLiteral("SALVAR");
    // The extra group comes after "SALVAR" and depends on the company's NF-e layout alone,
    // whichever type is sent.
    if (d.versaoNFe == QLatin1String("3.10")) {
        GrupoTX2 extra = grupoTX2(c.extra, LinhasGrupoTX2::Primeira);
        extra.ajuste.casas = casasTX2Cupom();
        escreverGrupoTX2(ctx, extra);
    }
    // The key is the one stored in the coupon, read at the start; it is empty when the coupon was
    // not found.
    registro.chave_acesso = d.chave;
}

} // namespace kavro::edoc
