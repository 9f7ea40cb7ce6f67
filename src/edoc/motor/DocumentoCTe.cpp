/*
 * Builds the TX2 text of a CT-e out of SQL: the queries alias their columns with the TX2 tag
 * names, so the shared TX2 writer can print a row as tags. The header is a union with one branch
 * for each layout, and the document's version decides which branch answers. gerarTX2CTe opens the
 * header, takes the access key from it, opens it again when a hash of that key is wanted, writes
 * the header and then the child groups, and finally stores a copy. dadosValidacaoDocumentoCTe runs
 * the same header and vehicle queries to feed the validation.
 */
#include "edoc/motor/DocumentoCTe.h"

#include "core/U_Utilitarios_Hash.h"
#include "edoc/motor/DocumentoTX2.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDateTime>

#include <array>

namespace kavro::edoc {
namespace {

const QString kChaveInvalidaCTe = QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!");
const QString kHomologacaoCTe = QStringLiteral("'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'");

// V200 stands for any version text other than 3.00 and 4.00, not just for 2.00.
enum class LayoutCTe { V200, V300, V400 };

// The rows of one layout in a query over V_CTE V.
QString condicaoLayoutCTe(LayoutCTe l)
{
    // The three conditions exclude each other, so a CT-e is answered by one branch of a union at
    // most. A null VERSAO_LAYOUT satisfies none of them, because comparing with NULL is never true
    // in SQL; the header then comes back empty and gerarTX2CTe raises its key error.
    switch (l) {
    case LayoutCTe::V300: return QStringLiteral("V.VERSAO_LAYOUT = '3.00'");
    case LayoutCTe::V400: return QStringLiteral("V.VERSAO_LAYOUT = '4.00'");
    case LayoutCTe::V200: break;
    }
    return QStringLiteral("V.VERSAO_LAYOUT NOT IN ('3.00', '4.00')");
}
// Must stay the same condition as the V200 case above. The group queries use it on its own, and
// negated, to split rows between the 2.00 shape and the later ones.
const QString kLayout200CTe = QStringLiteral("V.VERSAO_LAYOUT NOT IN ('3.00', '4.00')");

QString dec2CTe(const QString& e) { return decimaisSqlTX2(e, 2); }
QString inteiroCTe(const QString& e) { return inteiroSqlTX2(e); }
QString digCTe(const QString& e) { return digitosSqlTX2(e); }
// A whole number left-padded with zeros.
QString znCTe(const QString& e, int n) { return zerosSqlTX2(QStringLiteral("CAST(%1 AS INTEGER)").arg(e), n); }
QString quandoCTe(const QString& condicao, const QString& valor)
{
    // There is no ELSE, so the column is NULL when the condition is false and also when it is
    // NULL. Conditions over nullable columns therefore need a COALESCE wherever null should count
    // as a definite value.
    return QStringLiteral("CASE WHEN %1 THEN %2 END").arg(condicao, valor);
}

// The columns of the header of one layout, in the order of the tags; the last is the unwritten key.
class CabecalhoCTe {
public:
    explicit CabecalhoCTe(LayoutCTe l) : l_(l) {}
    bool v2() const { return l_ == LayoutCTe::V200; }
    bool v4() const { return l_ == LayoutCTe::V400; }
    // The alias is quoted so that the database keeps the exact case of the tag name. Calls append
    // in order, and that order is the contract between layouts, since a union pairs columns by
    // position and not by alias.
    void tag(const QString& nome, const QString& expressao) { colunas_ << QStringLiteral("%1 AS \"%2\"").arg(expressao, nome); }
    // A tag this layout leaves empty (typed as its branches in the other layouts).
    void nulo(const QString& nome, const char* tipo = "VARCHAR(60)")
    {
        // The cast gives the empty column a type. The default suits text tags; a date tag must
        // pass DATE, or the branches of the union would disagree on the column's type.
        colunas_ << QStringLiteral("CAST(NULL AS %1) AS \"%2\"").arg(QLatin1String(tipo), nome);
    }
    void so2(const QString& nome, const QString& expressao, const char* tipo = "VARCHAR(60)")
    {
        // The column is added in both cases and only its content differs, which keeps the later
        // columns aligned across layouts.
        if (v2())
            tag(nome, expressao);
        else
            nulo(nome, tipo);
    }
    // The name of a party; in homologation the layout's replacement.
    QString nome(const QString& parte) const
    {
        // A null environment counts as 2, homologation. There, layout 4.00 puts the sender's name
        // in place of whichever party is asked for, and the others put the fixed notice, which
        // carries its own SQL quotes. A null name stays null in homologation too, so an absent
        // party does not gain one. With environment 1 the ELSE returns the stored name.
        const QString nome = QStringLiteral("V.%1_RAZAO_SOCIAL").arg(parte);
        return QStringLiteral("CASE WHEN COALESCE(V.TIPO_AMBIENTE, 2) <> 1 AND %1 IS NOT NULL THEN %2 ELSE %1 END")
            .arg(nome, v4() ? QStringLiteral("V.REMETENTE_RAZAO_SOCIAL") : kHomologacaoCTe);
    }
    // Address lines of a party: street, number, complement, district, town code and name, postcode, state.
    void endereco(const QString& p, const QStringList& tags)
    {
        // Expects eight tags in the order street, number, complement, district, town code, town
        // name, postcode, state; they are read by index without a length check. The complement is
        // left null in each layout, but its tag must still be passed. The town code is padded to
        // seven digits, so 12345 would go out as 0012345.
        tag(tags[0], QStringLiteral("V.%1_LOGRADOURO").arg(p));
        tag(tags[1], QStringLiteral("V.%1_NUMERO").arg(p));
        nulo(tags[2]);
        tag(tags[3], QStringLiteral("V.%1_BAIRRO").arg(p));
        tag(tags[4], znCTe(QStringLiteral("V.%1_MUNICIPIO_CODIGO").arg(p), 7));
        tag(tags[5], QStringLiteral("V.%1_MUNICIPIO_NOME").arg(p));
        tag(tags[6], QStringLiteral("V.%1_CEP").arg(p));
        tag(tags[7], QStringLiteral("V.%1_UF").arg(p));
    }
    void pais(const QString& p, const QString& codigo, const QString& nome)
    {
        tag(codigo, inteiroCTe(QStringLiteral("V.%1_PAIS_CODIGO").arg(p)));
        tag(nome, QStringLiteral("V.%1_PAIS_NOME").arg(p));
    }
    QString colunas() const { return colunas_.join(QStringLiteral(", ")); }

private:
    LayoutCTe l_;
    QStringList colunas_;
};

QString indicadorIECTe(const QString& parte)
{
    // The order of the tests matters: a party flagged as no ICMS contributor gets 9 whatever its
    // registration says, then ISENTO in any case or spacing gives 2, and the rest get 1. A null
    // contributor flag does not satisfy the first test and so goes on to the registration.
    return QStringLiteral("CASE WHEN V.%1_CONTRIBUINTE_ICMS <> 1 THEN '9' WHEN UPPER(TRIM(V.%1_IE)) = 'ISENTO' THEN '2' ELSE '1' END").arg(parte);
}

QString sqlCabecalhoLayoutCTe(LayoutCTe l)
{
    // Runs once for each layout and must add the same number of columns in the same order each
    // time. Where a layout lacks a tag, the branch calls nulo with that tag instead of leaving it
    // out; a tag added under one layout only would shift the columns after it and break the union.
    CabecalhoCTe c(l);
    const QString tipo = QStringLiteral("V.TIPO_CTE");
    const QString normalOuSubstituto = QStringLiteral("V.TIPO_CTE IN (0, 3)");
    // The V200 branch also takes other old version texts, so it writes a fixed 2.00 instead of
    // repeating the stored text.
    const QString versao = c.v2() ? QStringLiteral("'2.00'") : QStringLiteral("V.VERSAO_LAYOUT");
    // identification
    c.tag(QStringLiteral("versao_2"), versao);
    // gerarTX2CTe reads the access key back from this column by skipping the three letters of the
    // prefix, so the prefix and that offset must change together.
    c.tag(QStringLiteral("id_3"), QStringLiteral("'CTe' || V.CHAVE_ACESSO"));
    c.tag(QStringLiteral("cUF_5"), QStringLiteral("SUBSTR(V.CHAVE_ACESSO, 1, 2)"));
    // The parts are cut out of the 44-character access key, so they cannot disagree with it: the
    // state code is characters 1 to 2, the numeric code 36 to 43, and the check digit is character
    // 44.
    c.tag(QStringLiteral("cCT_6"), QStringLiteral("SUBSTR(V.CHAVE_ACESSO, 36, 8)"));
    c.tag(QStringLiteral("CFOP_7"), inteiroCTe(QStringLiteral("V.CFOP")));
    c.tag(QStringLiteral("natOp_8"), QStringLiteral("V.NATUREZA_OPERACAO"));
    c.so2(QStringLiteral("forpag_9"), inteiroCTe(QStringLiteral("V.FORMA_PAGAMENTO")));
    c.tag(QStringLiteral("mod_10"), QStringLiteral("V.MODELO"));
    c.tag(QStringLiteral("serie_11"), QStringLiteral("V.SERIE"));
    c.tag(QStringLiteral("nCT_12"), inteiroCTe(QStringLiteral("V.NUMERO_DOCUMENTO")));
    // The date-time arrives as text already formatted by datasCTe. Layouts 3.00 and 4.00 append
    // the stored time zone: 2024-01-31T08:15:00 with -03:00 gives 2024-01-31T08:15:00-03:00. A
    // null zone appends nothing, so the value itself survives.
    c.tag(QStringLiteral("dhEmi_13"), c.v2() ? QStringLiteral("CAST(:dhEmi AS VARCHAR(25))")
                                            : QStringLiteral("CAST(:dhEmi AS VARCHAR(25)) || COALESCE(V.FUSO_HORARIO, '')"));
    c.tag(QStringLiteral("tpImp_14"), inteiroCTe(QStringLiteral("V.TIPO_IMPRESSAO")));
    c.tag(QStringLiteral("tpEmis_15"), inteiroCTe(QStringLiteral("V.FORMA_EMISSAO")));
    c.tag(QStringLiteral("cDV_16"), QStringLiteral("SUBSTR(V.CHAVE_ACESSO, 44, 1)"));
    c.tag(QStringLiteral("tpAmb_17"), inteiroCTe(QStringLiteral("V.TIPO_AMBIENTE")));
    c.tag(QStringLiteral("tpCTE_18"), inteiroCTe(tipo));
    // The complemented key takes a different route in each layout: this header column in 3.00, the
    // header's chave_467 in 2.00, and a row of the infCTeComp group in 4.00. Outside 3.00 the
    // column is therefore a null placeholder.
    if (l == LayoutCTe::V300)
        c.tag(QStringLiteral("chCTE_1414"), quandoCTe(QStringLiteral("V.TIPO_CTE = 1"), QStringLiteral("V.CHAVE_ACESSO_COMPLEMENTO")));
    else
        c.nulo(QStringLiteral("chCTE_1414"));
    c.tag(QStringLiteral("procEmi_19"), inteiroCTe(QStringLiteral("V.PROCESSO_EMISSAO")));
    c.tag(QStringLiteral("verProc_20"), QStringLiteral("V.PROCESSO_EMISSAO_VERSAO"));
    c.so2(QStringLiteral("RefCTE_21"), QStringLiteral("V.CHAVE_ACESSO_REFERENCIADO"));
    // The three places share the same trio of tags. The empty prefix is a marker, not a place: it
    // puts the modal and service type between the sending town and the start town, where the
    // column order needs them.
    for (const auto& [prefixo, tags] : std::vector<std::pair<QString, QStringList>>{
             {QStringLiteral("ENVIO"), {QStringLiteral("cMunEnv_672"), QStringLiteral("xMunEnv_673"), QStringLiteral("UFEnv_674")}},
             {QString(), {}},
             {QStringLiteral("INICIO"), {QStringLiteral("cMunIni_27"), QStringLiteral("xMunIni_28"), QStringLiteral("UFini_29")}},
             {QStringLiteral("FIM"), {QStringLiteral("cMunFim_30"), QStringLiteral("xMunFim_31"), QStringLiteral("UFFim_32")}}}) {
        if (prefixo.isEmpty()) {
            c.tag(QStringLiteral("modal_25"), QStringLiteral("V.MODAL"));
            c.tag(QStringLiteral("tpServ_26"), inteiroCTe(QStringLiteral("V.TIPO_SERVICO")));
            continue;
        }
        c.tag(tags[0], znCTe(QStringLiteral("V.%1_MUNICIPIO_CODIGO").arg(prefixo), 7));
        c.tag(tags[1], QStringLiteral("V.%1_MUNICIPIO_NOME").arg(prefixo));
        c.tag(tags[2], QStringLiteral("V.%1_UF").arg(prefixo));
    }
    c.tag(QStringLiteral("retira_33"), inteiroCTe(QStringLiteral("V.RETIRA")));
    // The taker's role selects whose registration is judged: 0 to 3 point to a party already on
    // the CT-e, 4 to the taker's own data. Another role, or none, gives null.
    if (c.v2())
        c.nulo(QStringLiteral("indIEToma_1406"));
    else
        c.tag(QStringLiteral("indIEToma_1406"),
              QStringLiteral("CASE V.TOMADOR_PAPEL WHEN 0 THEN %1 WHEN 1 THEN %2 WHEN 2 THEN %3 WHEN 3 THEN %4 WHEN 4 THEN %5 END")
                  .arg(indicadorIECTe(QStringLiteral("REMETENTE")), indicadorIECTe(QStringLiteral("EXPEDIDOR")),
                       indicadorIECTe(QStringLiteral("RECEBEDOR")), indicadorIECTe(QStringLiteral("DESTINATARIO")),
                       indicadorIECTe(QStringLiteral("TOMADOR"))));
    // Roles 0 to 3 fill toma_36 and role 4 fills toma_38, never both. Role 3 writes 3 here and
    // leaves toma_38 and the taker's address columns null, because that party's data is written in
    // its own section.
    c.tag(QStringLiteral("toma_36"), quandoCTe(QStringLiteral("V.TOMADOR_PAPEL BETWEEN 0 AND 3"), inteiroCTe(QStringLiteral("V.TOMADOR_PAPEL"))));
    // the other taker (role 4)
    const QString outro = QStringLiteral("V.TOMADOR_PAPEL = 4");
    c.tag(QStringLiteral("toma_38"), quandoCTe(outro, QStringLiteral("'4'")));
    // Pairs each tag with the TOMADOR column behind it. A null column name marks a tag with no
    // source, the address complement, which still needs its place in the column order.
    for (const auto& [t, coluna] : std::vector<std::pair<const char*, const char*>>{
             {"cnpj_39", "CNPJ"}, {"cpf_40", "CPF"}, {"IE_41", "IE"}, {"xNome_42", "RAZAO_SOCIAL"}, {"xFant_43", "FANTASIA"},
             {"fone_44", "FONE"}, {"xlgr_46", "LOGRADOURO"}, {"nro_47", "NUMERO"}, {"xcpl_48", nullptr}, {"xBairro_49", "BAIRRO"},
             {"cMun_50", "MUNICIPIO_CODIGO"}, {"xMun_51", "MUNICIPIO_NOME"}, {"cep_52", "CEP"}, {"uf_53", "UF"},
             {"cPais_54", "PAIS_CODIGO"}, {"xPais_55", "PAIS_NOME"}, {"Email_601", "EMAIL"}}) {
        if (!coluna) {
            c.nulo(QLatin1String(t));
            continue;
        }
        QString e = QStringLiteral("V.TOMADOR_") + QLatin1String(coluna);
        // Only the town and country codes need number formatting; the other columns go out as
        // stored.
        if (QLatin1String(coluna) == QLatin1String("MUNICIPIO_CODIGO"))
            e = znCTe(e, 7);
        else if (QLatin1String(coluna) == QLatin1String("PAIS_CODIGO"))
            e = inteiroCTe(e);
        c.tag(QLatin1String(t), quandoCTe(outro, e));
    }
    // An empty bound text becomes NULL, so a CT-e without a contingency date has a null tag and
    // not a blank one.
    c.tag(QStringLiteral("dhCont_602"), QStringLiteral("NULLIF(CAST(:dhCont AS VARCHAR(25)), '')"));
    c.tag(QStringLiteral("xJust_603"), QStringLiteral("V.CONTINGENCIA_JUSTIFICATIVA"));
    c.tag(QStringLiteral("xObs_87"), QStringLiteral("V.OBSERVACOES_GERAIS"));
    // issuer
    c.tag(QStringLiteral("cnpj_95"), QStringLiteral("V.EMITENTE_CNPJ"));
    c.tag(QStringLiteral("ie_96"), QStringLiteral("V.EMITENTE_IE"));
    c.tag(QStringLiteral("xNome_97"), c.nome(QStringLiteral("EMITENTE")));
    c.tag(QStringLiteral("xFant_98"), QStringLiteral("V.EMITENTE_FANTASIA"));
    c.endereco(QStringLiteral("EMITENTE"), {QStringLiteral("xLgr_100"), QStringLiteral("nro_101"), QStringLiteral("xCpl_102"),
                                            QStringLiteral("xBairro_103"), QStringLiteral("cMun_104"), QStringLiteral("xMun_105"),
                                            QStringLiteral("cep_106"), QStringLiteral("uf_107")});
    c.tag(QStringLiteral("fone_110"), QStringLiteral("V.EMITENTE_FONE"));
    if (c.v4())
        c.tag(QStringLiteral("CRT_1573"), inteiroCTe(QStringLiteral("V.REGIME_TRIBUTARIO")));
    else
        c.nulo(QStringLiteral("CRT_1573"));
    // sender
    c.tag(QStringLiteral("cnpj_112"), QStringLiteral("V.REMETENTE_CNPJ"));
    c.tag(QStringLiteral("cpf_113"), QStringLiteral("V.REMETENTE_CPF"));
    c.tag(QStringLiteral("ie_114"), QStringLiteral("V.REMETENTE_IE"));
    c.tag(QStringLiteral("xNome_115"), c.nome(QStringLiteral("REMETENTE")));
    c.tag(QStringLiteral("xFant_116"), QStringLiteral("V.REMETENTE_FANTASIA"));
    c.tag(QStringLiteral("fone_117"), QStringLiteral("V.REMETENTE_FONE"));
    c.endereco(QStringLiteral("REMETENTE"), {QStringLiteral("xLgr_119"), QStringLiteral("nro_120"), QStringLiteral("xCpl_121"),
                                             QStringLiteral("xBairro_122"), QStringLiteral("cMun_123"), QStringLiteral("xMun_124"),
                                             QStringLiteral("cep_125"), QStringLiteral("uf_126")});
    c.pais(QStringLiteral("REMETENTE"), QStringLiteral("cPais_127"), QStringLiteral("xPais_128"));
    c.tag(QStringLiteral("email_604"), QStringLiteral("V.REMETENTE_EMAIL"));
    // dispatcher and receiver: no name without a document
    const std::vector<std::pair<QString, int>> intermediarios{{QStringLiteral("EXPEDIDOR"), 165}, {QStringLiteral("RECEBEDOR"), 182}};
    // The tag numbers are the base plus an offset, so both parties share one body. With base 165
    // the dispatcher gets cnpj_165, fone_169, xLgr_171 and xPais_180; with base 182 the receiver
    // gets cnpj_182, fone_186, xLgr_188 and xPais_197. Offset 5 is unused. Changing an offset
    // moves the tag of both parties.
    for (const auto& [p, n] : intermediarios) {
        // The number is copied into a capture of its own, since a structured binding cannot be
        // captured directly before C++20.
        auto t = [n = n](const char* nome, int d) { return QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(n + d); };
        c.tag(t("cnpj", 0), QStringLiteral("V.%1_CNPJ").arg(p));
        c.tag(t("cpf", 1), QStringLiteral("V.%1_CPF").arg(p));
        c.tag(t("ie", 2), QStringLiteral("V.%1_IE").arg(p));
        c.tag(t("xNome", 3), QStringLiteral("CASE WHEN V.%1_CNPJ IS NULL AND V.%1_CPF IS NULL THEN NULL ELSE %2 END").arg(p, c.nome(p)));
        c.tag(t("fone", 4), QStringLiteral("V.%1_FONE").arg(p));
        c.endereco(p, {t("xLgr", 6), t("nro", 7), t("xCpl", 8), t("xBairro", 9), t("cMun", 10), t("xMun", 11), t("CEP", 12), t("UF", 13)});
        c.pais(p, t("cpais", 14), t("xPais", 15));
    }
    // recipient
    c.tag(QStringLiteral("cnpj_199"), QStringLiteral("V.DESTINATARIO_CNPJ"));
    c.tag(QStringLiteral("cpf_200"), QStringLiteral("V.DESTINATARIO_CPF"));
    c.tag(QStringLiteral("ie_201"), QStringLiteral("V.DESTINATARIO_IE"));
    c.tag(QStringLiteral("xNome_202"), c.nome(QStringLiteral("DESTINATARIO")));
    c.tag(QStringLiteral("fone_203"), QStringLiteral("V.DESTINATARIO_FONE"));
    c.nulo(QStringLiteral("isuf_204"));
    c.endereco(QStringLiteral("DESTINATARIO"), {QStringLiteral("xLgr_206"), QStringLiteral("nro_207"), QStringLiteral("xCpl_208"),
                                                QStringLiteral("xBairro_209"), QStringLiteral("cMun_210"), QStringLiteral("xMun_211"),
                                                QStringLiteral("cep_212"), QStringLiteral("uf_213")});
    c.pais(QStringLiteral("DESTINATARIO"), QStringLiteral("cPais_214"), QStringLiteral("xPais_215"));
    c.tag(QStringLiteral("email_608"), QStringLiteral("V.DESTINATARIO_EMAIL"));
    // pick-up place (2.00)
    const QString retirada = QStringLiteral("V.RETIRADA_DIFERENTE = 1");
    // One tag takes either document: the CNPJ if there is one, otherwise the CPF. The pick-up data
    // is written only when the CT-e marks a different pick-up place.
    c.so2(QStringLiteral("cnpj_217"), quandoCTe(retirada, QStringLiteral("COALESCE(V.RETIRADA_CNPJ, V.RETIRADA_CPF)")));
    c.so2(QStringLiteral("xNome_219"), quandoCTe(retirada, QStringLiteral("V.RETIRADA_RAZAO_SOCIAL")));
    c.so2(QStringLiteral("xLgr_220"), quandoCTe(retirada, QStringLiteral("V.RETIRADA_LOGRADOURO")));
    c.so2(QStringLiteral("nro_221"), quandoCTe(retirada, QStringLiteral("V.RETIRADA_NUMERO")));
    c.so2(QStringLiteral("xBairro_223"), quandoCTe(retirada, QStringLiteral("V.RETIRADA_BAIRRO")));
    c.so2(QStringLiteral("cMun_224"), quandoCTe(retirada, znCTe(QStringLiteral("V.RETIRADA_MUNICIPIO_CODIGO"), 7)));
    c.so2(QStringLiteral("xMun_225"), quandoCTe(retirada, QStringLiteral("V.RETIRADA_MUNICIPIO_NOME")));
    c.so2(QStringLiteral("uf_226"), quandoCTe(retirada, QStringLiteral("V.RETIRADA_UF")));
    // values
    c.tag(QStringLiteral("vTPrest_228"), dec2CTe(QStringLiteral("V.VALOR_PRESTACAO_SERVICO_TOTAL")));
    c.tag(QStringLiteral("vRec_229"), dec2CTe(QStringLiteral("V.VALOR_RECEBER")));
    // ICMS by CST, outside the Simples Nacional
    auto cst = [](const QString& cods) {
        // A CT-e under the Simples Nacional fails this test for whatever CST it holds, so the CST
        // groups stay null and only indSN_635 is filled. A null flag counts as 0, outside the
        // regime; with CST 00 it fills cst_609 to vICMS_612.
        return QStringLiteral("COALESCE(V.ICMS_SIMPLES_NACIONAL, 0) <> 1 AND V.ICMS_CST IN (%1)").arg(cods);
    };
    const QString mesmaUF = QStringLiteral("V.INICIO_UF = V.EMITENTE_UF");
    // CST 90 has two destinations: the cst_624 group when the trip starts in the issuer's state,
    // and the OutraUF group when it starts in another. With a null state on either side the
    // comparison is NULL, and so is its negation, so neither group is filled.
    const QString c00 = cst(QStringLiteral("'00'")), c20 = cst(QStringLiteral("'20'")), c40 = cst(QStringLiteral("'40', '41', '51'")),
                  c60 = cst(QStringLiteral("'60'")), c90 = cst(QStringLiteral("'90'")) + QStringLiteral(" AND ") + mesmaUF,
                  c90outra = cst(QStringLiteral("'90'")) + QStringLiteral(" AND NOT (") + mesmaUF + QStringLiteral(")"),
                  c40desonera = c.v2() ? c40 : cst(QStringLiteral("'40', '41', '51', '45'"));
    const QString base = dec2CTe(QStringLiteral("V.ICMS_BASE_CALCULO")), aliquota = dec2CTe(QStringLiteral("V.ICMS_ALIQUOTA")),
                  valor = dec2CTe(QStringLiteral("V.ICMS_VALOR")), reducao = dec2CTe(QStringLiteral("V.ICMS_REDUCAO_BASE"));
    auto desoneracao = [&](const QString& condicao, const char* vTag, const char* bTag) {
        // Layout 2.00 has no relief tags, but two typed nulls still go in at each call to hold the
        // column positions.
        if (c.v2()) {
            c.nulo(QLatin1String(vTag));
            c.nulo(QLatin1String(bTag));
            return;
        }
        c.tag(QLatin1String(vTag), quandoCTe(condicao, dec2CTe(QStringLiteral("V.ICMS_VALOR_DESONERADO"))));
        c.tag(QLatin1String(bTag), quandoCTe(condicao, QStringLiteral("V.ICMS_CODIGO_BENEFICIO")));
    };
    // CST, base reduction, base, rate and value of one ICMS group
    auto icmsComBase = [&](const QString& condicao, const std::array<const char*, 5>& tags) {
        // The values line up with the tag array by index, so callers must give the tags as CST,
        // base reduction, base, rate and value. CST 20 sends its reduction to pRedBC_614 and its
        // value to vICMS_617.
        const QString valores[] = {QStringLiteral("V.ICMS_CST"), reducao, base, aliquota, valor};
        for (size_t i = 0; i < tags.size(); ++i)
            c.tag(QLatin1String(tags[i]), quandoCTe(condicao, valores[i]));
    };
    c.tag(QStringLiteral("cst_609"), quandoCTe(c00, QStringLiteral("V.ICMS_CST")));
    c.tag(QStringLiteral("vBC_610"), quandoCTe(c00, base));
    c.tag(QStringLiteral("pICMS_611"), quandoCTe(c00, aliquota));
    c.tag(QStringLiteral("vICMS_612"), quandoCTe(c00, valor));
    icmsComBase(c20, {"cst_613", "pRedBC_614", "vBC_615", "pICMS_616", "vICMS_617"});
    desoneracao(c20, "vICMSDeson_522", "cBenef_523");
    // CST 40, 41 and 51 share a group without base, rate or value, so only the code is written
    // here; later layouts add the relief amount through the next call.
    c.tag(QStringLiteral("cst_618"), quandoCTe(c40, QStringLiteral("V.ICMS_CST")));
    desoneracao(c40desonera, "vICMSDeson_524", "cBenef_525");
    c.tag(QStringLiteral("cst_619"), quandoCTe(c60, QStringLiteral("V.ICMS_CST")));
    c.tag(QStringLiteral("vBCSTRet_620"), quandoCTe(c60, dec2CTe(QStringLiteral("V.ICMS_ST_BASE_RETIDO"))));
    c.tag(QStringLiteral("vICMSSTRet_621"), quandoCTe(c60, dec2CTe(QStringLiteral("V.ICMS_ST_VALOR_RETIDO"))));
    c.tag(QStringLiteral("pICMSSTRet_622"), quandoCTe(c60, dec2CTe(QStringLiteral("V.ICMS_ST_ALIQUOTA_RETIDO"))));
    desoneracao(c60, "vICMSDeson_526", "cBenef_527");
    icmsComBase(c90, {"cst_624", "pRedBC_625", "vBC_626", "pICMS_627", "vICMS_628"});
    desoneracao(c90, "vICMSDeson_528", "cBenef_529");
    icmsComBase(c90outra, {"cst_630", "pRedBCOutraUF_631", "vBCOutraUF_632", "pICMSOutraUF_633", "vICMSOutraUF_634"});
    desoneracao(c90outra, "vICMSDeson_530", "cBenef_531");
    c.tag(QStringLiteral("indSN_635"), quandoCTe(QStringLiteral("V.ICMS_SIMPLES_NACIONAL = 1"), QStringLiteral("'1'")));
    c.tag(QStringLiteral("infAdFisco_267"), QStringLiteral("V.OBSERVACOES_FISCO"));
    // cargo and billing (normal and substitute CT-e)
    c.tag(QStringLiteral("vCarga_671"), quandoCTe(normalOuSubstituto, dec2CTe(QStringLiteral("V.VALOR_TOTAL_CARGA"))));
    c.tag(QStringLiteral("proPred_271"), quandoCTe(normalOuSubstituto, QStringLiteral("V.PRODUTO_PREDOMINANTE")));
    c.tag(QStringLiteral("versaoModal_636"), quandoCTe(normalOuSubstituto, versao));
    c.tag(QStringLiteral("nfat_637"), quandoCTe(normalOuSubstituto, inteiroCTe(QStringLiteral("V.NUMERO_DOCUMENTO"))));
    c.tag(QStringLiteral("vOrig_638"), quandoCTe(normalOuSubstituto, dec2CTe(QStringLiteral("V.VALOR_PRESTACAO_SERVICO_TOTAL"))));
    // No discount is taken from the CT-e, which is why vOrig_638 and vLiq_640 carry the same
    // service total.
    c.nulo(QStringLiteral("vDesc_639"));
    c.tag(QStringLiteral("vLiq_640"), quandoCTe(normalOuSubstituto, dec2CTe(QStringLiteral("V.VALOR_PRESTACAO_SERVICO_TOTAL"))));
    // substitute CT-e
    const QString sub = QStringLiteral("V.TIPO_CTE = 3");
    // The conditions narrow step by step: a substitute CT-e, then one whose taker is an ICMS
    // contributor, then one that also gives the data of the taker's document. The keys and
    // document columns below rely on this nesting, so a type 3 CT-e with the taker flag at 0
    // leaves them null even if old values remain in the row.
    const QString contribuinte = sub + QStringLiteral(" AND V.CTESUB_TOMADOR_ICMS = 1");
    const QString documentoTomador = contribuinte + QStringLiteral(" AND V.CTESUB_INF_NFE_CTE_TOMADOR = 1");
    c.tag(QStringLiteral("chcte_452"), quandoCTe(sub, QStringLiteral("V.CHAVE_ACESSO_SUBSTITUIDO")));
    if (c.v4())
        c.tag(QStringLiteral("indAlteraToma_1412"), quandoCTe(sub + QStringLiteral(" AND V.SUBSTITUIDO_OUTRO_TOMADOR = 1"), QStringLiteral("'1'")));
    else
        c.nulo(QStringLiteral("indAlteraToma_1412"));
    c.tag(QStringLiteral("refNFe_454"), quandoCTe(contribuinte + QStringLiteral(" AND V.CTESUB_CHV_NFE_EMITIDO_TOMADOR = 1"), QStringLiteral("V.CTESUB_CHAVE_NFE")));
    if (c.v4())
        c.nulo(QStringLiteral("refCTe_463"));
    else
        c.tag(QStringLiteral("refCTe_463"), quandoCTe(contribuinte + QStringLiteral(" AND V.CTESUB_CHV_CTE_EMITIDO_TOMADOR = 1"), QStringLiteral("V.CTESUB_CHAVE_CTE")));
    c.tag(QStringLiteral("cnpj_456"), quandoCTe(documentoTomador, QStringLiteral("V.CTESUB_CNPJ")));
    c.tag(QStringLiteral("mod_457"), quandoCTe(documentoTomador, QStringLiteral("V.CTESUB_MODELO")));
    c.tag(QStringLiteral("serie_458"), quandoCTe(documentoTomador, QStringLiteral("V.CTESUB_SERIE")));
    c.tag(QStringLiteral("nro_460"), quandoCTe(documentoTomador, inteiroCTe(QStringLiteral("V.CTESUB_NUMERO"))));
    c.tag(QStringLiteral("valor_461"), quandoCTe(documentoTomador, dec2CTe(QStringLiteral("V.CTESUB_VALOR"))));
    c.tag(QStringLiteral("dEmi_462"), quandoCTe(documentoTomador, QStringLiteral("V.CTESUB_DATA_EMISSAO")));
    // The counterpart of the contributor case: the annulment key is used when the taker is not an
    // ICMS contributor, and a null flag counts as not. It goes out in 2.00 only.
    c.so2(QStringLiteral("refCTeAnu_465"), quandoCTe(sub + QStringLiteral(" AND COALESCE(V.CTESUB_TOMADOR_ICMS, 0) <> 1"), QStringLiteral("V.CTESUB_CHAVE_ANULACAO")));
    // annulment (2.00 and 3.00)
    if (c.v4()) {
        c.nulo(QStringLiteral("chCTe_509"));
        // The other branches supply a declaration date in this position, so the null must be a
        // DATE as well.
        c.nulo(QStringLiteral("dEmi_510"), "DATE");
    } else {
        c.tag(QStringLiteral("chCTe_509"), quandoCTe(QStringLiteral("V.TIPO_CTE = 2"), QStringLiteral("V.CHAVE_ACESSO_ANULADO")));
        c.tag(QStringLiteral("dEmi_510"), quandoCTe(QStringLiteral("V.TIPO_CTE = 2"), QStringLiteral("V.DATA_DECLARACAO_ANULACAO")));
    }
    // road modal
    c.tag(QStringLiteral("rntrc_305"), quandoCTe(normalOuSubstituto, QStringLiteral("V.RNTRC")));
    c.so2(QStringLiteral("dPrev_306"), quandoCTe(normalOuSubstituto, QStringLiteral("V.DATA_PREVISTA_ENTREGA")), "DATE");
    c.so2(QStringLiteral("lota_307"), quandoCTe(normalOuSubstituto, inteiroCTe(QStringLiteral("V.LOTACAO"))));
    c.so2(QStringLiteral("CIOT_1001"), QStringLiteral("V.REGISTRO_CIOT"));
    c.tag(QStringLiteral("xNome_354"), QStringLiteral("V.MOTORISTA_NOME"));
    c.tag(QStringLiteral("cpf_355"), digCTe(QStringLiteral("V.MOTORISTA_CPF")));
    c.so2(QStringLiteral("chave_467"), quandoCTe(QStringLiteral("V.TIPO_CTE = 1"), QStringLiteral("V.CHAVE_ACESSO_COMPLEMENTO")));
    // destination-state ICMS
    const QString difal = QStringLiteral("COALESCE(V.DIFA_ALIQUOTA_UF_DESTINO, 0) > 0");
    // The destination rate decides for the whole block. A null or zero rate leaves the eight tags
    // null even if other columns hold amounts; a rate of 18 writes them together, with a zero fund
    // value going out as a number rather than as an absent tag.
    for (const auto& [t, coluna] : std::vector<std::pair<const char*, const char*>>{
             {"vBCUFFim_676", "DIFA_BASE_UF_DESTINO"}, {"pICMSUFFim_677", "DIFA_ALIQUOTA_UF_DESTINO"},
             {"pICMSInter_678", "DIFA_ALIQUOTA_INTERESTADUAL"}, {"pICMSInterPart_679", "DIFA_PERCENTUAL_PARTILHA"},
             {"vICMSUFFim_680", "DIFA_VALOR_UF_DESTINO"}, {"vICMSUFIni_681", "DIFA_VALOR_UF_INICIO"},
             {"pFCPUFFim_682", "DIFA_ALIQUOTA_FCP"}, {"vFCPUFFim_683", "DIFA_VALOR_FCP"}})
        c.tag(QLatin1String(t), quandoCTe(difal, dec2CTe(QStringLiteral("V.") + QLatin1String(coluna))));
    // technical responsible
    const QString hash = QStringLiteral("COALESCE(P.ENVIA_HASH_RESP_TECNICO, 0) = 1");
    c.tag(QStringLiteral("CNPJ_471"), QStringLiteral("P.CNPJ_RESP_TECNICO"));
    c.tag(QStringLiteral("xContato_472"), QStringLiteral("P.CONTATO_RESP_TECNICO"));
    c.tag(QStringLiteral("email_473"), QStringLiteral("P.EMAIL_RESP_TECNICO"));
    c.tag(QStringLiteral("fone_474"), QStringLiteral("P.FONE_RESP_TECNICO"));
    // The identifier and the hash depend on the same switch, so one is not requested without the
    // other. On the first open :hashCSRT is still blank and the hash column is null; gerarTX2CTe
    // fills it on the second.
    c.tag(QStringLiteral("idCSRT_475"), quandoCTe(hash, inteiroCTe(QStringLiteral("P.ID_CSRT_RESP_TECNICO"))));
    c.tag(QStringLiteral("hashCSRT_476"), quandoCTe(hash, QStringLiteral("NULLIF(CAST(:hashCSRT AS VARCHAR(60)), '')")));
    c.tag(QStringLiteral("id_cte"), QStringLiteral("V.ID_CTE"));
    // The parameters are joined from the left, so a company without a parameter row still gets its
    // header, with null technical-responsible tags and no hash. The layout condition closes the
    // WHERE and makes the branch answer only for its own versions.
    return QStringLiteral("SELECT ") + c.colunas()
        + QStringLiteral(" FROM KAVRO_FIS.V_CTE V LEFT JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = V.CODIGO_EMPRESA"
                         " WHERE V.ID_CTE = :id_cte AND ")
        + condicaoLayoutCTe(l);
}

// Q_TagsCTe: one branch a layout.
QString sqlCabecalhoCTe()
{
    // The result takes its column names from the first branch, so the aliases of the 3.00 branch
    // are the tags that get written. UNION ALL is enough because the layout conditions do not
    // overlap.
    return sqlCabecalhoLayoutCTe(LayoutCTe::V300) + QStringLiteral(" UNION ALL ") + sqlCabecalhoLayoutCTe(LayoutCTe::V400)
        + QStringLiteral(" UNION ALL ") + sqlCabecalhoLayoutCTe(LayoutCTe::V200);
}

// A null service type counts as 0 and keeps its documents. Types 3 and 4 leave out the document
// and previous-document groups; the keys of type 4 go out through the multimodal group instead.
const QString kServicoSemDocumentosCTe = QStringLiteral("COALESCE(V.TIPO_SERVICO, 0) NOT IN (3, 4)");

// The previous documents' keys: the trip order's for a CT-e of a trip order, else the CT-e's own.
QString sqlChavesAnterioresCTe(const QString& tag, const QString& servico)
{
    // The two halves cannot both answer: the first joins on the trip order's id and the second
    // demands that this id is null. A CT-e of a trip order without previous documents therefore
    // yields no keys and does not fall back to its own list. The service condition refers to V, an
    // alias both halves must keep. Rows without a key are removed outside the union, and the sort
    // follows the ids.
    return QStringLiteral("SELECT K.CHAVE_ACESSO AS \"%1\", K.ID AS \"ID\" FROM ("
                          " SELECT VD.CHAVE_ACESSO, VD.ID_VIAGEM_PEDIDO_DOCANTERIOR AS ID FROM KAVRO_FIS.VIAGEM_PEDIDO_DOCANTERIOR VD"
                          "   JOIN KAVRO_FIS.V_CTE V ON V.ID_CTE_VIAGEM_PEDIDO = VD.ID_CTE_VIAGEM_PEDIDO"
                          "  WHERE V.ID_CTE = :id_cte AND %2"
                          " UNION ALL"
                          " SELECT D.CHAVE_ACESSO, D.ID_CTE_DOCANTERIOR FROM KAVRO_FIS.CTE_DOCANTERIOR D"
                          "   JOIN KAVRO_FIS.V_CTE V ON V.ID_CTE = D.ID_CTE"
                          "  WHERE D.ID_CTE = :id_cte AND V.ID_CTE_VIAGEM_PEDIDO IS NULL AND %2) K"
                          " WHERE K.CHAVE_ACESSO IS NOT NULL ORDER BY K.ID")
        .arg(tag, servico);
}

// The issuer of the previous documents: the party of the role (the trip order's, else the CT-e's); for
// a CT-e without trip order and without a role, the CNPJ inside each key with its entity.
QString sqlEmissorAnteriorCTe()
{
    auto parte = [](const char* coluna) {
        // Turns the role into the matching party's column, with the same role numbers as the
        // taker. It reads from X, so it works only inside the subquery that defines PAPEL.
        return QStringLiteral("CASE X.PAPEL WHEN 0 THEN X.REMETENTE_%1 WHEN 1 THEN X.EXPEDIDOR_%1 WHEN 2 THEN X.RECEBEDOR_%1"
                              " WHEN 3 THEN X.DESTINATARIO_%1 WHEN 4 THEN X.TOMADOR_%1 END")
            .arg(QLatin1String(coluna));
    };
    // In the 44-character access key the issuer's CNPJ follows two digits of state and four of
    // year and month, so it fills positions 7 to 20.
    const QString cnpjChave = QStringLiteral("SUBSTR(D.CHAVE_ACESSO, 7, 14)");
    // The first half needs a role and at least one key to send, hence the EXISTS over the same key
    // query. The second applies only without trip order and without role, and gives one row for
    // each CNPJ found in the keys; MAX collapses several entities with that CNPJ into one. Its
    // ORDEM is the lowest document id, so keys stored as 12 and 15 under different issuers put the
    // issuer of 12 first. A trip order with keys but no role gives no issuer row.
    return QStringLiteral("SELECT E.CNPJ AS \"CNPJ_284\", E.IE AS \"IE_286\", E.UF AS \"UF_287\", E.NOME AS \"xNome_288\", E.ORDEM AS \"ORDEM\""
                          " FROM ("
                          " SELECT %1 AS CNPJ, %2 AS IE, %3 AS UF, %4 AS NOME, 0 AS ORDEM FROM ("
                          "   SELECT V.*, CASE WHEN V.ID_CTE_VIAGEM_PEDIDO IS NOT NULL THEN V.VIAGEM_EMISSOR_DOC_ANTERIOR"
                          "          ELSE V.EMISSOR_DOC_ANTERIOR_PAPEL END AS PAPEL"
                          "     FROM KAVRO_FIS.V_CTE V WHERE V.ID_CTE = :id_cte AND %5) X"
                          "  WHERE X.PAPEL IS NOT NULL AND EXISTS (%6)"
                          " UNION ALL"
                          " SELECT %7, MAX(EN.RG_INSCRICAO), MAX(EN.UF), MAX(EN.NOME), MIN(D.ID_CTE_DOCANTERIOR)"
                          "   FROM KAVRO_FIS.CTE_DOCANTERIOR D JOIN KAVRO_FIS.V_CTE V ON V.ID_CTE = D.ID_CTE"
                          "   LEFT JOIN KAVRO_VEN.ENTIDADE EN ON %8 = %7"
                          "  WHERE D.ID_CTE = :id_cte AND D.CHAVE_ACESSO IS NOT NULL AND V.ID_CTE_VIAGEM_PEDIDO IS NULL"
                          "    AND V.EMISSOR_DOC_ANTERIOR_PAPEL IS NULL AND %5"
                          "  GROUP BY %7) E ORDER BY E.ORDEM")
        .arg(parte("CNPJ"), parte("IE"), parte("UF"), parte("RAZAO_SOCIAL"), kServicoSemDocumentosCTe,
             sqlChavesAnterioresCTe(QStringLiteral("CHAVE"), kServicoSemDocumentosCTe), cnpjChave,
             digCTe(QStringLiteral("EN.CPF_CNPJ")));
}

// Vehicles: the 2.00 veic lines or the ObsCont plate, traction units first, then at most four.
QString sqlVeiculosCTe()
{
    const QString terceiro = QStringLiteral("VE.TIPO_PROPRIEDADE_VEICULO = 'T'");
    // A null or 00 wheel type gives 1 and any other gives 0. The value is both the tpVeic_339 tag
    // and the sort column, and the descending sort puts the rows with 1 first.
    const QString tracao = QStringLiteral("CASE WHEN COALESCE(VE.TIPO_RODADO, '00') = '00' THEN '1' ELSE '0' END");
    const QString tags = QStringLiteral("\"cInt_332\", \"renavam_333\", \"placa_334\", \"tara_335\", \"capKG_336\", \"capM3_337\", \"tpProp_338\","
                                        " \"tpVeic_339\", \"tpRod_340\", \"tpCar_341\", \"uf_342\", \"CPF_344\", \"CNPJ_345\", \"RNTRC_346\","
                                        " \"xNome_347\", \"IE_348\", \"UF_349\", \"tpProp_350\", \"xCampo_89\", \"xTexto_90\"");
    // The owner's data is written only for a third-party vehicle, type T. The person type then
    // decides the tag: F fills the CPF padded to 11 digits and J the CNPJ padded to 14, with the
    // other left null. Punctuation is stripped before padding, as it would count towards the
    // length. The column order must match the list in tags, with ORDEM last.
    const QString layout200 =
        QStringLiteral("SELECT VE.CODIGO_INTERNO AS \"cInt_332\", %1 AS \"renavam_333\", VE.PLACA AS \"placa_334\", %2 AS \"tara_335\","
                       " %3 AS \"capKG_336\", %4 AS \"capM3_337\", VE.TIPO_PROPRIEDADE_VEICULO AS \"tpProp_338\", %5 AS \"tpVeic_339\","
                       " VE.TIPO_RODADO AS \"tpRod_340\", COALESCE(VE.TIPO_CARROCERIA, '00') AS \"tpCar_341\", VE.UF AS \"uf_342\",")
            .arg(zerosSqlTX2(QStringLiteral("VE.RENAVAM"), 9), inteiroCTe(QStringLiteral("VE.TARA")), inteiroCTe(QStringLiteral("VE.CAPACIDADE_KG")),
                 inteiroCTe(QStringLiteral("COALESCE(VE.CAPACIDADE_M3, 0)")), tracao)
        + QStringLiteral(" %1 AS \"CPF_344\", %2 AS \"CNPJ_345\", %3 AS \"RNTRC_346\", %4 AS \"xNome_347\", %5 AS \"IE_348\","
                         " %6 AS \"UF_349\", %7 AS \"tpProp_350\", CAST(NULL AS VARCHAR(20)) AS \"xCampo_89\","
                         " CAST(NULL AS VARCHAR(20)) AS \"xTexto_90\", %8 AS ORDEM")
              .arg(quandoCTe(terceiro + QStringLiteral(" AND VE.TIPO_PROPRIETARIO = 'F'"), zerosSqlTX2(digCTe(QStringLiteral("VE.PROPRIETARIO_CPF_CNPJ")), 11)),
                   quandoCTe(terceiro + QStringLiteral(" AND VE.TIPO_PROPRIETARIO = 'J'"), zerosSqlTX2(digCTe(QStringLiteral("VE.PROPRIETARIO_CPF_CNPJ")), 14)),
                   quandoCTe(terceiro, zerosSqlTX2(QStringLiteral("VE.PROPRIETARIO_RNTRC"), 8)), quandoCTe(terceiro, QStringLiteral("VE.PROPRIETARIO_NOME")),
                   quandoCTe(terceiro, QStringLiteral("CASE WHEN UPPER(TRIM(VE.PROPRIETARIO_IE)) = 'ISENTO' THEN 'ISENTO' ELSE %1 END")
                                        .arg(digCTe(QStringLiteral("VE.PROPRIETARIO_IE")))),
                   quandoCTe(terceiro, QStringLiteral("VE.PROPRIETARIO_UF")), quandoCTe(terceiro, QStringLiteral("'2'")), tracao);
    // The eighteen nulls stand for the columns from cInt_332 to tpProp_350. With the field name,
    // the plate and the sort column they make 21 columns, as many as the 2.00 shape; a column
    // added there needs one more null here.
    QStringList nulos;
    for (int i = 0; i < 18; ++i)
        nulos << QStringLiteral("CAST(NULL AS VARCHAR(20))");
    const QString layoutObs = QStringLiteral("SELECT %1, 'PLACA', VE.PLACA, %2").arg(nulos.join(QStringLiteral(", ")), tracao);
    const QString origem = QStringLiteral(" FROM KAVRO_FIS.CTE_VEICULO VE JOIN KAVRO_FIS.V_CTE V ON V.ID_CTE = VE.ID_CTE"
                                          " WHERE VE.ID_CTE = :id_cte AND V.TIPO_CTE IN (0, 3) AND ");
    // A CT-e meets one of the two layout conditions, so its vehicles come out in one shape. UNION
    // without ALL also merges rows equal in all columns, so a repeated vehicle takes one place.
    // The numbering runs after that, and of five distinct vehicles the fifth is dropped. The sort
    // looks at both plate columns because each shape fills a different one.
    return QStringLiteral("SELECT %1, R.RN AS \"RN\" FROM ("
                          " SELECT U.*, ROW_NUMBER() OVER (ORDER BY U.ORDEM DESC, COALESCE(U.\"placa_334\", U.\"xTexto_90\")) AS RN FROM ("
                          "%2%3%4 UNION %5%3NOT (%4)) U) R WHERE R.RN <= 4 ORDER BY R.RN")
        .arg(tags, layout200, origem, kLayout200CTe, layoutObs);
}

GrupoTX2 grupoCTe(const QString& nome, const QString& sql)
{
    // The opening and closing commands come from the group name: Comp gives incluirComp and
    // salvarComp. The name must therefore be spelled exactly as the TX2 command expects, capitals
    // included.
    return grupoTX2(sql, LinhasGrupoTX2::Todas, QStringLiteral("incluir") + nome, QStringLiteral("salvar") + nome);
}

// A row whose xCampo_89 is filled is an ObsCont group.
void obsContCTe(GrupoTX2& g)
{
    // The choice is made from the row being read, so one query can serve two kinds of group. A
    // query without the column, or a null in it, keeps the normal commands.
    g.usaAlternativa = [](const db::Query& q) {
        const db::Field* f = q.findField(QStringLiteral("xCampo_89"));
        return f && !f->isNull();
    };
    g.aberturaAlternativa = {QStringLiteral("incluirObsCont")};
    g.fechamentoAlternativa = {QStringLiteral("salvarObsCont")};
}

std::vector<GrupoTX2> gruposCTe()
{
    // Brings its own WHERE, so a query that uses it can only add conditions with AND. The
    // placeholder is the alias of the child table and appears twice.
    const QString daCTe = QStringLiteral(" JOIN KAVRO_FIS.V_CTE V ON V.ID_CTE = %1.ID_CTE WHERE %1.ID_CTE = :id_cte");
    std::vector<GrupoTX2> g;
    // 2, 3: documents
    const QString papel = QStringLiteral("D.MODELO <> 55");
    // The pick-up columns need a paper invoice, a different pick-up place and layout 2.00
    // together. In later layouts they are null although the query still returns them.
    const QString retirada = papel + QStringLiteral(" AND V.RETIRADA_DIFERENTE = 1 AND ") + kLayout200CTe;
    // One query covers both kinds of invoice. A model 55 row fills only the key and the PIN and
    // goes out as InfNFe; a model 1 or 4 row fills mod_605 and the invoice columns and goes out as
    // InfNF. In the first list %10 is left over by the first arg call and filled by the second, so
    // the total's argument has to stay in that second call.
    GrupoTX2 documentos = grupoCTe(
        QStringLiteral("InfNFe"),
        QStringLiteral("SELECT %1 AS \"mod_605\", %2 AS \"serie_132\", %3 AS \"nDoc_133\", %4 AS \"dEmi_134\", %5 AS \"vBC_135\","
                       " %6 AS \"vICMS_136\", %7 AS \"vBCST_137\", %8 AS \"vST_138\", %9 AS \"vProd_139\", %10 AS \"vNF_140\",")
                .arg(quandoCTe(papel, znCTe(QStringLiteral("D.MODELO"), 2)), quandoCTe(papel, QStringLiteral("D.SERIE")),
                     quandoCTe(papel, QStringLiteral("D.NUMERO_DOCUMENTO")), quandoCTe(papel, QStringLiteral("D.DATA_EMISSAO")),
                     quandoCTe(papel, dec2CTe(QStringLiteral("D.VALOR_BASE_ICMS"))), quandoCTe(papel, dec2CTe(QStringLiteral("D.VALOR_ICMS"))),
                     quandoCTe(papel, dec2CTe(QStringLiteral("D.VALOR_BASE_ICMS_ST"))), quandoCTe(papel, dec2CTe(QStringLiteral("D.VALOR_ICMS_ST"))),
                     quandoCTe(papel, dec2CTe(QStringLiteral("D.VALOR_PRODUTOS"))))
                .arg(quandoCTe(papel, dec2CTe(QStringLiteral("D.VALOR_TOTAL"))))
            + QStringLiteral(" %1 AS \"nCFOP_141\", %2 AS \"cnpj_145\", %3 AS \"xNome_147\", %4 AS \"xLgr_148\", %5 AS \"nro_149\","
                             " %6 AS \"xBairro_151\", %7 AS \"cMun_152\", %8 AS \"xMun_153\", %9 AS \"uf_154\",")
                  .arg(quandoCTe(papel, inteiroCTe(QStringLiteral("D.CFOP"))),
                       quandoCTe(retirada, QStringLiteral("COALESCE(V.RETIRADA_CNPJ, V.RETIRADA_CPF)")),
                       quandoCTe(retirada, QStringLiteral("V.RETIRADA_RAZAO_SOCIAL")), quandoCTe(retirada, QStringLiteral("V.RETIRADA_LOGRADOURO")),
                       quandoCTe(retirada, QStringLiteral("V.RETIRADA_NUMERO")), quandoCTe(retirada, QStringLiteral("V.RETIRADA_BAIRRO")),
                       quandoCTe(retirada, znCTe(QStringLiteral("V.RETIRADA_MUNICIPIO_CODIGO"), 7)),
                       quandoCTe(retirada, QStringLiteral("V.RETIRADA_MUNICIPIO_NOME")), quandoCTe(retirada, QStringLiteral("V.RETIRADA_UF")))
            + QStringLiteral(" %1 AS \"chave_156\", %2 AS \"pin_157\", D.ID_CTE_DOCUMENTO AS \"ID\" FROM KAVRO_FIS.CTE_DOCUMENTO D")
                  .arg(quandoCTe(QStringLiteral("D.MODELO = 55"), QStringLiteral("D.CHAVE_ACESSO")),
                       quandoCTe(QStringLiteral("D.MODELO = 55"), QStringLiteral("D.PIN_SUFRAMA")))
            + daCTe.arg(QStringLiteral("D"))
            + QStringLiteral(" AND D.MODELO IN (1, 4, 55) AND V.TIPO_CTE NOT IN (1, 2) AND ") + kServicoSemDocumentosCTe
            + QStringLiteral(" ORDER BY D.ID_CTE_DOCUMENTO"));
    // The model column is null for a model 55 row, so its presence alone separates a paper invoice
    // from an NF-e.
    documentos.usaAlternativa = [](const db::Query& q) {
        const db::Field* f = q.findField(QStringLiteral("mod_605"));
        return f && !f->isNull();
    };
    documentos.aberturaAlternativa = {QStringLiteral("incluirInfNF")};
    documentos.fechamentoAlternativa = {QStringLiteral("salvarInfNF")};
    g.push_back(std::move(documentos));
    // Models 0, 10 and 99 do not overlap with the 1, 4 and 55 of the query above, so a document
    // cannot go out in both groups. Only model 99 gets a description, the fixed text Outros.
    g.push_back(grupoCTe(QStringLiteral("InfOutros"),
                         QStringLiteral("SELECT %1 AS \"tpDoc_159\", CASE WHEN D.MODELO = 99 THEN 'Outros' END AS \"descOutros_160\","
                                        " D.NUMERO_DOCUMENTO AS \"nDoc_161\", D.DATA_EMISSAO AS \"dEmi_162\", %2 AS \"vDocFisc_163\","
                                        " D.DATA_PREVISTA_ENTREGA AS \"dPrev_801\", D.ID_CTE_DOCUMENTO AS \"ID\" FROM KAVRO_FIS.CTE_DOCUMENTO D")
                                 .arg(znCTe(QStringLiteral("D.MODELO"), 2), dec2CTe(QStringLiteral("D.VALOR_TOTAL")))
                             + daCTe.arg(QStringLiteral("D")) + QStringLiteral(" AND D.MODELO IN (0, 10, 99) AND V.TIPO_CTE <> 1 AND ")
                             + kServicoSemDocumentosCTe + QStringLiteral(" ORDER BY D.ID_CTE_DOCUMENTO")));
    // 4: service components
    g.push_back(grupoCTe(QStringLiteral("Comp"),
                         QStringLiteral("SELECT SUBSTR(M.NOME, 1, 15) AS \"xNome_231\", %1 AS \"vComp_232\", S.ID_CTE_SERVICO_COMPONENTE AS \"ID\""
                                        " FROM KAVRO_FIS.CTE_SERVICO_COMPONENTE S"
                                        " JOIN KAVRO_FIS.CTE_COMPONENTE_TRANSPORTE T ON T.ID_CTE_COMPONENTE_TRANSPORTE = S.ID_CTE_COMPONENTE_TRANSPORTE"
                                        " LEFT JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = T.CODIGO_MATERIAL")
                                 .arg(dec2CTe(QStringLiteral("S.VALOR")))
                             + daCTe.arg(QStringLiteral("S")) + QStringLiteral(" AND V.TIPO_CTE <> 1 ORDER BY S.ID_CTE_SERVICO_COMPONENTE")));
    // 5: cargo
    g.push_back(grupoCTe(QStringLiteral("infQ"),
                         QStringLiteral("SELECT C.CODIGO_UNIDADE AS \"cUnid_274\", COALESCE(TM.TIPO_MEDIDA, C.TIPO_MEDIDA) AS \"tpMed_275\","
                                        " %1 AS \"qCarga_276\", C.ID_CTE_CARGA AS \"ID\" FROM KAVRO_FIS.CTE_CARGA C"
                                        " LEFT JOIN KAVRO_FIS.V_CTE_TIPO_MEDIDA TM ON TM.CODIGO_UNIDADE = C.CODIGO_UNIDADE")
                                 .arg(decimaisSqlTX2(QStringLiteral("C.QUANTIDADE"), 4))
                             + daCTe.arg(QStringLiteral("C")) + QStringLiteral(" AND V.TIPO_CTE IN (0, 3) ORDER BY C.ID_CTE_CARGA")));
    // 6: insurance (2.00)
    g.push_back(grupoCTe(QStringLiteral("seg"),
                         QStringLiteral("SELECT %1 AS \"respSeg_299\", SG.NOME AS \"xSeg_300\", S.NUMERO_APOLICE AS \"nApol_301\","
                                        " CASE WHEN V.TIPO_CTE = 0 THEN S.PROTOCOLO_AVERBACAO END AS \"nAver_302\","
                                        " CASE WHEN S.VALOR_CARGA = 0 THEN NULL ELSE %2 END AS \"vCarga_675\", S.ID_CTE_SEGURO AS \"ID\""
                                        " FROM KAVRO_FIS.CTE_SEGURO S LEFT JOIN KAVRO_FIS.SEGURADORA SG ON SG.ID_SEGURADORA = S.ID_SEGURADORA")
                                 .arg(inteiroCTe(QStringLiteral("S.RESPONSAVEL_SEGURO")), dec2CTe(QStringLiteral("S.VALOR_CARGA")))
                             + daCTe.arg(QStringLiteral("S")) + QStringLiteral(" AND V.TIPO_CTE IN (0, 3) AND ") + kLayout200CTe
                             + QStringLiteral(" ORDER BY S.ID_CTE_SEGURO")));
    // 7: previous documents, under their first issuer
    GrupoTX2 emissor = grupoTX2(sqlEmissorAnteriorCTe(), LinhasGrupoTX2::Primeira, QStringLiteral("incluiremiDocAnt"),
                                QStringLiteral("salvaremiDocAnt"));
    // The issuer group takes just the first row of its query, and the keys hang beneath it as
    // children. If the keys name two issuers, they are still listed together under the first one.
    emissor.filhos.push_back(grupoCTe(QStringLiteral("idDocAntEle"), sqlChavesAnterioresCTe(QStringLiteral("chCTe_1410"), kServicoSemDocumentosCTe)));
    g.push_back(std::move(emissor));
    // 8: multimodal
    g.push_back(grupoCTe(QStringLiteral("infCTeMultimodal"),
                         sqlChavesAnterioresCTe(QStringLiteral("ChCTeMultimodal_1415"), QStringLiteral("V.TIPO_SERVICO = 4"))));
    // 9: complemented CT-e, each followed by its components
    GrupoTX2 complemento = grupoCTe(
        QStringLiteral("infCTeComp"),
        QStringLiteral("SELECT X.CHAVE AS \"chave_467\", X.CHAVE_CTE AS \"chCTE_1414\", X.ID AS \"ID_CTE_COMPLEMENTO\" FROM ("
                       " SELECT CC.CHAVE_ACESSO_COMPLEMENTO AS CHAVE, CAST(NULL AS VARCHAR(44)) AS CHAVE_CTE, CC.ID_CTE_COMPLEMENTO AS ID, 0 AS ORDEM"
                       "   FROM KAVRO_FIS.CTE_COMPLEMENTO CC JOIN KAVRO_FIS.V_CTE V ON V.ID_CTE = CC.ID_CTE"
                       "  WHERE CC.ID_CTE = :id_cte AND V.TIPO_CTE = 1"
                       " UNION ALL"
                       " SELECT CAST(NULL AS VARCHAR(44)), V.CHAVE_ACESSO_COMPLEMENTO, 0, 1 FROM KAVRO_FIS.V_CTE V"
                       "  WHERE V.ID_CTE = :id_cte AND V.TIPO_CTE = 1 AND SUBSTR(V.VERSAO_LAYOUT, 1, 1) >= '4') X"
                       " ORDER BY X.ORDEM, X.ID"));
    // The complement row supplies the id for this query. The row of layout 4.00 has no complement
    // record and carries id 0, so the test for a positive id makes its component list empty on
    // purpose.
    GrupoTX2 componentes = grupoCTe(QStringLiteral("compComp"),
                                    QStringLiteral("SELECT CP.NOME AS \"xNome_471\", %1 AS \"vComp_472\", CP.ID_CTE_COMPLEMENTO_COMPONENTE AS \"ID\""
                                                   " FROM KAVRO_FIS.CTE_COMPLEMENTO_COMPONENTE CP"
                                                   " WHERE CP.ID_CTE_COMPLEMENTO = :id_cte_complemento AND :id_cte_complemento > 0"
                                                   " ORDER BY CP.ID_CTE_COMPLEMENTO_COMPONENTE")
                                        .arg(dec2CTe(QStringLiteral("CP.VALOR"))));
    // Ties the parameter to the column of the complement row being written, so the components are
    // read again for each complement. The column name must match the alias in the query above.
    componentes.vinculos = {{QStringLiteral("id_cte_complemento"), QStringLiteral("ID_CTE_COMPLEMENTO")}};
    complemento.seguintes.push_back(std::move(componentes));
    g.push_back(std::move(complemento));
    // 10: toll vouchers (2.00)
    g.push_back(grupoCTe(QStringLiteral("valePed"),
                         QStringLiteral("SELECT %1 AS \"CNPJForn_1002\", P.NUMERO_COMPRA AS \"nCompra_1003\", %2 AS \"CNPJPg_1004\","
                                        " P.ID_CTE_VALE_PEDAGIO AS \"ID\" FROM KAVRO_FIS.CTE_VALE_PEDAGIO P")
                                 .arg(zerosSqlTX2(digCTe(QStringLiteral("P.CNPJ_FORNECEDOR")), 14), zerosSqlTX2(digCTe(QStringLiteral("P.CNPJ_PAGADOR")), 14))
                             + daCTe.arg(QStringLiteral("P")) + QStringLiteral(" AND V.TIPO_CTE IN (0, 3) AND ") + kLayout200CTe
                             + QStringLiteral(" ORDER BY P.ID_CTE_VALE_PEDAGIO")));
    // 11, 12: vehicles and drivers
    GrupoTX2 veiculos = grupoCTe(QStringLiteral("veic"), sqlVeiculosCTe());
    // Rows of layout 2.00 have a null xCampo_89 and use the veic commands; later layouts fill it
    // with PLACA and become ObsCont groups.
    obsContCTe(veiculos);
    g.push_back(std::move(veiculos));
    // The layout decides by column which half of the row is filled: name and CPF in 2.00, the
    // MOTORISTA text pair in the others. The employee record is preferred and the name typed on
    // the CT-e is the fallback, for a driver who is not an employee. Unlike the vehicles, the
    // drivers have no limit on rows.
    GrupoTX2 motoristas = grupoCTe(
        QStringLiteral("moto"),
        QStringLiteral("SELECT %1 AS \"xNome_354\", %2 AS \"CPF_355\", %3 AS \"xCampo_89\", %4 AS \"xTexto_90\","
                       " M.ID_CTE_MOTORISTA AS \"ID\" FROM KAVRO_FIS.CTE_MOTORISTA M"
                       " LEFT JOIN KAVRO_RH.FUNCIONARIO MF ON MF.CODIGO_FUNCIONARIO = M.CODIGO_FUNCIONARIO")
                .arg(quandoCTe(kLayout200CTe, QStringLiteral("COALESCE(MF.NOME, M.NOME)")),
                     quandoCTe(kLayout200CTe, zerosSqlTX2(digCTe(QStringLiteral("COALESCE(MF.CPF, M.CPF)")), 11)),
                     quandoCTe(QStringLiteral("NOT (") + kLayout200CTe + QStringLiteral(")"), QStringLiteral("'MOTORISTA'")),
                     quandoCTe(QStringLiteral("NOT (") + kLayout200CTe + QStringLiteral(")"), QStringLiteral("COALESCE(MF.NOME, M.NOME)")))
            + daCTe.arg(QStringLiteral("M")) + QStringLiteral(" AND V.TIPO_CTE IN (0, 3) ORDER BY M.ID_CTE_MOTORISTA"));
    obsContCTe(motoristas);
    g.push_back(std::move(motoristas));
    return g;
}

void ajustaGruposCTe(std::vector<GrupoTX2>& grupos, const AjusteTagsTX2& ajuste)
{
    // Descends through nested and following groups, because each group holds its own adjustment.
    // Without the recursion the previous-document keys and the complement components would keep
    // the default one.
    for (GrupoTX2& g : grupos) {
        g.ajuste = ajuste;
        ajustaGruposCTe(g.filhos, ajuste);
        ajustaGruposCTe(g.seguintes, ajuste);
    }
}

struct DatasCTe {
    QString emissao, contingencia;
    bool enviaHash = false;
};

// The issue and contingency date-times as the header writes them, and the company's hash switch.
DatasCTe datasCTe(int id_cte)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT C.DATA_HORA_EMISSAO, C.DATA_EMISSAO, C.CONTINGENCIA_DATA, COALESCE(P.ENVIA_HASH_RESP_TECNICO, 0) AS ENVIA_HASH"
            << "  FROM KAVRO_FIS.CTE C LEFT JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
            << " WHERE C.ID_CTE = :id_cte";
    q.paramByName("id_cte").setAsInteger(id_cte);
    q.open();
    DatasCTe d;
    // An unknown id returns empty texts and no hash. No error is raised here; the header query
    // finds no row either, and gerarTX2CTe reports it through the key check.
    if (q.eof())
        return d;
    const QString formato = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    // The full date-time wins. With only the plain date the time is midnight, so 31/01/2024
    // becomes 2024-01-31T00:00:00; with neither, the text stays empty.
    if (!q.field(0).isNull())
        d.emissao = q.field(0).asDateTime().toString(formato);
    else if (!q.field(1).isNull())
        d.emissao = QDateTime(q.field(1).asDate(), QTime(0, 0)).toString(formato);
    if (!q.field(2).isNull())
        d.contingencia = q.field(2).asDateTime().toString(formato);
    d.enviaHash = q.field(3).asInteger() == 1;
    return d;
}

// The parameters of Q_TagsCTe before the hash is known.
void valoresCabecalhoCTe(ContextoTX2& ctx, int id_cte, const DatasCTe& datas)
{
    ctx.valores.insert(QStringLiteral("id_cte"), id_cte);
    ctx.valores.insert(QStringLiteral("dhEmi"), datas.emissao);
    ctx.valores.insert(QStringLiteral("dhCont"), datas.contingencia);
    // Gives :hashCSRT a value for the first open, when the key it depends on has not been read
    // yet.
    ctx.valores.insert(QStringLiteral("hashCSRT"), QString());
}

} // namespace

QString hashCSRTCTe(const QString& csrt, const QString& chave_acesso)
{
    core::TDigestSha1 digest{};
    // The code goes before the access key, and an absent code is replaced by the text 1. Base64 is
    // applied to the hexadecimal text of the digest and not to its 20 bytes, so 40 characters
    // become 56, which fits the VARCHAR(60) of the header's cast. Changing the order or the
    // encoding changes the hash.
    core::calculaSha1((csrt.isEmpty() ? QStringLiteral("1") : csrt) + chave_acesso, digest);
    return core::codificaBase64(core::sha1ParaHex(digest));
}

void gravarTX2CTe(const TCTe& cte)
{
    try {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << "UPDATE KAVRO_FIS.CTE SET ARQUIVO_TX2 = :tx2 WHERE ID_CTE = :id_cte";
        // The lines are stored as one text with CR and LF between them, in the order they were
        // written.
        q.paramByName("tx2").setAsString(cte.CTe.join(QStringLiteral("\r\n")));
        q.paramByName("id_cte").setAsInteger(cte.id_cte);
        q.execSql();
    } catch (...) {
        // the stored copy is for reference only
    }
}

void gerarTX2CTe(TCTe& cte, const ParametrosTX2CTe& p)
{
    // Starts from an empty list, so generating the same CT-e again does not append to the earlier
    // text. The context is built over this list, and the groups are later written through that
    // context.
    cte.CTe = QStringList();
    const DatasCTe datas = datasCTe(cte.id_cte);
    ContextoTX2 ctx{cte.CTe, {}};
    valoresCabecalhoCTe(ctx, cte.id_cte, datas);
    AjusteTagsTX2 ajuste;
    ajuste.formatoData = QStringLiteral("yyyy-MM-dd");

    // the header: the key first, then the hash of that key
    db::Query cab(ctx.banco);
    cab.sql() << sqlCabecalhoCTe();
    abrirCabecalhoTX2(cab, ctx);
    // Skips the three letters of the CTe prefix and takes the 44 characters of the key. No row, or
    // a key that was not generated, leaves the text empty.
    const QString chave = cab.eof() ? QString() : cab.fieldByName(QStringLiteral("id_3")).asString().mid(3, 44);
    // Checked before the first line is added, so a CT-e without a key raises the error with its
    // list still empty and nothing stored.
    if (chave.trimmed().isEmpty())
        throw Error(kChaveInvalidaCTe);
    cte.chave_acesso = chave;
    // The hash needs the access key, and the key is known only after the first open. The second
    // open runs the same query with the hash in place; without it hashCSRT_476 would stay null.
    // With the switch off, the first result is used as it is.
    if (datas.enviaHash) {
        ctx.valores.insert(QStringLiteral("hashCSRT"), hashCSRTCTe(p.csrt, chave));
        abrirCabecalhoTX2(cab, ctx);
    }
    // Works on a copy, so the date-time format for these two header columns does not reach the
    // groups, where a date is written without its time.
    AjusteTagsTX2 ajusteCabecalho = ajuste;
    for (const char* coluna : {"dhEmi_13", "dhCont_602"})
        ajusteCabecalho.formatoDataColuna.insert(QLatin1String(coluna), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The header commands enclose only the header's own tags. The groups come after salvarCTe, so
    // this block must be complete before escreverGruposTX2 runs.
    cte.CTe << QStringLiteral("incluirCTe");
    adicionarTagsTX2(cte.CTe, cab, ajusteCabecalho);
    cte.CTe << QStringLiteral("salvarCTe");
    cab.close();

    std::vector<GrupoTX2> grupos = gruposCTe();
    // Must come before the groups are written, since each one is formatted by the adjustment it
    // carries.
    ajustaGruposCTe(grupos, ajuste);
    escreverGruposTX2(ctx, grupos);
    // Comes last so that the stored copy holds the header and the groups; a failure in it does not
    // disturb the text already returned in cte.
    gravarTX2CTe(cte);
}

DadosValidacaoCTe dadosValidacaoDocumentoCTe(int id_cte)
{
    QStringList semTexto;
    // The context requires a list to write to, though only its parameters and connection are used
    // here. The list is a named local so that it outlives the context.
    ContextoTX2 ctx{semTexto, {}};
    valoresCabecalhoCTe(ctx, id_cte, datasCTe(id_cte));
    db::Query tags(ctx.banco);
    tags.sql() << sqlCabecalhoCTe();
    // Opened once, with no second pass for the hash, so the validation sees a null hashCSRT_476
    // even when the company sends one. There is no key check either: an unknown CT-e gives an
    // empty header query instead of an exception.
    abrirCabecalhoTX2(tags, ctx);
    db::Query veiculos(ctx.banco);
    veiculos.sql() << sqlVeiculosCTe();
    veiculos.paramByName(QStringLiteral("id_cte")).setAsInteger(id_cte);
    veiculos.open();
    // Both queries are handed over open and by address, and they close when this function returns,
    // so the result must not depend on them afterwards.
    return lerDadosValidacaoCTe(&veiculos, &tags);
}

} // namespace kavro::edoc
