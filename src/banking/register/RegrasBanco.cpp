/*
 * Holds the SQL and the value rules behind the bank register: the bank query with its update
 * statements, the defaults of a new bank and the correction before saving, then the query and
 * updates for the financial products linked to a bank. One list of written columns feeds both the
 * bank's SELECT and its updates, while a second list is only read. The starting remittance number
 * is kept at 1 or more by three pieces that work together: the default, the correction and an NVL
 * in the update. The remaining functions are lookups by bank or product code.
 */
#include "banking/register/RegrasBanco.h"

#include "banking/register/UpdateCadastro.h"
#include "core/U_KAVRO_Consultas.h"

namespace kavro::banking::cadastro {
namespace {

// Compared with the names in colunasGravadasBanco, so both spellings must match or the NVL in
// preencheUpdateBanco is never chosen.
const QString kNumeroInicial = QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR");

} // namespace

const QStringList& leiautesPagfor()
{
    // valoresNovoBanco writes the text "CNAB 240" on its own, so a change to that entry has to be
    // made there too.
    static const QStringList l{QStringLiteral("CNAB 240"), QStringLiteral("CNAB 320"), QStringLiteral("CNAB 400"),
                               QStringLiteral("CNAB 500"), QStringLiteral("CNAB 600")};
    return l;
}

const QStringList& colunasGravadasBanco()
{
    // Each name is both selected and written, and sqlBancos prefixes it with "B.", so it must be a
    // column of KAVRO_FIN.BANCO itself. CODIGO_BANCO is also the key that preencheUpdateBanco
    // names.
    static const QStringList c{
        "CODIGO_BANCO", "NOME", "HOME_PAGE", "BANCO_CORRESPONDENTE",
        "REMESSA_PAGAMENTO_ELETRONICO", "RETORNO_PAGAMENTO_ELETRONICO", "LEIAUTE_PAGFOR", "CODIGO_ISPB",
        "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "DENSIDADE_GRAVACAO_PAGFOR", "NUMERO_INICIAL_REMESSA_PAGFOR",
        "QUANTIDADE_LINHAS", "LARGURA", "DIGITO_IMPRESSORA_CHEQUE", "QUANTIDADE_CHEQUES",
        "LINHA_VALOR", "COLUNA_VALOR", "LINHA_EXTENSO1", "COLUNA_EXTENSO1", "LINHA_EXTENSO2", "COLUNA_EXTENSO2",
        "LINHA_NOMINAL", "COLUNA_NOMINAL", "LINHA_DATA", "COLUNA_DATA", "LINHA_ANO", "COLUNA_ANO",
        "ANO_QUANTIDADE_CASAS", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO", "DESCRICAO_VENCIMENTO",
        "IMPRESSAO_OITAVOS", "COLUNA_VALOR_CHEQUE2", "COLUNA_EXTENSO1_CHEQUE2", "COLUNA_EXTENSO2_CHEQUE2",
        "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA_CHEQUE2", "COLUNA_ANO_CHEQUE2", "COLUNA_VALOR_CHEQUE3",
        "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3", "COLUNA_NOMINAL_CHEQUE3", "COLUNA_DATA_CHEQUE3",
        "COLUNA_ANO_CHEQUE3", "TIPO_NUMERACAO_BOLETO", "NUMERO_DOCUMENTO_BOLETO",
        "TAXA", "ENDERECO", "CIDADE", "CEP", "SEQUENCIAL_CONTA_GARANTIDA", "INCIDE_FLUXO", "SEQUENCIAL_CONTA_COBRANCA"};
    return c;
}

const QStringList& colunasSomenteLeituraBanco()
{
    // Selected but not passed to the update statements. A name belongs in one of the two lists
    // only, since sqlBancos joins them and would otherwise select the column twice.
    static const QStringList c{
        "SEQUENCIAL_CONTA_CORRENTE", "PROCEDURE_IMPRIME_BOLETO", "CODIGO_EMPRESA_BANCO", "DIGITO_EMPRESA_BANCO",
        "POS_ID_TITULO_CODIGO_BARRA", "TAM_ID_TITULO_CODIGO_BARRA", "OBSERVACAO_BOLETO", "NUMERO_BOLETO",
        "REMESSA_COBRANCA_ELETRONICA", "RETORNO_COBRANCA_ELETRONICA", "PREFIXO_REMESSA", "EXTENSAO_REMESSA",
        "PREFIXO_RETORNO", "EXTENSAO_RETORNO", "LOCAL_PAGAMENTO", "PREFIXO_BOLETO", "VERSAO_LEIAUTE_ARQUIVO",
        "VERSAO_LEIAUTE_LOTE", "DENSIDADE_GRAVACAO"};
    return c;
}

QStringList sqlBancos()
{
    // each column under its own name, so that a sort by a title names the bank's column (the
    // account's NOME is joined too)
    QStringList colunas;
    // CODIGO_BANCO, for example, becomes "B.CODIGO_BANCO CODIGO_BANCO".
    for (const QString& c : colunasGravadasBanco() + colunasSomenteLeituraBanco())
        colunas << QStringLiteral("B.") + c + QLatin1Char(' ') + c;
    // The comma after the joined list leads on to the two account columns. The outer join keeps
    // banks that have no current account, with those two columns null. The clause markers are
    // ordinary SQL comments, so the text also runs as it stands, ordered by bank code.
    QStringList sql{QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(","),
                    QStringLiteral("       C.NUMERO_CONTA, C.NOME NOME_CONTA_CORRENTE"),
                    QStringLiteral("  FROM KAVRO_FIN.BANCO B"),
                    QStringLiteral("  LEFT OUTER JOIN KAVRO_FIN.CONTA_CORRENTE C"),
                    QStringLiteral("    ON (C.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE)"),
                    QStringLiteral("/* Clausula WHERE */"),
                    QStringLiteral("/* Clausula ORDER BY */"),
                    QStringLiteral(" ORDER BY B.CODIGO_BANCO")};
    return sql;
}

void preencheUpdateBanco(db::UpdateSQL& upd)
{
    // The callback gives an expression for one column only, NVL(:NUMERO_INICIAL_REMESSA_PAGFOR,
    // 1), which yields 1 for the null that regraAntesGravarBanco lets through; for the other
    // columns it returns an empty text.
    preencheUpdate(upd, QStringLiteral("KAVRO_FIN.BANCO"), colunasGravadasBanco(), QStringLiteral("CODIGO_BANCO"),
                   [](const QString& c) { return c == kNumeroInicial ? QStringLiteral("NVL(:%1, 1)").arg(c) : QString(); });
}

void valoresNovoBanco(db::Query& banco)
{
    // Fields not named in this function, such as CODIGO_BANCO, NOME and LINHA_VENCIMENTO, keep
    // what the new record already holds.
    const auto zero = [&](const char* campo) { banco.fieldByName(QString::fromLatin1(campo)).setValue(0); };
    banco.fieldByName("BANCO_CORRESPONDENTE").setValue(0);
    banco.fieldByName("LEIAUTE_PAGFOR").setValue(QStringLiteral("CNAB 240"));
    // 1 is also the lowest number regraAntesGravarBanco leaves alone.
    banco.fieldByName(kNumeroInicial).setValue(1);
    for (const char* c : {"QUANTIDADE_LINHAS", "LARGURA", "QUANTIDADE_CHEQUES", "LINHA_VALOR", "COLUNA_VALOR",
                          "LINHA_EXTENSO1", "COLUNA_EXTENSO1", "LINHA_EXTENSO2", "COLUNA_EXTENSO2", "LINHA_NOMINAL",
                          "COLUNA_NOMINAL", "LINHA_DATA", "COLUNA_DATA", "LINHA_ANO", "COLUNA_ANO", "IMPRESSAO_OITAVOS",
                          "COLUNA_VALOR_CHEQUE2", "COLUNA_EXTENSO1_CHEQUE2", "COLUNA_EXTENSO2_CHEQUE2",
                          "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA_CHEQUE2", "COLUNA_ANO_CHEQUE2", "COLUNA_VALOR_CHEQUE3",
                          "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3", "COLUNA_NOMINAL_CHEQUE3",
                          "COLUNA_DATA_CHEQUE3", "COLUNA_ANO_CHEQUE3"})
        zero(c);
    banco.fieldByName("ANO_QUANTIDADE_CASAS").setValue(4);
    banco.fieldByName("DESCRICAO_VENCIMENTO").setValue(QStringLiteral("BOM PARA "));
    banco.fieldByName("TIPO_NUMERACAO_BOLETO").setValue(QStringLiteral("B"));
    banco.fieldByName("NUMERO_DOCUMENTO_BOLETO").setValue(QStringLiteral("T"));
}

void regraAntesGravarBanco(db::Query& banco)
{
    db::Field& numero = banco.fieldByName(kNumeroInicial);
    // 0, -3 and 0.5 all become 1, while 1 and above stay. A null is left as it is, for the NVL of
    // the update to handle.
    if (!numero.isNull() && numero.asFloat() < 1)
        numero.setValue(1);
}

bool bancoHomologado(const QVariant& codigoBanco)
{
    db::Query q(QStringLiteral("Data_Base"));
    // Counts approvals on the bank's accounts, reached in two ways: the account's own agency
    // belongs to the bank, or the agency of its corresponding account does. IN counts an approval
    // once even when its account qualifies both ways.
    q.sql() << "SELECT COUNT(*) QUANTIDADE"
            << "  FROM KAVRO_FIN.HOMOLOGACAO_BOLETO H"
            << " WHERE H.SEQUENCIAL_CONTA_CORRENTE IN ("
            << "       SELECT C.SEQUENCIAL_CONTA_CORRENTE"
            << "         FROM KAVRO_FIN.CONTA_CORRENTE C"
            << "        INNER JOIN KAVRO_FIN.AGENCIA A ON (A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA)"
            << "        WHERE A.CODIGO_BANCO = :CODIGO_BANCO"
            << "       UNION"
            << "       SELECT C.SEQUENCIAL_CONTA_CORRENTE"
            << "         FROM KAVRO_FIN.CONTA_CORRENTE C"
            << "        INNER JOIN KAVRO_FIN.CONTA_CORRENTE CC"
            << "           ON (CC.SEQUENCIAL_CONTA_CORRENTE = C.SEQ_CONTA_CORRESPONDENTE)"
            << "        INNER JOIN KAVRO_FIN.AGENCIA A ON (A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA)"
            << "        WHERE A.CODIGO_BANCO = :CODIGO_BANCO)";
    // The parameter stands twice in the text and is bound by name. A null code equals no bank, so
    // the count is 0 and the answer false.
    ligaNumero(q, QStringLiteral("CODIGO_BANCO"), codigoBanco);
    q.open();
    // COUNT without grouping returns exactly one row, so the field can be read without testing for
    // an empty result.
    return q.field(0).asInteger() > 0;
}

DadosBanco dadosBanco(const QVariant& codigoBanco)
{
    // A null code gives empty data without any lookup.
    if (codigoBanco.isNull())
        return {};
    // The braces fill DadosBanco by position, so name and home page must stay in the order of its
    // members.
    return {core::buscaCampo("KAVRO_FIN.BANCO", "NOME", "CODIGO_BANCO", "", codigoBanco),
            core::buscaCampo("KAVRO_FIN.BANCO", "HOME_PAGE", "CODIGO_BANCO", "", codigoBanco)};
}

void ligaNumero(db::Query& q, const QString& parametro, const QVariant& valor)
{
    db::Param& p = q.paramByName(parametro);
    // The type is stated instead of being left to the variant, so a null value is still declared
    // as a number.
    p.setDataType(db::FieldType::Float);
    p.setValue(valor);
}

QStringList sqlProdutosBanco()
{
    // The inner join takes DESCRICAO from the product table, so a link appears only when its
    // product exists.
    return {QStringLiteral("SELECT BP.ID_BANCO_PRODUTO_FINANCEIRO, BP.ID_PRODUTO_FINANCEIRO, BP.CODIGO_BANCO, P.DESCRICAO"),
            QStringLiteral("  FROM KAVRO_FIN.BANCO_PRODUTO_FINANCEIRO BP"),
            QStringLiteral(" INNER JOIN KAVRO_FIN.PRODUTO_FINANCEIRO P"),
            QStringLiteral("    ON (P.ID_PRODUTO_FINANCEIRO = BP.ID_PRODUTO_FINANCEIRO)"),
            QStringLiteral(" WHERE BP.CODIGO_BANCO = :CODIGO_BANCO"),
            QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral(" ORDER BY BP.ID_PRODUTO_FINANCEIRO")};
}

void preencheUpdateProduto(db::UpdateSQL& upd)
{
    // Only the link table's own columns are listed; DESCRICAO belongs to the joined product table
    // and must stay out of the updates.
    preencheUpdate(upd, QStringLiteral("KAVRO_FIN.BANCO_PRODUTO_FINANCEIRO"),
                   {QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO"), QStringLiteral("ID_PRODUTO_FINANCEIRO"),
                    QStringLiteral("CODIGO_BANCO")},
                   QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO"));
}

QString sqlProdutosNaoVinculados()
{
    // With products 1, 2 and 3 and the bank linked to 2, this returns 1 and 3; a link to another
    // bank does not exclude a product. The quoted aliases keep their accents and letter case as
    // column names.
    return QStringLiteral("SELECT P.ID_PRODUTO_FINANCEIRO \"Código\", P.DESCRICAO \"Descrição\"\n"
                          "  FROM KAVRO_FIN.PRODUTO_FINANCEIRO P\n"
                          " WHERE NOT EXISTS (SELECT 1\n"
                          "                     FROM KAVRO_FIN.BANCO_PRODUTO_FINANCEIRO BP\n"
                          "                    WHERE BP.ID_PRODUTO_FINANCEIRO = P.ID_PRODUTO_FINANCEIRO\n"
                          "                      AND BP.CODIGO_BANCO = :CODIGO_BANCO)");
}

QVariant descricaoProduto(const QVariant& idProduto)
{
    return core::buscaCampo("KAVRO_FIN.PRODUTO_FINANCEIRO", "DESCRICAO", "ID_PRODUTO_FINANCEIRO", "", idProduto);
}

} // namespace kavro::banking::cadastro
