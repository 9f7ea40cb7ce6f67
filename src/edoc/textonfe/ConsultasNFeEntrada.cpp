/*
 * Prepares the two queries that supply the fields of an incoming-goods NF-e: the invoices, and the
 * items of one invoice. Each has SQL for the plain columns and a handler, set as onCalcFields,
 * that turns raw columns into formatted text. Both are prepared first; then, for each invoice row,
 * defineNotaConsultaItensNFe hands the invoice's sequence, number and ICMS base to the item query
 * before its items are read. Amounts pass through CamposNFe, which notes the first one that does
 * not fit the layout in the row's kErroCampoNFe field.
 */
#include "edoc/textonfe/ConsultasNFeEntrada.h"

#include "platform/core/Arredondamento.h"
#include "dbpackages/FUNCOES_NFE_ENTRADA.h"
#include "dbpackages/FUNCOES_TRIBUTACAO_ENTRADA.h"
#include "dbpackages/SO_NUMERO.h"
#include "edoc/motor/RegistrosNFeTexto.h"

#include <cmath>

namespace kavro::edoc {

namespace {

namespace F = dbpackages::FUNCOES_NFE_ENTRADA;
namespace T = dbpackages::FUNCOES_TRIBUTACAO_ENTRADA;

// Dynamic properties of the item query: defineNotaConsultaItensNFe writes them and calculaItem
// reads them, since the calculation handler receives only the query.
const char* const kNumeroNotaItens = "kavroNumeroNotaNFe";
const char* const kBaseIcmsItens = "kavroBaseIcmsNotaNFe";

// The calculated fields of one row: each value formatted, the first overflow kept as the row's error.
class CamposNFe {
public:
    // The query is held by reference and must outlive this object; the invoice number serves only
    // the overflow message.
    CamposNFe(db::Query& q, QString numeroNota) : q_(q), numeroNota_(std::move(numeroNota)) {}

    QVariant dado(const char* nome) const { return q_.fieldByName(QLatin1String(nome)).value(); }
    QString texto(const char* nome) const { return q_.fieldByName(QLatin1String(nome)).asString(); }
    // Writes text even for amounts, because adicionaCalculados declares the fields as strings.
    void define(const char* nome, const QString& valor) { q_.fieldByName(QLatin1String(nome)).setValue(valor); }
    // Blank (or the text given) when the value is null.
    void numero(const char* nome, const QVariant& valor, FormatoNFe formato, const QString& seNulo = QStringLiteral(" "))
    {
        // Only null gives the substitute text; a zero is formatted like other numbers.
        define(nome, valor.isNull() ? seNulo : formatado(nome, db::convert::toFloat(valor), formato));
    }
    QString formatado(const char* nome, double valor, FormatoNFe formato)
    {
        // formataNumeroNFe gives no value when the number exceeds the format's integer digits. The
        // field is then left empty and the row goes on, so the remaining fields are still filled.
        if (const auto t = formataNumeroNFe(valor, formato.inteiros, formato.decimais))
            return *t;
        // A later overflow in the same row leaves the first message in place. The digit limit
        // needs its own arg call because the form with several arguments takes strings only.
        if (erro_.isEmpty())
            erro_ = QStringLiteral("Nota fiscal %1: o valor %2 do campo %3 excede o formato do leiaute NF-e (%4 dígitos antes do ponto).")
                        .arg(numeroNota_, QString::number(valor, 'f', formato.decimais), QLatin1String(nome))
                        .arg(formato.inteiros);
        return QString();
    }
    // Must be the last call for a row: it stores the message gathered so far, or an empty text
    // when the values fitted.
    void encerra() { define(kErroCampoNFe, erro_); }

private:
    db::Query& q_;
    QString numeroNota_;
    QString erro_;
};

QString inteiroTexto(const QVariant& v)
{
    // Null becomes an empty text, not 0, so that ouBranco can turn it into a blank.
    if (v.isNull())
        return {};
    return QString::number(db::convert::toLargeInt(v));
}

QString ouBranco(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral(" ") : s; }

// Fills the calculated fields of one invoice row from the raw columns of sqlNotasNFeEntrada and
// from database functions called with the invoice's sequence. The column aliases there and the
// names read here must change together.
void calculaNota(db::Query& q)
{
    const auto& d = q.database();
    const double seq = q.fieldByName("SEQUENCIAL_NOTA").asFloat();
    const QString nNF = inteiroTexto(q.fieldByName("NE_NOTA_ENTRADA").value());
    CamposNFe c(q, nNF);

    const QString chave = F::CHAVE_ACESSO_NFE(d, seq, QStringLiteral("E")).toString();
    c.define("id", QStringLiteral("NFe") + chave);
    c.define("cUF", ouBranco(inteiroTexto(F::CODIGO_UF_IBGE(d, c.dado("E_UF")))));
    // The numeric code is the invoice's sequence, not its number: sequence 1234 gives 000001234. A
    // sequence of more than nine digits is not cut.
    c.define("cNF", inteiroTexto(seq).rightJustified(9, u'0'));
    c.define("natOp", ouBranco(F::CONCATENA_CFOP_ENTRADA(d, seq).toString().left(60)));
    const QString serie = soDigitos(c.texto("NE_SERIE"));
    // When soDigitos leaves nothing of the series, 1 is written instead of a blank.
    c.define("serie", serie.isEmpty() ? QStringLiteral("1") : serie);
    c.define("nNF", nNF);
    c.define("dEmi", q.fieldByName("NE_DATA_EMISSAO").asDate().toString(QStringLiteral("yyyy-MM-dd")));
    c.define("dSaiEnt", q.fieldByName("NE_DATA_ENTRADA").asDate().toString(QStringLiteral("yyyy-MM-dd")));
    // One municipality serves both fields: that of the issuer, found through the company's CEP.
    const QString municipio = ouBranco(inteiroTexto(c.dado("CID_CODIGO_MUNICIPIO_IBGE")));
    c.define("cMunFG", municipio);
    c.define("cMun", municipio);
    const QVariant tpImp = c.dado("P_FORMATO_IMPRESSAO_DANFE");
    c.define("tpImp", tpImp.isNull() ? QStringLiteral("1") : inteiroTexto(tpImp));
    // The check digit is the 44th character of the key, index 43; a shorter key leaves the field
    // empty.
    c.define("cDV", chave.size() >= 44 ? chave.mid(43, 1) : QString());
    const QVariant tpAmb = c.dado("P_IDENTIFICACAO_AMBIENTE_NFE");
    // Without the company's setting the invoice is marked tpAmb 2, the test environment, not
    // production.
    c.define("tpAmb", tpAmb.isNull() ? QStringLiteral("2") : inteiroTexto(tpAmb));

    // Emitter
    c.define("IE", ouBranco(F::COMPLETAR_IE(c.dado("E_INSCRICAO_ESTADUAL"), c.dado("E_UF"), c.dado("E_TIPO_PESSOA")).toString()));
    c.define("CNPJ", digitosComZeros(c.texto("E_CGC"), 14));
    c.define("xMun", ouBranco(iniciaisMaiusculas(c.texto("E_CIDADE").trimmed())));
    c.define("fone", telefoneNFe(c.texto("E_FONE")));

    // Recipient, with the rural property's producer registration when the invoice has one
    const bool comPropriedade = !c.dado("PR_ID_PROPRIEDADE_RURAL").isNull();
    // A rural property changes three things: the registration is the producer's, the state is that
    // of the city of the recipient's CEP before the entity's own, and the type passed is P.
    // Without a property the entity's registration, state and type are used.
    const QVariant ieDest = comPropriedade
        ? F::COMPLETAR_IE(c.dado("PR_INSCRICAO_PRODUTOR"),
                          c.dado("CID2_UF").isNull() ? c.dado("ENT_FOR_UF") : c.dado("CID2_UF"), QStringLiteral("P"))
        : F::COMPLETAR_IE(c.dado("ENT_FOR_RG_INSCRICAO"), c.dado("ENT_FOR_UF"), c.dado("ENT_FOR_TIPO_ENTIDADE"));
    c.define("IEdest", ouBranco(ieDest.toString()));
    // Decided from the SQL's own TAG_E02_03, so the width of the number (14 for 02, 11 otherwise)
    // agrees with the tag it belongs to.
    const bool juridica = c.texto("TAG_E02_03") == QLatin1String("02");
    c.define("CNPJdest", digitosComZeros(c.texto("ENT_FOR_CPF_CNPJ"), juridica ? 14 : 11));
    c.define("cMundest", ouBranco(inteiroTexto(c.dado("CID2_CODIGO_MUNICIPIO_IBGE"))));
    c.define("xMundest", ouBranco(iniciaisMaiusculas(c.texto("DEST_CIDADE").trimmed())));
    const QVariant foneEntidade = c.dado("ENT_FOR_FONE");
    // The property's phone replaces a null entity phone only; an entity phone held as empty text
    // is still the one used.
    c.define("fonedest", telefoneNFe(foneEntidade.isNull() ? c.texto("PR_TELEFONE") : foneEntidade.toString()));

    // Totals
    const auto tributos = T::tributosNota(d, seq);
    const auto st = F::icmsSubstituicaoEntrada(d, seq);
    // Keeps the number itself beside the formatted vBC_ICMS, since defineNotaConsultaItensNFe
    // later passes it on to decide how the items write their base.
    q.fieldByName(kBaseIcmsNotaNFe).setValue(tributos.baseIcms);
    c.numero("vBC_ICMS", tributos.baseIcms, kDinheiroNFe);
    c.numero("vICMS", tributos.valorIcms, kDinheiroNFe);
    c.numero("vBCST_ICMS", st.base, kDinheiroNFe);
    c.numero("vST", st.valor, kDinheiroNFe);
    c.numero("vProd", c.dado("NE_TOTAL_PRODUTOS"), kDinheiroNFe);
    const QVariant exibeFrete = c.dado("P_EXIBE_VALOR_FRETE_NFE");
    // Freight is hidden only when the setting exists and is 0; a null setting shows it.
    if (!exibeFrete.isNull() && db::convert::toFloat(exibeFrete) == 0)
        c.define("vFrete", QStringLiteral(" "));
    else
        c.numero("vFrete", c.dado("NE_FRETE"), kDinheiroNFe);
    c.numero("vDesc", c.dado("NE_DESCONTOS"), kDinheiroNFe);
    // The three tax sums come from the rows of types 2, 3 and 4 in the SQL; an invoice without
    // rows of a type gives null there, and so a blank instead of a zero.
    c.numero("vIPI", c.dado("TE_VALOR_IPI"), kDinheiroNFe);
    c.numero("vPIS", c.dado("TE_VALOR_PIS"), kDinheiroNFe);
    c.numero("vCOFINS", c.dado("TE_VALOR_COFINS"), kDinheiroNFe);
    c.numero("vOutro", c.dado("NE_DESPESAS_ACESSORIAS"), kDinheiroNFe);
    c.numero("vNF", c.dado("NE_VALOR_TOTAL"), kDinheiroNFe);

    // Transport
    const bool transportadoraJuridica = c.texto("ENT_TRANS_TIPO_ENTIDADE").trimmed() == QLatin1String("J");
    QString ieTrans = transportadoraJuridica
        ? F::COMPLETAR_IE(c.dado("TRANS_INSCRICAO_ESTADUAL"), c.dado("TRANS_UF"), c.dado("ENT_TRANS_TIPO_ENTIDADE")).toString()
        : QString();
    // An exempt carrier is left blank: the word ISENTO is cleared here and ouBranco then writes
    // the blank.
    if (ieTrans == QLatin1String("ISENTO"))
        ieTrans.clear();
    c.define("IE_TRANS", ouBranco(ieTrans));
    // The value carries its own record tag, X04 before a CNPJ and X05 before a CPF. The number
    // comes from the carrier's table in the first case and from its entity in the second. An
    // invoice without a carrier takes the X05 form too.
    c.define("CPF_CNPJ_TRANS", transportadoraJuridica ? QStringLiteral("X04|") + digitosComZeros(c.texto("TRANS_CGC"), 14)
                                                      : QStringLiteral("X05|") + digitosComZeros(c.texto("ENT_TRANS_CPF_CNPJ"), 11));
    const QVariant volumes = c.dado("IT_QUANTIDADE_UND");
    c.numero("qVol", volumes, kContagemNFe);
    const QVariant exibePeso = c.dado("P_EXIBE_PESO_NFE_ENTRADA");
    // Same rule as for freight: only a setting of 0 hides the weights.
    const bool semPeso = !exibePeso.isNull() && db::convert::toFloat(exibePeso) == 0;
    const QVariant casasPeso = c.dado("P_CASA_DECIMAL_PESO_NFE");
    // The setting changes how far weights are rounded, not how many decimals are written; those
    // stay with kPesoNFe.
    const int casas = casasPeso.isNull() ? kPesoNFe.decimais : int(db::convert::toLargeInt(casasPeso));
    // Rounds first and formats afterwards: with casas 1, a weight of 12.34 becomes 12.3 and is
    // then written with the decimals of kPesoNFe.
    auto peso = [&](const char* nome, const QVariant& valor) {
        if (semPeso || valor.isNull())
            c.define(nome, QStringLiteral(" "));
        else
            c.define(nome, c.formatado(nome, Redonda(db::convert::toFloat(valor), casas), kPesoNFe));
    };
    peso("pesoL", c.dado("NE_PESO_LIQUIDO"));
    peso("pesoB", c.dado("NE_PESO_BRUTO"));

    // Additional information: line breaks removed without a blank in their place
    const QString adicionais = c.texto("NE_OBSERVACOES_ADICIONAIS");
    // The additional notes come first, closed by a full stop: "Lote 7" and "Entrega parcial" give
    // "Lote 7. Entrega parcial". The 255-character cut applies to NE_OBSERVACOES alone and comes
    // before its trim, so leading blanks count towards it.
    QString infCpl = (adicionais.trimmed().isEmpty() ? QString() : adicionais + QStringLiteral(". "))
                     + c.texto("NE_OBSERVACOES").left(255).trimmed();
    infCpl.remove(u'\r');
    infCpl.remove(u'\n');
    // Also removes the blank left after the full stop when the general notes are empty. An invoice
    // without notes leaves this field empty, not a single blank.
    c.define("infCpl", infCpl.trimmed());
    c.encerra();
}

// The two-digit code of a tax situation: padded with zeros to three, its 2nd and 3rd characters.
QString codigoSituacao(const QVariant& situacao, const char* padrao)
{
    // The default is for null only; an empty text is padded to 000 and gives 00.
    if (situacao.isNull())
        return QLatin1String(padrao);
    // Skips the origin digit in front of the code: 160 gives 60, 41 becomes 041 and gives 41, 0
    // becomes 000 and gives 00. The last argument cuts longer text to its first three characters,
    // so 1234 gives 23.
    QString s = situacao.toString().rightJustified(3, u'0', true);
    return s.mid(1, 2).trimmed();
}

// Chooses the number of the ICMS group in the layout's N block. Codes missing from the table, such
// as 41 and 50, share 06 with 40, and an unknown code falls there as well.
QString tagIcms(const QString& cst)
{
    static const QHash<QString, QString> tags = {{"00", "02"}, {"10", "03"}, {"20", "04"}, {"30", "05"}, {"40", "06"},
                                                 {"51", "07"}, {"60", "08"}, {"70", "09"}, {"90", "10"}};
    return tags.value(cst, QStringLiteral("06"));
}

// One rule for PIS and COFINS, whose groups Q and S are numbered alike: 01 and 02 take the
// percentage group, 03 the quantity group, 99 the one for other operations. The rest, such as the
// default 07, take the untaxed group 04.
QString tagPisCofins(const QString& cst)
{
    if (cst == QLatin1String("01") || cst == QLatin1String("02"))
        return QStringLiteral("02");
    if (cst == QLatin1String("03"))
        return QStringLiteral("03");
    if (cst == QLatin1String("99"))
        return QStringLiteral("05");
    return QStringLiteral("04");
}

// Fills the calculated fields of one item row. It relies on the two properties set by
// defineNotaConsultaItensNFe: unset, the overflow message would have no invoice number and the
// base would read as 0, which writes vBC as 0.00.
void calculaItem(db::Query& q)
{
    CamposNFe c(q, q.property(kNumeroNotaItens).toString());
    c.define("cProd", ouBranco(inteiroTexto(c.dado("M_CODIGO_MATERIAL"))));
    // Dots are dropped and missing leading zeros restored: 101.21.00 becomes 1012100 and then
    // 01012100. The field is blank without a classification or without a code.
    const QString ncm = c.texto("CL_CODIGO_NCM").remove(u'.').trimmed();
    c.define("NCM", c.dado("CL_ID_CLASSIFICACAO_FISCAL").isNull() || ncm.isEmpty() ? QStringLiteral(" ")
                                                                                  : ncm.rightJustified(8, u'0'));
    const QVariant cfop = c.dado("CODIGO_NATUREZA_OPERACAO");
    c.define("CFOP", cfop.isNull() ? QStringLiteral(" ") : inteiroTexto(cfop).rightJustified(4, u'0'));
    c.numero("qCom", c.dado("QUANTIDADE"), kQuantidadeNFe);
    c.numero("vUnCom", c.dado("VALOR_UNITARIO"), kValorUnitarioNFe);
    c.numero("vProd", c.dado("VALOR_TOTAL"), kDinheiroNFe);
    // Copies the text just written to qCom and vUnCom, so these two lines must stay after them.
    // The SQL likewise fills uTrib and uCom from the same unit, which keeps quantity, unit and
    // price in step.
    c.define("qTrib", c.texto("qCom"));
    c.define("vUnTrib", c.texto("vUnCom"));

    // A null ICMS situation counts as 40, which tagIcms sends to group 06.
    const QString cst = codigoSituacao(c.dado("SITUACAO_TRIBUTARIA_ICMS"), "40");
    c.define("CST", cst);
    c.define("TAG_N", tagIcms(cst));
    const QVariant modalidade = c.dado("MODALIDADE_ICMS");
    c.define("modBC", modalidade.isNull() ? QStringLiteral("3") : inteiroTexto(modalidade));
    const double baseNota = q.property(kBaseIcmsItens).toDouble();
    // The invoice's total base decides first: when it is 0, the item's own BASE_CALCULO_ICMS is
    // ignored, so no item shows a base that the invoice total lacks.
    if (baseNota == 0)
        c.define("vBC", QStringLiteral("0.00"));
    else
        c.numero("vBC", c.dado("BASE_CALCULO_ICMS"), kDinheiroNFe);
    // For the reductions, zero means none and is left blank like null; rates written through
    // numero keep their zero.
    auto percentualSemZero = [&](const char* nome, const char* coluna) {
        const QVariant v = c.dado(coluna);
        if (v.isNull() || db::convert::toFloat(v) == 0)
            c.define(nome, QStringLiteral(" "));
        else
            c.numero(nome, v, kPercentualNFe);
    };
    percentualSemZero("pRedBC", "REDUCAO_ICMS");
    c.numero("pICMS", c.dado("ALIQUOTA_ICMS_NFE"), kPercentualNFe);
    const QVariant valorIcms = c.dado("VALOR_ICMS_NFE");
    // Null is turned into 0 so that vICMS shows a zero instead of a blank.
    c.numero("vICMS", valorIcms.isNull() ? QVariant(0.0) : valorIcms, kDinheiroNFe);
    percentualSemZero("pRedBCST", "ALIQUOTA_REDUCAO_ICMS_ST");
    c.numero("vBCST", c.dado("BASE_CALCULO_ICMS_ST"), kDinheiroNFe);
    c.numero("pICMSST", c.dado("ALIQUOTA_ICMS_ST"), kPercentualNFe);
    c.numero("vICMSST", c.dado("VALOR_ICMS_ST"), kDinheiroNFe);

    const QString cstIpi = codigoSituacao(c.dado("SITUACAO_TRIBUTARIA_IPI"), "52");
    c.define("CST_IPI", cstIpi);
    const bool ipiTributado = cstIpi == QLatin1String("00") || cstIpi == QLatin1String("49") || cstIpi == QLatin1String("50")
                              || cstIpi == QLatin1String("99");
    // The four codes tested above take group 07, for taxed IPI; the others, including the default
    // 52, take 08. The IPI amounts below are filled in either case.
    c.define("TAG_O07_O08", ipiTributado ? QStringLiteral("07") : QStringLiteral("08"));
    c.numero("vIPI", c.dado("VALOR_IPI_NFE"), kDinheiroNFe);
    c.numero("vBCIPI", c.dado("BASE_CALCULO_IPI"), kDinheiroNFe);
    c.numero("pIPI", c.dado("ALIQUOTA_IPI_NFE"), kPercentualNFe);

    // A null situation counts as 07, so it lands in group 04; COFINS further down has the same
    // default.
    const QString cstPis = codigoSituacao(c.dado("SITUACAO_TRIBUTARIA_PIS"), "07");
    c.define("CST_PIS", cstPis);
    c.define("TAG_Q", tagPisCofins(cstPis));
    c.numero("vBC_PIS", c.dado("BASE_CALCULO_PIS"), kDinheiroNFe);
    c.numero("pPIS", c.dado("ALIQUOTA_PERCENTUAL_PIS"), kPercentualNFe);
    c.numero("vPIS", c.dado("VALOR_PIS_NFE"), kDinheiroNFe);
    c.numero("qBCProd", c.dado("QUANTIDADE"), kBaseQuantidadeNFe);
    c.numero("vAliqProd", c.dado("VALOR_PIS_NFE"), kQuatroDecimaisNFe);

    const QString cstCofins = codigoSituacao(c.dado("SITUACAO_TRIBUTARIA_COFINS"), "07");
    // CST_CONFINS is the name registered in preparaConsultaItensNFe, so the spelling must change
    // in both places or not at all.
    c.define("CST_CONFINS", cstCofins);
    c.define("TAG_S", tagPisCofins(cstCofins));
    c.numero("vBC_COFINS", c.dado("BASE_CALCULO_COFINS"), kDinheiroNFe);
    c.numero("pCOFINS", c.dado("ALIQUOTA_PERCENTUAL_COFINS"), kPercentualNFe);
    c.numero("vCOFINS", c.dado("VALOR_COFINS_NFE"), kDinheiroNFe);
    c.numero("qBCProd_COFINS", c.dado("QUANTIDADE"), kBaseQuantidadeNFe);
    c.numero("vAliqProd_COFINS", c.dado("VALOR_COFINS_NFE"), kQuatroDecimaisNFe);
    c.encerra();
}

// Registers the fields a handler will write as text, plus the error field that encerra fills in
// both queries.
void adicionaCalculados(db::Query& q, const QStringList& nomes)
{
    for (const QString& nome : nomes)
        q.addCalculatedField(nome, db::FieldType::String);
    q.addCalculatedField(QLatin1String(kErroCampoNFe), db::FieldType::String);
}

} // namespace

// Selects the invoices whose sequences stand in KAVRO.CLAUSULA_IN under CHAVE 1; that table must
// be filled beforehand, and an empty list gives no rows. Aliases such as xNome are finished
// output, while prefixed ones such as NE_FRETE are raw input for calculaNota.
QStringList sqlNotasNFeEntrada()
{
    // Taxes and items are summed per invoice in subqueries before the join; joined directly they
    // would multiply the invoice's rows. The recipient is the supplier's entity, or the customer's
    // when no supplier matches. The inner joins drop an invoice whose issuer or recipient CEP,
    // company parameters or category has no match.
    return {
        "SELECT NE.SEQUENCIAL_NOTA_ENTRADA AS SEQUENCIAL_NOTA, NE.CODIGO_EMPRESA AS CODIGO_EMPRESA, NE.ID_NOTA_FISCAL AS ID_NOTA_FISCAL,",
        "       COALESCE(NULLIF(TRIM(P.VERSAO_XML_NFE), ''), ' ') AS versao,",
        "       '0' AS indPag, COALESCE(MD.CODIGO, '55') AS mod, '0' AS tpNF, '1' AS tpEmis, '1' AS finNFe, '3' AS procEmi,",
        "       COALESCE(NULLIF(TRIM(P.VERSAO_PROCESSO_EMISSAO_NFE), ''), ' ') AS verProc,",
        "       TRIM(E.RAZAO_SOCIAL) AS xNome, COALESCE(NULLIF(TRIM(E.NOME_FANTASIA), ''), ' ') AS xFant, ' ' AS IEST,",
        "       COALESCE(E.INSCRICAO_MUNICIPAL, ' ') AS IM,",
        "       CASE WHEN E.INSCRICAO_MUNICIPAL IS NOT NULL THEN COALESCE(E.CNAE, ' ') ELSE ' ' END AS CNAE,",
        "       COALESCE(NULLIF(TRIM(E.ENDERECO), ''), ' ') AS xLgr, COALESCE(NULLIF(TRIM(E.NUMERO), ''), 'SN') AS nro, ' ' AS xCpl,",
        "       COALESCE(NULLIF(TRIM(E.BAIRRO), ''), ' ') AS xBairro, COALESCE(E.UF, ' ') AS UF,",
        "       COALESCE(NULLIF(REPLACE(E.CEP, '-', ''), ''), ' ') AS CEP, '1058' AS cPais, 'BRASIL' AS xPais,",
        "       COALESCE(NULLIF(TRIM(SUBSTR(ENT_FOR.NOME, 1, 60)), ''), ' ') AS xNomedest, ' ' AS ISUF,",
        "       CASE WHEN TRIM(ENT_FOR.TIPO_ENTIDADE) = 'J' THEN '02' ELSE '03' END AS TAG_E02_03,",
        "       COALESCE(NULLIF(TRIM(COALESCE(PR.ENDERECO, ENT_FOR.ENDERECO)), ''), ' ') AS xLgrdest,",
        "       CASE WHEN PR.ENDERECO IS NOT NULL THEN 'SN' ELSE COALESCE(NULLIF(TRIM(ENT_FOR.NUMERO), ''), 'SN') END AS nrodest,",
        "       ' ' AS xCpldest, COALESCE(NULLIF(TRIM(COALESCE(PR.BAIRRO, ENT_FOR.BAIRRO)), ''), ' ') AS xBairrodest,",
        "       COALESCE(CID2.UF, ENT_FOR.UF, ' ') AS UFdest,",
        "       COALESCE(NULLIF(REPLACE(COALESCE(PR.CEP, ENT_FOR.CEP), '-', ''), ''), ' ') AS CEPdest,",
        "       '1058' AS cPaisdest, 'BRASIL' AS xPaisdest, ' ' AS vSeg, ' ' AS vII,",
        "       CASE WHEN NE.TIPO_FRETE = 'C' THEN '0' ELSE '1' END AS modFrete,",
        "       COALESCE(NULLIF(TRIM(TRANS.RAZAO_SOCIAL), ''), ' ') AS xNome_TRANS,",
        "       COALESCE(NULLIF(TRIM(COALESCE(TRANS.ENDERECO, '') || ' ' || COALESCE(TRANS.NUMERO, '')), ''), ' ') AS xEnder_TRANS,",
        "       COALESCE(TRANS.UF, ' ') AS UF_TRANS, COALESCE(NULLIF(TRIM(TRANS.CIDADE), ''), ' ') AS xMun_TRANS,",
        "       COALESCE(NULLIF(REPLACE(REPLACE(REPLACE(COALESCE(TRANS.PLACA_VEICULO, NE.PLACA_VEICULO), ' ', ''), '-', ''), '.', ''), ''), ' ') AS placa,",
        "       COALESCE(TRANS.UF_PLACA, NE.UF_PLACA, ' ') AS UF_placa, ' ' AS RNTC,",
        "       COALESCE(NULLIF(TRIM(NE.ESPECIE_VOLUMES), ''), ' ') AS esp, ' ' AS marca, ' ' AS nVol, ' ' AS infAdFisco,",
        "       NE.NOTA_ENTRADA AS NE_NOTA_ENTRADA, NE.SERIE AS NE_SERIE, NE.DATA_EMISSAO AS NE_DATA_EMISSAO,",
        "       NE.DATA_ENTRADA AS NE_DATA_ENTRADA, NE.TOTAL_PRODUTOS AS NE_TOTAL_PRODUTOS, NE.FRETE AS NE_FRETE,",
        "       NE.DESCONTOS AS NE_DESCONTOS, NE.DESPESAS_ACESSORIAS AS NE_DESPESAS_ACESSORIAS, NE.VALOR_TOTAL AS NE_VALOR_TOTAL,",
        "       NE.PESO_LIQUIDO AS NE_PESO_LIQUIDO, NE.PESO_BRUTO AS NE_PESO_BRUTO, NE.OBSERVACOES AS NE_OBSERVACOES,",
        "       NE.OBSERVACOES_ADICIONAIS AS NE_OBSERVACOES_ADICIONAIS,",
        "       E.UF AS E_UF, E.INSCRICAO_ESTADUAL AS E_INSCRICAO_ESTADUAL, E.TIPO_PESSOA AS E_TIPO_PESSOA, E.CGC AS E_CGC,",
        "       E.CIDADE AS E_CIDADE, E.FONE AS E_FONE, CID.CODIGO_MUNICIPIO_IBGE AS CID_CODIGO_MUNICIPIO_IBGE,",
        "       CID2.CODIGO_MUNICIPIO_IBGE AS CID2_CODIGO_MUNICIPIO_IBGE, CID2.UF AS CID2_UF,",
        "       COALESCE(CID2.DESCRICAO, ENT_FOR.CIDADE) AS DEST_CIDADE,",
        "       ENT_FOR.RG_INSCRICAO AS ENT_FOR_RG_INSCRICAO, ENT_FOR.UF AS ENT_FOR_UF,",
        "       ENT_FOR.TIPO_ENTIDADE AS ENT_FOR_TIPO_ENTIDADE, ENT_FOR.CPF_CNPJ AS ENT_FOR_CPF_CNPJ, ENT_FOR.FONE AS ENT_FOR_FONE,",
        "       PR.ID_PROPRIEDADE_RURAL AS PR_ID_PROPRIEDADE_RURAL, PR.INSCRICAO_PRODUTOR AS PR_INSCRICAO_PRODUTOR,",
        "       PR.TELEFONE AS PR_TELEFONE,",
        "       TRANS.INSCRICAO_ESTADUAL AS TRANS_INSCRICAO_ESTADUAL, TRANS.UF AS TRANS_UF, TRANS.CGC AS TRANS_CGC,",
        "       ENT_TRANS.TIPO_ENTIDADE AS ENT_TRANS_TIPO_ENTIDADE, ENT_TRANS.CPF_CNPJ AS ENT_TRANS_CPF_CNPJ,",
        "       P.FORMATO_IMPRESSAO_DANFE AS P_FORMATO_IMPRESSAO_DANFE, P.IDENTIFICACAO_AMBIENTE_NFE AS P_IDENTIFICACAO_AMBIENTE_NFE,",
        "       P.EXIBE_VALOR_FRETE_NFE AS P_EXIBE_VALOR_FRETE_NFE, P.EXIBE_PESO_NFE_ENTRADA AS P_EXIBE_PESO_NFE_ENTRADA,",
        "       P.CASA_DECIMAL_PESO_NFE AS P_CASA_DECIMAL_PESO_NFE,",
        "       TE.VALOR_IPI AS TE_VALOR_IPI, TE.VALOR_PIS AS TE_VALOR_PIS, TE.VALOR_COFINS AS TE_VALOR_COFINS,",
        "       IT.QUANTIDADE_UND AS IT_QUANTIDADE_UND",
        "  FROM KAVRO_MAT.NOTA_ENTRADA NE",
        " INNER JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NE.CODIGO_EMPRESA",
        " INNER JOIN KAVRO_FIN.CEP CEP ON CEP.CEP = E.CEP",
        " INNER JOIN KAVRO_FIN.CIDADE CID ON CID.ID_CIDADE = CEP.CODIGO_CIDADE",
        "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR",
        "  LEFT JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE",
        " INNER JOIN KAVRO_VEN.ENTIDADE ENT_FOR",
        "    ON ENT_FOR.ID_ENTIDADE = CASE WHEN F.CODIGO_FORNECEDOR IS NULL THEN CL.ID_ENTIDADE ELSE F.ID_ENTIDADE END",
        "  LEFT JOIN KAVRO_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = NE.ID_PROPRIEDADE_RURAL",
        " INNER JOIN KAVRO_FIN.CEP CEP2 ON CEP2.CEP = ENT_FOR.CEP",
        " INNER JOIN KAVRO_FIN.CIDADE CID2 ON CID2.ID_CIDADE = CEP2.CODIGO_CIDADE",
        "  LEFT JOIN (SELECT TE.SEQUENCIAL_NOTA_ENTRADA,",
        "                    SUM(CASE WHEN TE.CODIGO_TIPO_IMPOSTO = 2 THEN TE.IMPOSTO_CREDITADO END) AS VALOR_IPI,",
        "                    SUM(CASE WHEN TE.CODIGO_TIPO_IMPOSTO = 3 THEN TE.IMPOSTO_CREDITADO END) AS VALOR_PIS,",
        "                    SUM(CASE WHEN TE.CODIGO_TIPO_IMPOSTO = 4 THEN TE.IMPOSTO_CREDITADO END) AS VALOR_COFINS",
        "               FROM KAVRO_MAT.TRIBUTACAO_ENTRADA TE",
        "              WHERE TE.SEQUENCIAL_NOTA_ENTRADA IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1)",
        "              GROUP BY TE.SEQUENCIAL_NOTA_ENTRADA) TE ON TE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA",
        "  LEFT JOIN (SELECT I.SEQUENCIAL_NOTA_ENTRADA, SUM(I.QUANTIDADE_UND) AS QUANTIDADE_UND",
        "               FROM KAVRO_MAT.ITEM_ENTRADA I",
        "              WHERE I.SEQUENCIAL_NOTA_ENTRADA IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1)",
        "              GROUP BY I.SEQUENCIAL_NOTA_ENTRADA) IT ON IT.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA",
        "  LEFT JOIN KAVRO_VEN.TRANSPORTADORA TRANS ON TRANS.SEQUENCIAL_TRANSPORTADORA = NE.SEQUENCIAL_TRANSPORTADORA",
        "  LEFT JOIN KAVRO_VEN.ENTIDADE ENT_TRANS ON ENT_TRANS.ID_ENTIDADE = TRANS.ID_ENTIDADE",
        " INNER JOIN KAVRO_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = NE.CODIGO_EMPRESA",
        " INNER JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CN ON CN.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA",
        "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = CN.ID_MODELO_DOCUMENTO_EFD",
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1)",
        " ORDER BY NE.NOTA_ENTRADA, NE.SEQUENCIAL_NOTA_ENTRADA",
    };
}

// Selects the items of the invoice given in SEQUENCIAL_NOTA. CONFIG_KAVRO adds one setting,
// RECUPERA_IPI, which decides CRIA_TAG_O. As it is cross-joined, an empty table would give no
// items and a second row would double them.
QStringList sqlItensNFeEntrada()
{
    // The item's own DETALHES goes before the material's name, and the text taken is cut to 120
    // characters. Quantities and taxes come out raw for calculaItem to format.
    return {
        "SELECT I.SEQUENCIAL_ITEM_ENTRADA, ' ' AS infAdProd, ' ' AS cEAN,",
        "       COALESCE(NULLIF(TRIM(SUBSTR(COALESCE(I.DETALHES, M.NOME), 1, 120)), ''), ' ') AS xProd,",
        "       ' ' AS EX_TIPI, ' ' AS genero, COALESCE(NULLIF(TRIM(I.UNIDADE_ENTRADA), ''), ' ') AS uCom, ' ' AS cEANtrib,",
        "       COALESCE(NULLIF(TRIM(I.UNIDADE_ENTRADA), ''), ' ') AS uTrib, ' ' AS vFrete, ' ' AS vSeg, ' ' AS vDesc,",
        "       '0' AS orig, '3' AS modBCST, ' ' AS pMVast,",
        "       ' ' AS clEnq, ' ' AS CNPJProd, ' ' AS cSelo, ' ' AS qSelo, '999' AS cEnq,",
        "       CASE WHEN C.RECUPERA_IPI = 1 THEN 'SIM' ELSE 'NAO' END AS CRIA_TAG_O,",
        "       M.CODIGO_MATERIAL AS M_CODIGO_MATERIAL, CL.ID_CLASSIFICACAO_FISCAL AS CL_ID_CLASSIFICACAO_FISCAL,",
        "       CL.CODIGO_NCM AS CL_CODIGO_NCM, I.CODIGO_NATUREZA_OPERACAO, I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_TOTAL,",
        "       I.SITUACAO_TRIBUTARIA_ICMS, I.SITUACAO_TRIBUTARIA_IPI, I.SITUACAO_TRIBUTARIA_PIS, I.SITUACAO_TRIBUTARIA_COFINS,",
        "       I.MODALIDADE_ICMS, I.BASE_CALCULO_ICMS, I.REDUCAO_ICMS, I.ALIQUOTA_ICMS_NFE, I.VALOR_ICMS_NFE,",
        "       I.ALIQUOTA_REDUCAO_ICMS_ST, I.BASE_CALCULO_ICMS_ST, I.ALIQUOTA_ICMS_ST, I.VALOR_ICMS_ST,",
        "       I.VALOR_IPI_NFE, I.BASE_CALCULO_IPI, I.ALIQUOTA_IPI_NFE,",
        "       I.BASE_CALCULO_PIS, I.ALIQUOTA_PERCENTUAL_PIS, I.VALOR_PIS_NFE,",
        "       I.BASE_CALCULO_COFINS, I.ALIQUOTA_PERCENTUAL_COFINS, I.VALOR_COFINS_NFE",
        // the one-row configuration first: SQLite keeps a CROSS JOIN's order, so the items are then
        // searched by their invoice's index (after them, it read every item in key order for each invoice)
        "  FROM KAVRO.CONFIG_KAVRO C",
        " CROSS JOIN KAVRO_MAT.ITEM_ENTRADA I",
        " INNER JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
        "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CL ON CL.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL",
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA",
        " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA",
    };
}

// Sets up SQL, fields and handler together; call it before the query is opened.
// defineNotaConsultaItensNFe relies on the fields registered here.
void preparaConsultaNotasNFe(db::Query& Q_NF)
{
    Q_NF.sql() = sqlNotasNFeEntrada();
    // The list must hold each text field that calculaNota defines; a new define there needs its
    // entry here.
    adicionaCalculados(Q_NF, {"id", "cUF", "cNF", "natOp", "serie", "nNF", "dEmi", "dSaiEnt", "cMunFG", "tpImp", "cDV",
                              "tpAmb", "IE", "CNPJ", "cMun", "xMun", "fone", "IEdest", "CNPJdest", "cMundest", "xMundest",
                              "fonedest", "vBC_ICMS", "vICMS", "vBCST_ICMS", "vST", "vProd", "vFrete", "vDesc", "vIPI",
                              "vPIS", "vCOFINS", "vOutro", "vNF", "IE_TRANS", "CPF_CNPJ_TRANS", "qVol", "pesoL", "pesoB",
                              "infCpl"});
    // Registered apart from the text fields because the item query receives it as a number.
    Q_NF.addCalculatedField(QLatin1String(kBaseIcmsNotaNFe), db::FieldType::Float);
    Q_NF.autoCalcFields = false;
    Q_NF.onCalcFields = calculaNota;
}

// Same arrangement for the items. SEQUENCIAL_NOTA still has no value afterwards, so
// defineNotaConsultaItensNFe must run before the items are read.
void preparaConsultaItensNFe(db::Query& Q_NFItem)
{
    Q_NFItem.sql() = sqlItensNFeEntrada();
    // Must match the names calculaItem writes. Some, such as vProd and vIPI, also exist in the
    // invoice query, where they are invoice totals and not item amounts.
    adicionaCalculados(Q_NFItem, {"cProd", "NCM", "CFOP", "qCom", "vUnCom", "vProd", "qTrib", "vUnTrib", "CST", "TAG_N",
                                  "modBC", "vBC", "pRedBC", "pICMS", "vICMS", "pRedBCST", "vBCST", "pICMSST", "vICMSST",
                                  "CST_IPI", "TAG_O07_O08", "vIPI", "vBCIPI", "pIPI", "CST_PIS", "TAG_Q", "vBC_PIS", "pPIS",
                                  "vPIS", "qBCProd", "vAliqProd", "CST_CONFINS", "TAG_S", "vBC_COFINS", "pCOFINS",
                                  "vCOFINS", "qBCProd_COFINS", "vAliqProd_COFINS"});
    Q_NFItem.autoCalcFields = false;
    Q_NFItem.onCalcFields = calculaItem;
}

// Points the item query at the current row of the invoice query. Call it again for each invoice,
// once that row's calculated fields are filled and before its items are read. Q_NF must have been
// set up by preparaConsultaNotasNFe, which registers nNF and the ICMS base.
void defineNotaConsultaItensNFe(db::Query& Q_NFItem, const db::Query& Q_NF)
{
    Q_NFItem.paramByName("SEQUENCIAL_NOTA").setAsFloat(Q_NF.findField("SEQUENCIAL_NOTA")->asFloat());
    Q_NFItem.setProperty(kNumeroNotaItens, Q_NF.findField("nNF")->asString());
    Q_NFItem.setProperty(kBaseIcmsItens, Q_NF.findField(QLatin1String(kBaseIcmsNotaNFe))->asFloat());
}

} // namespace kavro::edoc
