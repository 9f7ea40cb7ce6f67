/*
 * Builds the text lines of a service invoice's RPS and hands them to gravarTX2NFe for storage.
 * gerarNFSe drives it: the printing text is read first, because both header queries bind it as
 * dados_impressao, then one of two layouts is written according to the city. Each layout is an SQL
 * text whose column aliases are the tag names, so the helpers at the top only assemble SQL
 * fragments. The context carries the bound values, and the list in TNFe::NFe collects the lines in
 * the order of the calls.
 */
#include "edoc/motor/DocumentoNFSe.h"

#include "core/TExtenso.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/motor/DocumentoTX2.h"
#include "platform/db/Query.h"


namespace kavro::edoc {

namespace {

// The invoice, its outbound invoice, the issuing company with its city, the taker with its city and
// the company's fiscal parameters.
const char* const kOrigemRps =
    "  FROM KAVRO_NFE.NOTA_FISCAL N"
    "  JOIN KAVRO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
    "  LEFT JOIN KAVRO_FIN.CEP CE ON CE.CEP = E.CEP"
    "  LEFT JOIN KAVRO_FIN.CIDADE CI ON CI.ID_CIDADE = CE.CODIGO_CIDADE"
    "  LEFT JOIN KAVRO_VEN.ENTIDADE D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST"
    "  LEFT JOIN KAVRO_FIN.CEP CED ON CED.CEP = D.CEP"
    "  LEFT JOIN KAVRO_FIN.CIDADE CD ON CD.ID_CIDADE = CED.CODIGO_CIDADE"
    "  LEFT JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal";

// One aggregate of the invoice's service items; the withheld taxes round each item before the sum.
QString somaItensRps(const QString& expressao, const QString& alias)
{
    // Because ROUND sits inside the SUM, two items of 10.33 at 0.65 % give 0.07 + 0.07 = 0.14,
    // while rounding their total would give 0.13. An invoice without service items yields NULL
    // here, not 0.
    return QStringLiteral("(SELECT %1 FROM KAVRO_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA) AS \"%2\"")
        .arg(expressao, alias);
}

// Pairs the names with the five expressions by position, so nomes must hold at least five entries
// in the order PIS, COFINS, CSLL, IRRF, INSS. A swapped name would put one tax's amount under
// another's tag without any error.
QString retencoesRps(const QStringList& nomes)
{
    // PIS and COFINS are taken on their own bases, the other three on the item's total.
    const QStringList expressoes{QStringLiteral("SUM(ROUND(I.BASE_PIS * I.ALIQUOTA_PIS / 100, 2))"),
                                 QStringLiteral("SUM(ROUND(I.BASE_COFINS * I.ALIQUOTA_COFINS / 100, 2))"),
                                 QStringLiteral("SUM(ROUND(I.VALOR_TOTAL * I.CSLL / 100, 2))"),
                                 QStringLiteral("SUM(ROUND(I.VALOR_TOTAL * I.IRRF / 100, 2))"),
                                 QStringLiteral("SUM(ROUND(I.VALOR_TOTAL * I.INSS / 100, 2))")};
    QStringList out;
    for (int i = 0; i < expressoes.size(); ++i)
        out << somaItensRps(expressoes.at(i), nomes.at(i));
    return out.join(QStringLiteral(", "));
}

// A company without a row in PARAMETROS comes out of the LEFT JOIN with a NULL environment, which
// falls to the ELSE branch and gives its real registration.
const QString kInscricaoPrestador =
    QStringLiteral("CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFE = 2 THEN '555555' ELSE E.INSCRICAO_MUNICIPAL END");
// A date as dd/mm/yyyy on every backend.
QString dataRps(const QString& coluna)
{
    const QString texto = QStringLiteral("CAST(%1 AS VARCHAR(10))").arg(coluna);
    // The positions assume a cast text of the form yyyy-mm-dd: 2024-03-05 gives 05, 03 and 2024,
    // joined as 05/03/2024. A single arg call fills all three uses of %1.
    return QStringLiteral("SUBSTR(%1, 9, 2) || '/' || SUBSTR(%1, 6, 2) || '/' || SUBSTR(%1, 1, 4)").arg(texto);
}
// Computed during static initialization, so dataRps must not come to depend on a constant defined
// further down.
const QString kDataEmissaoRps = dataRps(QStringLiteral("N.DATA_EMISSAO"));

// The header of the general layout, which has one service per RPS: the quantities are summed,
// while description, unit price and rate are each reduced by MAX. Items at 2 % and 5 % therefore
// give AliquotaISS 5. The placeholder %3 expands to all five withheld taxes, so the numbers of the
// placeholders do not match the count of columns.
QString sqlTagsNFSe()
{
    return QStringLiteral("SELECT N.NUMERO_DOCUMENTO AS \"NumeroRps\", N.SERIE AS \"SerieRps\", %1 AS \"DataEmissao\","
                          " 6 AS \"TipoTributacao\", CI.CODIGO_IBGE AS \"CodigoCidadePrestacao\","
                          " D.NOME AS \"RazaoSocialTomador\", D.ENDERECO AS \"EnderecoTomador\", D.NUMERO AS \"NumeroTomador\","
                          " D.CIDADE AS \"DescricaoCidadeTomador\", CD.CODIGO_IBGE AS \"CodigoCidadeTomador\", D.UF AS \"UfTomador\","
                          " D.ID_PAIS AS \"PaisTomador\", D.FONE AS \"TelefoneTomador\", D.CEP AS \"CepTomador\","
                          " D.BAIRRO AS \"BairroTomador\", D.CPF_CNPJ AS \"CpfCnpjTomador\","
                          " D.RG_INSCRICAO AS \"InscricaoEstadualTomador\", %2 AS \"InscricaoMunicipalPrestador\","
                          " E.RAZAO_SOCIAL AS \"razaoSocialPrestador\", S.CODIGO_ATIVIDADE_SERVICO AS \"CodigoTributacaoMunicipio\","
                          " D.INSCRICAO_MUNICIPAL AS \"InscricaoMunicipalTomador\", %3, %4, %5, %6, %7,"
                          " 2 AS \"IssRetido\", N.ID_NOTA_FISCAL AS \"idIntegracao\","
                          " CAST(:dados_impressao AS VARCHAR(4000)) || '|Observacao=' || NVL(S.OBSERVACOES_CORPO, '') AS \"dadosimpressao\","
                          " N.ID_NOTA_FISCAL")
               .arg(kDataEmissaoRps, kInscricaoPrestador,
                    retencoesRps({QStringLiteral("ValorPis"), QStringLiteral("ValorCofins"), QStringLiteral("ValorCsll"),
                                  QStringLiteral("ValorIr"), QStringLiteral("ValorInss")}),
                    somaItensRps(QStringLiteral("SUM(I.QUANTIDADE)"), QStringLiteral("QuantidadeServicos")),
                    somaItensRps(QStringLiteral("MAX(I.DESCRICAO)"), QStringLiteral("DiscriminacaoServico")),
                    somaItensRps(QStringLiteral("MAX(I.VALOR_UNITARIO)"), QStringLiteral("ValorUnitarioServico")),
                    somaItensRps(QStringLiteral("MAX(I.ALIQUOTA_ISSQN_NFE)"), QStringLiteral("AliquotaISS")))
         + QLatin1String(kOrigemRps);
}

// The header of the Velimor layout. Items and titles go into groups of their own, so only the
// operation nature and the withheld taxes are aggregated here, the latter under shorter names but
// in the same order. The printing text stands alone, since the observation has its own column, and
// %1 serves both issue dates. The typed NULL casts keep the carrier and deduction columns in the
// row without a value.
QString sqlTagsNFSeVelimor()
{
    return QStringLiteral("SELECT N.NUMERO_DOCUMENTO AS \"Numerort\", N.SERIE AS \"codigoseriert\", %1 AS \"DataEmissaoRT\","
                          " 0 AS \"NumeroNfd\", N.SERIE AS \"CodSerieDocumento\", %2,"
                          " CI.CODIGO_IBGE AS \"CodigoCidade\", %3 AS \"InscricaoMunicipalEmissor\", %1 AS \"DataEmissao\","
                          " D.NOME AS \"RazaoTomador\", D.NOME AS \"NomeFantasiaTomador\", D.ENDERECO AS \"EnderecoTomador\","
                          " D.NUMERO AS \"NumeroEnderecoTomador\", D.CIDADE AS \"CidadeTomador\", D.UF AS \"EstadoTomador\","
                          " D.ID_PAIS AS \"PaisTomador\", D.FONE AS \"FoneTomador\", D.FONE AS \"FaxTomador\", D.CEP AS \"CepTomador\","
                          " D.BAIRRO AS \"BairroTomador\", E.EMAIL_FINANCEIRO AS \"EmailTomador\", D.TIPO_ENTIDADE AS \"tppessoa\","
                          " D.CPF_CNPJ AS \"CpfCnpjTomador\", D.RG_INSCRICAO AS \"InscricaoEstadualTomador\","
                          " D.INSCRICAO_MUNICIPAL AS \"InscricaoMunicipalTomador\", S.OBSERVACOES_CORPO AS \"Observacao\","
                          " CAST(NULL AS VARCHAR(1)) AS \"RazaoTransportadora\", CAST(NULL AS VARCHAR(1)) AS \"CpfCnpjTransportadora\","
                          " CAST(NULL AS VARCHAR(1)) AS \"EnderecoTransportadora\", CAST(NULL AS VARCHAR(1)) AS \"DescDeducoesConstrucao\","
                          " %4, 0 AS \"TotalDeducoesConstrucao\", 'True' AS \"TributadoNoMunicipio\","
                          " CAST(:dados_impressao AS VARCHAR(4000)) AS \"DADOSIMPRESSAO\", N.ID_NOTA_FISCAL AS \"idIntegracao\","
                          " N.ID_NOTA_FISCAL")
               .arg(kDataEmissaoRps, somaItensRps(QStringLiteral("MAX(I.CODIGO_NATUREZA_OPERACAO)"), QStringLiteral("CodNaturezaOperacao")),
                    kInscricaoPrestador,
                    retencoesRps({QStringLiteral("Pis"), QStringLiteral("Cofins"), QStringLiteral("Csll"), QStringLiteral("Irrf"),
                                  QStringLiteral("Inss")}))
         + QLatin1String(kOrigemRps);
}

// Q_FaturaNFSe: the invoice's titles; the count closes the row (never written).
const char* const kSqlFaturaNFSeModelo =
    "SELECT T.NUMERO_TITULO AS \"NumFatura\","
    "       %1 AS \"VencimentoFatura\","
    "       T.VALOR AS \"ValorFatura\","
    "       (SELECT COUNT(*) FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R2 WHERE R2.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA) AS \"cont\""
    "  FROM KAVRO_MAT.NOTA_SAIDA S"
    "  JOIN KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
    "  JOIN KAVRO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
    " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal"
    " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO";

// Q_ItensNFSeVelimor: one row per service item; the constant closes the row (never written).
const char* const kSqlItensNFSeVelimor =
    "SELECT I.QUANTIDADE AS \"Quantidade\", I.DESCRICAO AS \"Descricao\", S.CODIGO_ATIVIDADE_SERVICO AS \"Codatividade\","
    "       I.VALOR_UNITARIO AS \"ValorUnitario\", I.ALIQUOTA_ISSQN_NFE AS \"Aliquota\", 'False' AS \"ImpostoRetido\""
    "  FROM KAVRO_MAT.NOTA_SAIDA S"
    "  JOIN KAVRO_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
    " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal"
    " ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO";

// The decimal separator is a point whatever the locale, with no thousands separator: 1234.5 gives
// 1234.50.
QString textoValorRps(double valor) { return QString::number(valor, 'f', 2); }

} // namespace

// Condenses all the titles of the invoice into one line of name=value pairs separated by bars. Two
// titles of 100 and 50.50 give ValorTotalLiquido=150.50, the greater of the two title numbers and
// the due date "Parcelado". The null result for no titles matters to gerarNFSe, which tells it
// apart from a text.
QString dadosImpressaoNFSe(int id_nota)
{
    db::Query q;
    q.sql() << "SELECT MAX(T.NUMERO_TITULO) AS numero_fatura, SUM(T.VALOR) AS valor_total, COUNT(*) AS titulos,"
            << "       MAX(T.DATA_VENCIMENTO) AS data_vencimento, MAX(NVL(C.ENDERECO_COBRANCA, C.ENDERECO)) AS endereco_cobranca"
            << "  FROM KAVRO_MAT.NOTA_SAIDA S"
            << "  JOIN KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
            << "  JOIN KAVRO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
            << "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
            << " WHERE S.ID_NOTA_FISCAL = :id_nota_fiscal";
    q.paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota);
    q.open();
    // An aggregate without GROUP BY returns a row even when nothing matches, so the count, not
    // isEmpty, shows that there are no titles.
    const int titulos = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("titulos")).asInteger();
    if (titulos == 0)
        return {};
    const double total = q.fieldByName(QStringLiteral("valor_total")).asFloat();
    // Only a single title has one due date to print.
    const QString vencimento =
        titulos == 1 ? q.fieldByName(QStringLiteral("data_vencimento")).asDate().toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Parcelado");
    return QStringLiteral("NumeroFatura=") + q.fieldByName(QStringLiteral("numero_fatura")).asString() + QStringLiteral("|ValorTotalLiquido=")
         + textoValorRps(total) + QStringLiteral("|DataVencimentoFatura=") + vencimento + QStringLiteral("|PrestacaoServ=xxxxx")
         + QStringLiteral("|ValorExtenso=") + core::valorPorExtenso(total).trimmed() + QStringLiteral("|EndCobranca=")
         + q.fieldByName(QStringLiteral("endereco_cobranca")).asString();
}

void incluirImpressoraUsuario(TNFe& nfe, const QString& impressora)
{
    const QString linha = QStringLiteral("IMPRESSORA=") + impressora;
    // The test trims but the line does not: a name of blanks writes nothing, while " P1 " keeps
    // its blanks.
    if (!impressora.trimmed().isEmpty() && !linha.trimmed().isEmpty())
        nfe.NFe << linha;
}

void gerarNFSe(TNFe& nfe, const ParametrosRpsNFSe& p)
{
    // Assigning a fresh list discards the lines of an earlier run on the same TNFe.
    nfe.NFe = {QStringLiteral("INCLUIRRPS")};
    const QString dados = dadosImpressaoNFSe(nfe.id_nota);
    ContextoTX2 ctx{nfe.NFe, {{QStringLiteral("id_nota_fiscal"), nfe.id_nota}}};
    const bool velimor = p.cidade == QLatin1String("VELIMOR");
    // The general query concatenates this value with the observation, and in standard SQL a NULL
    // operand makes the whole result NULL. The single blank avoids that and gives "
    // |Observacao=...". The Velimor query selects the value alone, so there it can stay NULL.
    ctx.valores.insert(QStringLiteral("dados_impressao"),
                       dados.isNull() ? (velimor ? QVariant() : QVariant(QStringLiteral(" "))) : QVariant(dados));
    if (!velimor) {
        escreverGrupoTX2(ctx, grupoTX2(sqlTagsNFSe(), LinhasGrupoTX2::Primeira));
        incluirImpressoraUsuario(nfe, p.impressoraUsuario);
        if (p.email)
            p.email(nfe);
        // In this layout the e-mail lines belong inside the RPS, before its closing line; in the
        // other one they follow the service groups.
        nfe.NFe << QStringLiteral("SALVARRPS");
    } else {
        escreverGrupoTX2(ctx, grupoTX2(sqlTagsNFSeVelimor(), LinhasGrupoTX2::Primeira));
        incluirImpressoraUsuario(nfe, p.impressoraUsuario);
        nfe.NFe << QStringLiteral("SALVARRPS");
        GrupoTX2 faturas = grupoTX2(QString::fromLatin1(kSqlFaturaNFSeModelo).arg(dataRps(QStringLiteral("T.DATA_VENCIMENTO"))), LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRFATURA"),
                                    QStringLiteral("SALVARFATURA"));
        // title groups only for an invoice of more than one title
        faturas.pulaLinha = [](const db::Query& q, ContextoTX2&) {
            // Every title row carries the same count: a lone title has 1 and is skipped, while
            // three titles each have 3 and are all written. The cast only serves to call
            // fieldByName on the const query; the row is not changed.
            return const_cast<db::Query&>(q).fieldByName(QStringLiteral("cont")).asInteger() <= 1;
        };
        escreverGrupoTX2(ctx, faturas);
        escreverGrupoTX2(ctx, grupoTX2(QLatin1String(kSqlItensNFSeVelimor), LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRSERVICO"),
                                       QStringLiteral("SALVARSERVICO")));
        if (p.email)
            p.email(nfe);
    }
    // Stored only once the list is complete; an exception from a query above leaves before this
    // call, and the stored text stays as it was.
    gravarTX2NFe(nfe.id_nota, nfe.NFe);
}

} // namespace kavro::edoc
