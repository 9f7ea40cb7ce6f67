// The queries of the CF-e SAT client, its tag rows and its HTTP requests (TF_SAT).
#include "edoc/cupons/U_SAT.h"

#include "core/U_KAVRO_Texto.h"
#include "dbpackages/FORMAT_VALOR_NFCE.h"
#include "edoc/motor/DocumentoTX2.h"
#include "edoc/motor/RegistrosNFeTexto.h"
#include "platform/core/Settings.h"
#include "platform/http/ServicoManager.h"

#include <QHash>
#include <QSet>
#include <iterator>

namespace kavro::edoc {
namespace {

// The tags of the three tag rows, spelled as the TX2 carries them.
const char* const kTagsCabecalhoSat[] = {
    "VERSAODADOSENT_A03", "CNPJ_B11", "SIGNAC_B12", "NUMEROCAIXA_B14", "CNPJ_C02", "IE_C12", "IM_C13",
    "CREGTRIBISSQN_C15", "INDRATISSQN_C16", "CNPJ_E02", "CPF_E03", "XNOME_E04", "XLGR_G02", "NRO_G03",
    "XBAIRRO_G05", "XMUN_G06", "UF_G07", "VCFELEI12741_W22",
};
// The order here is the order of the tags in the TX2 and also of the values tagsItensSat pushes,
// which are matched by position alone. A tag added, moved or removed here needs the same change at
// the same place there, or every later value lands under the wrong tag.
const char* const kTagsItemSat[] = {
    "NITEM_H02", "CPROD_I02", "XPROD_I04", "NCM_I05", "CEST_I05C", "CFOP_I06", "UCOM_I07", "QCOM_I08",
    "VUNCOM_I09", "INDREGRA_I11", "VDESC_I12", "VOUTRO_I13", "VITEM12741_M02", "ORIG_N06", "CST_N07",
    "PICMS_N08", "CSOSN_N10", "CST_Q07", "VBC_Q08", "PPIS_Q09", "QBCPROD_Q11", "VALIQPROD_Q12", "CST_S07",
    "VBC_S08", "PCOFINS_S09", "QBCPROD_S11", "VALIQPROD_S12", "VDEDUCISSQN_U02", "VALIQ_U04", "CMUNFG_U06",
    "CLISTSERV_U07", "CSERVTRIBMUN_U08", "CNATOP_U09", "INDINCFISC_U10", "INFADPROD_V01",
};
// The third tag is declared but tagsPagamentosSat gives it a null for each receipt, so GerarTags
// skips it.
const char* const kTagsPagamentoSat[] = {"CMP_WA03", "VMP_WA04", "CADMC_WA05"};

// Field name at which GerarTags stops reading a row; a tag declared after it would not reach the
// TX2.
const QString kFimTagsSat = QStringLiteral("FIM");

// The column FIM every tag row ends with.
const QString kMarcaFimSat = QStringLiteral("#FIM TAGS#");

// Spellings by tag name, gathered from the three tables. The keys are the names just as the tables
// spell them, while nomeTag looks them up in upper case, so an entry with a lower-case letter
// would not be found.
const QHash<QString, QString>& nomesTagsSat()
{
    // Filled once, on the first call; the language makes that initialisation thread-safe, which
    // matters because several TSAT objects may work on different threads. Afterwards the table is
    // only read.
    static const QHash<QString, QString> nomes = [] {
        QHash<QString, QString> h;
        for (const char* t : kTagsCabecalhoSat)
            h.insert(QString::fromLatin1(t), QString::fromLatin1(t));
        for (const char* t : kTagsItemSat)
            h.insert(QString::fromLatin1(t), QString::fromLatin1(t));
        for (const char* t : kTagsPagamentoSat)
            h.insert(QString::fromLatin1(t), QString::fromLatin1(t));
        return h;
    }();
    return nomes;
}

// Leaves the dataset open with one text field per tag plus the end field. N comes from the array
// itself, so the field count follows the table.
template <size_t N>
void declaraTagsSat(db::MemDataset& tags, const char* const (&nomes)[N])
{
    tags.close();
    // Fields are declared only on a dataset that has none. One that already served another tag
    // table would keep its old fields, so each of the three tag functions needs a dataset of its
    // own.
    if (tags.fieldCount() == 0) {
        for (const char* n : nomes)
            tags.addField(QString::fromLatin1(n), db::FieldType::String);
        tags.addField(kFimTagsSat, db::FieldType::String);
    }
    tags.open();
}

// A column the query lacks and a null column both read as empty text, so a misspelled column name
// raises nothing here and just yields an empty value.
QString texto(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asString() : QString();
}

// Null and missing read as 0. Where null must differ from a real zero, test with nulo or go
// through valorSat.
double numero(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

bool nulo(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return !f || f->isNull();
}

// Null stays null and its tag is left out of the TX2, while a stored 0 is formatted and written as
// a zero with the given decimals.
QVariant valorSat(const db::Query& q, const char* campo, int casas)
{
    if (nulo(q, campo))
        return {};
    return dbpackages::formatValorNfce(numero(q, campo), casas);
}

// Turns empty text into a null value, because GerarTags skips nulls but would write an empty text
// as a tag with nothing after the equals sign.
QVariant seNaoVazio(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// A number read from a text or number column, written without decimals when whole.
QString inteiroSat(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    if (!f || f->isNull())
        return {};
    // A text column is passed on as stored, so leading zeros and blanks in a code survive; only
    // numeric columns go through the formatter.
    if (f->dataType() == db::FieldType::String)
        return f->asString();
    return dbpackages::formatValorNfce(f->asFloat(), 0);
}

// The sets of ICMS situation codes that decide the ICMS tags of an item.
const QSet<QString>& cstConjuntoA()
{
    // Codes are matched as the full three characters. A code outside this set, such as a
    // two-character "00", gets none of the four ICMS tags, since the other two sets hold only
    // codes that are also here.
    static const QSet<QString> s = {"000", "010", "020", "030", "040", "041", "050", "051", "060", "070", "090", "100", "101",
                                    "102", "110", "120", "130", "140", "141", "150", "151", "160", "170", "190", "200", "201",
                                    "202", "210", "220", "230", "240", "241", "250", "251", "260", "270", "290", "500", "900"};
    return s;
}
// Codes written as CSOSN_N10 instead of CST_N07. All of them are in set A too, so they still carry
// the origin tag.
const QSet<QString>& cstConjuntoD()
{
    static const QSet<QString> s = {"101", "102", "201", "202", "500", "900"};
    return s;
}
// Codes whose item carries the ICMS rate. "040" and "060" are absent, so their items go without
// PICMS_N08 even when the row has a rate; "900" is the only code this set shares with set D.
const QSet<QString>& cstConjuntoC()
{
    static const QSet<QString> s = {"000", "010", "020", "051", "070", "090", "100", "110", "120", "151",
                                    "170", "190", "200", "210", "220", "251", "270", "290", "900"};
    return s;
}

// PIS or COFINS by value: CST "01", "02", or any code outside the listed ones.
bool pisPorValor(const QString& cst)
{
    // With these codes "49" or "99" count as by value, "04" does not, and neither does "03", which
    // tagsItensSat handles by quantity. An empty code would also count as by value, so the caller
    // must rule it out first.
    static const QSet<QString> listados = {"01", "02", "03", "04", "06", "07", "08", "09"};
    return cst == QLatin1String("01") || cst == QLatin1String("02") || !listados.contains(cst);
}

} // namespace

// Defined out of line so that the class's virtual table and type information have this unit as
// their home.
TRegistroNaoEncontrado::~TRegistroNaoEncontrado() = default;

QString TF_SAT::ReplaceCaracteres(const QString& value)
{
    // The two texts are paired by position and must keep the same length: "ã" is replaced by the
    // letter at its own index in the second text, so "São" becomes "Sao". An addition to one needs
    // its partner at the same place in the other.
    static const QString de = QStringLiteral("áçéíóúàèìòùâêîôûãõËÜÁÇÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕËÜºª");
    static const QString para = QStringLiteral("aceiouaeiouaeiouaoeuACEIOUAEIOUAEIOUAOEU..");
    QString out = value;
    for (QChar& c : out) {
        const qsizetype i = de.indexOf(c);
        if (i >= 0)
            c = para.at(i);
    }
    return out;
}

QString TF_SAT::nomeTag(const QString& campo)
{
    // Dataset field names may come in any case; upper case is both the lookup key and the answer
    // for a name the tables do not hold.
    const QString maiusculo = campo.toUpper();
    return nomesTagsSat().value(maiusculo, maiusculo);
}

void TF_SAT::GerarTags(QStringList& arquivo, const db::Query& Q_Tags)
{
    // FIM is the last column of every tag row: the key column of the TX2 rule.
    adicionarTagsTX2(arquivo, Q_Tags, AjusteTagsTX2{&TF_SAT::nomeTag, &TF_SAT::ReplaceCaracteres, {}, {}});
}

void tagsCabecalhoSat(db::Query& c, db::MemDataset& tags)
{
    // Done before the empty check, so a coupon that was not found still leaves an open dataset,
    // with no row and therefore no header tags.
    declaraTagsSat(tags, kTagsCabecalhoSat);
    if (c.isEmpty())
        return;
    // In environment 2 the two CNPJs and the state registration are replaced by fixed values
    // below, whatever the company's row holds.
    const bool homologacao = numero(c, "IDENTIFICACAO_AMBIENTE_NFCE") == 2;
    const QString cpf = texto(c, "CPF");
    const QString uf = texto(c, "CLI_UF");
    // Eleven zeros mark a consumer who gave no document; the SQL derives INFORMADO_CLIENTE from
    // the same value. Such a coupon carries neither the consumer's document nor the address tags.
    const bool naoIdentificado = cpf == QLatin1String("00000000000");
    const bool estrangeiro = uf == QLatin1String("EX");
    const QString cnpjPropriedade = soDigitos(texto(c, "CNPJ_PROPRIEDADE"));

    QVariant cnpjE02, cpfE03;
    // The rural property's CNPJ takes precedence over the consumer's document, but is given only
    // when the coupon has a CPF value; CPF_E03 then stays null.
    if (!cnpjPropriedade.isEmpty()) {
        if (!cpf.isEmpty())
            cnpjE02 = cnpjPropriedade;
    } else {
        // The CPF column holds either kind of document and its length decides: 14 characters go to
        // CNPJ_E02, fewer to CPF_E03. The single space is not null, so GerarTags still writes the
        // tag, trimmed to "CNPJ_E02=". A consumer from "EX" gets that blank tag and no CPF_E03.
        cnpjE02 = (cpf.size() == 14 && !naoIdentificado && !estrangeiro) ? cpf : QStringLiteral(" ");
        if (!cpf.isEmpty() && cpf.size() < 14 && !naoIdentificado && !estrangeiro)
            cpfE03 = cpf;
    }
    QVariant lgr, nro, bairro, mun, ufTag;
    // For an unidentified consumer these five stay null and their tags disappear. Otherwise the
    // number is never blank: an empty one becomes "S/N".
    if (!naoIdentificado) {
        lgr = texto(c, "CLI_END").trimmed();
        const QString n = texto(c, "CLI_NUMERO").trimmed();
        nro = n.isEmpty() ? QStringLiteral("S/N") : n;
        bairro = texto(c, "CLI_BAIRRO").trimmed();
        mun = iniciaisMaiusculas(texto(c, "CLI_MUNI"));
        ufTag = uf;
    }
    // The approximate tax is used only when above zero. Null and 0 both fall back to
    // VALOR_TOTAL_TRIBUTOS, and when that is null too the tag is omitted.
    const double aproximado = numero(c, "VALOR_APROXIMADO_TRIBUTOS");
    const QVariant tributos = aproximado > 0 ? QVariant(dbpackages::formatValorNfce(aproximado, 2))
                                             : valorSat(c, "VALOR_TOTAL_TRIBUTOS", 2);
    // Restores leading zeros lost in storage: 13 digits get one zero in front. A missing CGC
    // becomes fourteen zeros, not an empty tag.
    const QString cnpjEmpresa = soDigitos(texto(c, "CGC")).rightJustified(14, QLatin1Char('0'));
    const QString ie = soDigitos(texto(c, "INSCRICAO_ESTADUAL"));

    // Eighteen values in the order of kTagsCabecalhoSat, then the end marker. The point of sale
    // number is padded to three characters, so 7 is sent as "007".
    tags.appendRecord({
        texto(c, "SAT_VERSAO").trimmed(),
        homologacao ? QStringLiteral("22222222222222") : texto(c, "CNPJ_SOFTWARE_HOUSE"),
        texto(c, "SAT_SIGN_AC").trimmed(),
        inteiroSat(c, "SEQUENCIAL_PDV").rightJustified(3, QLatin1Char('0')),
        homologacao ? QStringLiteral("11111111111111") : cnpjEmpresa,
        homologacao ? QStringLiteral("111111111111") : (ie.isEmpty() ? QStringLiteral(" ") : ie),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral("N"),
        cnpjE02,
        cpfE03,
        seNaoVazio(texto(c, "RAZAO_SOCIAL")),
        lgr,
        nro,
        bairro,
        mun,
        ufTag,
        tributos,
        kMarcaFimSat,
    });
}

// Writes one tag row per item, walking the query from its first row to its end; the caller must
// have opened it for the coupon.
void tagsItensSat(db::Query& i, db::MemDataset& tags)
{
    declaraTagsSat(tags, kTagsItemSat);
    // Items are numbered 1, 2, 3 in the query's order instead of by SEQUENCIAL_INS, so gaps in
    // that column do not show in the TX2.
    int numeroItem = 0;
    for (i.first(); !i.eof(); i.next()) {
        // Each pass must push exactly one value per tag, nulls included, plus the end marker: 35 +
        // 1 = 36. Skipping a push for an absent value would shift everything after it.
        QVariantList v;
        v.reserve(int(std::size(kTagsItemSat)) + 1);
        v << QString::number(++numeroItem) << seNaoVazio(inteiroSat(i, "CODIGO_PRODUTO")) << seNaoVazio(texto(i, "DESCRICAO"));
        // Dots are removed before padding to eight digits, so "101.21.00" becomes "01012100". The
        // code "99" is the exception and stays at two characters.
        const QString ncm = texto(i, "CODIGO_NCM").remove(QLatin1Char('.'));
        v << (ncm.isEmpty() ? QVariant() : QVariant(ncm == QLatin1String("99") ? ncm : ncm.rightJustified(8, QLatin1Char('0'))));
        // Same treatment at seven digits: "1.001.00" becomes "0100100". An empty code drops the
        // tag instead of becoming zeros.
        const QString cest = texto(i, "CEST").remove(QLatin1Char('.'));
        v << (cest.isEmpty() ? QVariant() : QVariant(cest.rightJustified(7, QLatin1Char('0'))));
        v << seNaoVazio(inteiroSat(i, "CODIGO_NATUREZA_OPERACAO")) << seNaoVazio(texto(i, "CODIGO_UNIDADE_MEDIDA"));
        v << valorSat(i, "QUANTIDADE", 4) << valorSat(i, "VALOR_UNITARIO", 2) << QStringLiteral("A");
        // The item's own discount and its share of the sale's are sent as one sum: 1.50 and 0.50
        // give 2.00. When both are zero or null the tag is omitted, not sent as zero. The
        // surcharge below follows the same rule.
        const double desconto = numero(i, "VALOR_DESCONTO"), descontoVenda = numero(i, "VALOR_DESCONTO_VENDA");
        v << ((desconto == 0 && descontoVenda == 0) ? QVariant() : QVariant(dbpackages::formatValorNfce(desconto + descontoVenda, 2)));
        const double acrescimo = numero(i, "VALOR_ACRESCIMO"), acrescimoVenda = numero(i, "VALOR_ACRESCIMO_VENDA");
        v << ((acrescimo == 0 && acrescimoVenda == 0) ? QVariant()
                                                      : QVariant(dbpackages::formatValorNfce(acrescimo + acrescimoVenda, 2)));
        const double aproximado = numero(i, "VALOR_APROXIMADO_TRIBUTOS");
        v << (aproximado > 0 ? QVariant(dbpackages::formatValorNfce(aproximado, 2)) : valorSat(i, "VALOR_TOTAL_TRIBUTOS", 2));

        const QString cst = texto(i, "ICMS_CST");
        // For "020" only a is true: the item gets its origin, CST_N07 "20" and, being in set C,
        // the rate. For "102" both are true, so CST_N07 stays null and the CSOSN tag is filled.
        const bool a = cstConjuntoA().contains(cst), d = cstConjuntoD().contains(cst);
        const QString origem = inteiroSat(i, "ORIGEM");
        // Origin "9" is sent as "0"; other origins go unchanged.
        v << (a ? QVariant(origem == QLatin1String("9") ? QStringLiteral("0") : origem) : QVariant());
        v << ((a && !d) ? QVariant(cst.right(2)) : QVariant());
        v << (cstConjuntoC().contains(cst) ? valorSat(i, "ICMS_ALIQUOTA", 2) : QVariant());
        v << (d ? QVariant(cst.right(2)) : QVariant());

        // Pushes the five tags of one contribution, always five, in table order: code, base, rate,
        // quantity, value. By value fills the second and third, "03" the last two, and a code such
        // as "04" leaves all four null. An empty code yields five nulls.
        const auto contribuicao = [&](const char* cstCampo, const char* base, const char* aliquota, const char* valor,
                                      int casasQuantidade) {
            const QString c = texto(i, cstCampo);
            v << seNaoVazio(c);
            const bool porValor = !c.isEmpty() && pisPorValor(c);
            v << (porValor ? valorSat(i, base, 2) : QVariant());
            // The column holds a percentage and the tag a fraction, hence the division and the
            // four decimals: a rate of 1.65 is sent as 0.0165. The null test comes first because
            // numero would turn a missing rate into zero.
            v << ((porValor && !nulo(i, aliquota)) ? QVariant(dbpackages::formatValorNfce(numero(i, aliquota) / 100, 4)) : QVariant());
            const bool porQuantidade = c == QLatin1String("03");
            v << (porQuantidade ? valorSat(i, "QUANTIDADE", casasQuantidade) : QVariant());
            v << (porQuantidade ? valorSat(i, valor, 2) : QVariant());
        };
        contribuicao("PIS_CST", "PIS_BASE", "PIS_ALIQUOTA", "PIS_VALOR", 4);
        contribuicao("COFINS_CST", "COFINS_BASE", "COFINS_ALIQUOTA", "COFINS_VALOR", 2);
        // the service tags (ISSQN) and the item's additional text are never filled
        for (int n = 0; n < 8; ++n)
            v << QVariant();
        v << kMarcaFimSat;
        tags.appendRecord(v);
    }
}

// One row per receipt in the query's order, which puts cards first and cash last. A receipt
// without a form code or value loses just that tag, not its row.
void tagsPagamentosSat(db::Query& r, db::MemDataset& tags)
{
    declaraTagsSat(tags, kTagsPagamentoSat);
    for (r.first(); !r.eof(); r.next())
        tags.appendRecord({seNaoVazio(texto(r, "CODIGO_FORMA_PGTO_SEFAZ")), valorSat(r, "VALOR", 2), QVariant(), kMarcaFimSat});
}

// -- TF_SAT ----------------------------------------------------------------------------------------

namespace {

// The coupon with its point of sale, the company's parameters and the consumer's address (of the
// rural property when the coupon has one, else of the client).
const char* const kSqlCupomSat =
    "SELECT PDV.SEQUENCIAL_PDV, PDV.NFCE_IMPRESSORA, PDV.SAT_SERIE, PDV.SAT_PORTA, PDV.SAT_IP, PDV.SAT_VERSAO,\n"
    "       PDV.SAT_SIGN_AC, PDV.FORMA_IMPRESSAO, C.NUMERO_CUPOM, C.CHAVE_ACESSO, C.SITUACAO, C.CRIACAO_USER,\n"
    "       C.TIPO_EMISSAO_NFCE, PAR.SAT_DELIMITADOR, PAR.CNPJ_SOFTWARE_HOUSE, PAR.IDENTIFICACAO_AMBIENTE_NFCE,\n"
    "       PE.SAT_ID_MODELO_DOCUMENTO,\n"
    "       CASE WHEN C.CPF = '00000000000' THEN 0 ELSE 1 END INFORMADO_CLIENTE,\n"
    "       C.CPF, C.ID_PROPRIEDADE_RURAL, PR.CNPJ CNPJ_PROPRIEDADE, CL.RAZAO_SOCIAL,\n"
    "       CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN TRIM(PR.ENDERECO) ELSE TRIM(CL.ENDERECO) END CLI_END,\n"
    "       CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.NUMERO ELSE CL.NUMERO END CLI_NUMERO,\n"
    "       CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN TRIM(PR.BAIRRO) ELSE TRIM(CL.BAIRRO) END CLI_BAIRRO,\n"
    "       CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN TRIM(CIDP.DESCRICAO) ELSE TRIM(CIDC.DESCRICAO) END CLI_MUNI,\n"
    "       CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN CIDP.UF ELSE CIDC.UF END CLI_UF,\n"
    "       E.CGC, E.INSCRICAO_ESTADUAL, C.VALOR_APROXIMADO_TRIBUTOS, C.VALOR_TOTAL_TRIBUTOS\n"
    "  FROM KAVRO_PDV.CUPOM C\n"
    "  JOIN KAVRO_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV\n"
    "  LEFT JOIN KAVRO_PDV.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KAVRO_PDV.PARAMETRO_EMPRESA PE ON PE.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KAVRO_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KAVRO_PDV.CLIENTE CL ON CL.ID_CLIENTE = C.ID_CLIENTE\n"
    "  LEFT JOIN KAVRO_FIN.CEP CEPC ON CEPC.CEP = CL.CEP\n"
    "  LEFT JOIN KAVRO_FIN.CIDADE CIDC ON CIDC.ID_CIDADE = CEPC.CODIGO_CIDADE\n"
    "  LEFT JOIN KAVRO_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL\n"
    "  LEFT JOIN KAVRO_FIN.CEP CEPP ON CEPP.CEP = PR.CEP\n"
    "  LEFT JOIN KAVRO_FIN.CIDADE CIDP ON CIDP.ID_CIDADE = CEPP.CODIGO_CIDADE\n";

// The inner join drops an item whose product row is missing, while the left join keeps one without
// a fiscal classification, whose NCM and CEST tags are then omitted. tagsItensSat relies on this
// ORDER BY for the item numbers.
const char* const kSqlItensSat =
    "SELECT I.SEQUENCIAL_INS, P.CODIGO_PRODUTO, P.DESCRICAO, CF.CODIGO_NCM, CF.CEST, I.CODIGO_NATUREZA_OPERACAO,\n"
    "       P.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_DESCONTO, I.VALOR_DESCONTO_VENDA,\n"
    "       I.VALOR_ACRESCIMO, I.VALOR_ACRESCIMO_VENDA, I.VALOR_APROXIMADO_TRIBUTOS, I.VALOR_TOTAL_TRIBUTOS, I.ORIGEM,\n"
    "       I.ICMS_CST, I.ICMS_ALIQUOTA, I.PIS_CST, I.PIS_BASE, I.PIS_ALIQUOTA, I.PIS_VALOR, I.COFINS_CST,\n"
    "       I.COFINS_BASE, I.COFINS_ALIQUOTA, I.COFINS_VALOR\n"
    "  FROM KAVRO_PDV.CUPOM_ITEM I\n"
    "  JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL\n"
    " WHERE I.ID_CUPOM = :P_ID_CUPOM\n"
    " ORDER BY I.SEQUENCIAL_INS";

// The receipts in their three groups: TEF cards sold and not cancelled, other forms typed by hand,
// cash typed by hand with the change.
const char* const kSqlRecebimentosSat =
    "SELECT X.GRUPO, X.CODIGO_FORMA_PGTO_SEFAZ, X.VALOR FROM (\n"
    "SELECT 1 GRUPO, R.ID_CUPOM_RECEBIMENTO, FP.CODIGO_FORMA_PGTO_SEFAZ, R.VALOR\n"
    "  FROM KAVRO_PDV.CUPOM_RECEBIMENTO R\n"
    "  JOIN KAVRO_PDV.FORMA_PAGAMENTO FP ON FP.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO\n"
    " WHERE R.ID_CUPOM = :P_ID_CUPOM AND R.ORIGEM = 'T' AND FP.CODIGO_FORMA_PGTO_SEFAZ <> '01'\n"
    "   AND EXISTS (SELECT 1 FROM KAVRO_PDV.TEF_OPERACAO T\n"
    "                WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO_OPERACAO = 'CRT')\n"
    "   AND NOT EXISTS (SELECT 1 FROM KAVRO_PDV.TEF_OPERACAO T\n"
    "                    WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO_OPERACAO = 'CNC')\n"
    "UNION ALL\n"
    "SELECT 2 GRUPO, R.ID_CUPOM_RECEBIMENTO, FP.CODIGO_FORMA_PGTO_SEFAZ, R.VALOR\n"
    "  FROM KAVRO_PDV.CUPOM_RECEBIMENTO R\n"
    "  JOIN KAVRO_PDV.FORMA_PAGAMENTO FP ON FP.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO\n"
    " WHERE R.ID_CUPOM = :P_ID_CUPOM AND COALESCE(NULLIF(R.ORIGEM, ''), 'M') = 'M' AND FP.CODIGO_FORMA_PGTO_SEFAZ <> '01'\n"
    "UNION ALL\n"
    "SELECT 3 GRUPO, R.ID_CUPOM_RECEBIMENTO, FP.CODIGO_FORMA_PGTO_SEFAZ, R.VALOR + COALESCE(C.VALOR_TROCO, 0) VALOR\n"
    "  FROM KAVRO_PDV.CUPOM_RECEBIMENTO R\n"
    "  JOIN KAVRO_PDV.FORMA_PAGAMENTO FP ON FP.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO\n"
    "  JOIN KAVRO_PDV.CUPOM C ON C.ID_CUPOM = R.ID_CUPOM\n"
    " WHERE R.ID_CUPOM = :P_ID_CUPOM AND COALESCE(NULLIF(R.ORIGEM, ''), 'M') = 'M' AND FP.CODIGO_FORMA_PGTO_SEFAZ = '01'\n"
    ") X\n"
    " ORDER BY X.GRUPO, X.ID_CUPOM_RECEBIMENTO";

// Names its columns as the coupon query does, so the same settings can be read by point of sale
// without any coupon.
const char* const kSqlParametroPdvSat =
    "SELECT SAT_PORTA, SAT_IP, SEQUENCIAL_PDV, NFCE_IMPRESSORA, SAT_SERIE, FORMA_IMPRESSAO\n"
    "  FROM KAVRO_PDV.PDV\n"
    " WHERE SEQUENCIAL_PDV = :sequencial_pdv";

// A default-constructed connection is not valid and so selects "Data_Base".
db::Database conexaoOuDataBase(const db::Database& conexao)
{
    return conexao.isValid() ? conexao : db::Database::named(QStringLiteral("Data_Base"));
}

} // namespace

// Only gives the queries their text; nothing is opened here, and callers bind the parameters
// first. Q_AtualizaCupom gets no text, so whoever uses it must supply the statement.
TF_SAT::TF_SAT(const db::Database& conexaoCupom)
    : Q_PDV_CUPOM(conexaoOuDataBase(conexaoCupom)), Q_PDV_CUPOM_DBE(QStringLiteral("Data_Base")),
      Q_TagsSAT(conexaoOuDataBase(conexaoCupom)), Q_TagsSatItem(conexaoOuDataBase(conexaoCupom)),
      Q_TagsRecebCupom(conexaoOuDataBase(conexaoCupom)), Q_PARAMETRO_PDV(conexaoOuDataBase(conexaoCupom)),
      Q_AtualizaCupom(conexaoOuDataBase(conexaoCupom))
{
    // The lookup queries bind :id_cupom, whereas the three tag queries bind :P_ID_CUPOM; a caller
    // must use the name that belongs to its query.
    const QString porCupom = QString::fromLatin1(kSqlCupomSat);
    Q_PDV_CUPOM.sql() << porCupom + QStringLiteral(" WHERE C.ID_CUPOM = :id_cupom");
    Q_PDV_CUPOM_DBE.sql() << porCupom + QStringLiteral(" WHERE C.ID_CUPOM = :id_cupom");
    Q_TagsSAT.sql() << porCupom + QStringLiteral(" WHERE C.ID_CUPOM = :P_ID_CUPOM");
    Q_TagsSatItem.sql() << QString::fromLatin1(kSqlItensSat);
    Q_TagsRecebCupom.sql() << QString::fromLatin1(kSqlRecebimentosSat);
    Q_PARAMETRO_PDV.sql() << QString::fromLatin1(kSqlParametroPdvSat);
}

// Must run before any request: until then base_ and cookie_ are empty. The settings are read at
// this moment, so credentials changed later take effect only when it is called again.
void TF_SAT::configuraServidor(const QString& ip, const QString& porta)
{
    // the SAT device on the plant's network speaks plain HTTP
    base_ = http::enderecoServidorXml(QStringLiteral("http://") + ip.trimmed(), porta.trimmed());
    cookie_ = http::cookieServicoXml(setting(QStringLiteral("sat/cnpj")).toString(), setting(QStringLiteral("sat/grupo")).toString(),
                                     setting(QStringLiteral("sat/usuario")).toString(),
                                     setting(QStringLiteral("sat/senha")).toString());
}

// Single source of the headers. It also builds requests that are not sent, just so that the
// masking helpers can take the credentials from the same cookie the real request carried.
http::Request TF_SAT::pedido(const QString& endereco) const
{
    http::Request r;
    r.url = endereco;
    r.headers = {{"Content-Type", "text/html"}, {"Content-Language", "pt-br"}, {"Accept", "*/*"}, {"Cookie", cookie_}};
    return r;
}

// caminho is joined to the base as it stands, with no separator added and no escaping.
http::Response TF_SAT::get(const QString& caminho) const { return http::send(pedido(base_ + caminho)); }

// Takes a full address and ignores base_, yet still sends the cookie with the credentials, which
// is why the address has to be checked before the call.
http::Response TF_SAT::getEndereco(const QString& endereco) const
{
    http::Request r = pedido(endereco);
    r.documento = true;   // the coupon's PDF
    return http::send(r);
}

QString TF_SAT::trechoErro(const http::Response& r) const { return http::trechoRespostaErro(pedido(base_), r); }

QString TF_SAT::textoResposta(const http::Response& r) const
{
    // Checked first, so an error page is never handed on as a reply. An exception the manager
    // reports under a successful status is returned as text and is left for the caller to detect.
    if (r.status >= 400)
        throw Error(QStringLiteral("O SAT respondeu HTTP %1: %2").arg(r.status).arg(trechoErro(r)));
    return http::textoRespostaManager(pedido(base_), r, QStringLiteral("SAT"));
}

QStringList TF_SAT::credenciais() const { return http::credenciaisDoPedido(pedido(base_)); }

// The body is sent byte for byte, so the caller chooses its encoding; the content type remains the
// one pedido sets.
http::Response TF_SAT::post(const QString& caminho, const QByteArray& corpo) const
{
    http::Request r = pedido(base_ + caminho);
    r.method = "POST";
    r.body = corpo;
    return http::send(r);
}

} // namespace kavro::edoc
