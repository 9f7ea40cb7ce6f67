/*
 * Builds the SQL that writes rows of KAVRO_MAT.NOTA_ENTRADA and runs a few one-purpose updates on
 * them. A single column table, walked in order, produces both the insert and the modify, so a
 * column added there reaches both unless its flags leave one out. Those texts, with the delete,
 * are only handed to an update object, which sends them later with the row's values. The import
 * header is a separate fixed statement that the caller binds and executes. The partial updates
 * share one helper and, unlike the rest, run at once on the database they are given.
 */
#include "inbound/nota/GravacaoNotaEntrada.h"

#include "core/VersaoRegistro.h"
#include "platform/db/Query.h"

#include <QString>
#include <utility>
#include <vector>

namespace kavro::inbound {

namespace {

// How a column's value reaches the table.
enum class Escrita { Valor, NuloComoZero, ZeroComoNulo, NuloComoN };

// One column of the shared table. The name serves twice, as the column and as its bind parameter.
// Insert and modify have separate modes because they can differ: VALOR_TOTAL goes in as bound on
// insert, while on modify a Null becomes 0; CODIGO_FORNECEDOR turns 0 into Null on insert only.
// The flags default to true, so only an entry left out of a statement has to spell them out.
struct Coluna {
    const char* nome;
    Escrita insere;
    Escrita altera;
    bool naInsercao = true;
    bool naAlteracao = true;
};

// Wraps the parameter so that the database does the conversion and the bound value stays as the
// row holds it. FRETE with NuloComoZero gives NVL(:FRETE, 0); CODIGO_CLIENTE with ZeroComoNulo
// gives NULLIF(:CODIGO_CLIENTE, 0), which stores Null for 0 and leaves other codes alone.
QString expressao(const QString& nome, Escrita e)
{
    const QString p = QLatin1Char(':') + nome;
    switch (e) {
    case Escrita::NuloComoZero: return QStringLiteral("NVL(%1, 0)").arg(p);
    case Escrita::ZeroComoNulo: return QStringLiteral("NULLIF(%1, 0)").arg(p);
    case Escrita::NuloComoN: return QStringLiteral("NVL(%1, 'N')").arg(p);
    case Escrita::Valor: break;
    }
    return p;
}

// Short names that keep the table below readable. N is the 0-to-Null mode, not NuloComoN, which is
// why CONFERIDA writes its mode out in full.
constexpr Escrita V = Escrita::Valor;
constexpr Escrita Z = Escrita::NuloComoZero;
constexpr Escrita N = Escrita::ZeroComoNulo;

// The written columns in statement order. CHAVE_ACESSO_NFE's modify is written apart.
const std::vector<Coluna>& colunas()
{
    // Built on the first call and shared by reference afterwards. An entry ending in true, false
    // is inserted but skipped by the modify, so its second mode has no effect there.
    static const std::vector<Coluna> c = {
        {"CODIGO_FORNECEDOR", N, V},
        {"CODIGO_EMPRESA", V, V},
        {"NOTA_ENTRADA", V, V},
        {"SERIE", V, V},
        {"ESPECIE", V, V},
        {"DATA_EMISSAO", V, V},
        {"DATA_ENTRADA", V, V},
        {"DESPESAS_ACESSORIAS", Z, Z},
        {"VALOR_TOTAL", V, Z},
        {"DESCONTOS", Z, Z},
        {"TOTAL_PRODUTOS", Z, Z},
        {"VALOR_IPI", Z, Z},
        {"FRETE", Z, Z},
        {"SUBSTITUICAO_ICMS", Z, Z},
        {"VALOR_SERVICO", Z, Z},
        {"SENHA", Z, V, true, false},
        {"NOTA_SAIDA", V, V},
        {"ORIGEM", V, V},
        {"OBSERVACOES", V, V},
        {"SITUACAO", V, V},
        {"CONFERIDA", Escrita::NuloComoN, Escrita::NuloComoN},
        {"SEQUENCIAL_CATEGORIA_ENTRADA", V, V},
        {"CODIGO_OBJETO_CUSTO", V, V},
        {"CODIGO_EMPENHO", V, V},
        {"DOCUMENTO", V, V},
        {"CODIGO_CLIENTE", N, N},
        {"NUMERO_COMPLEMENTO", V, V},
        {"CODIGO_INDICE", V, V},
        {"ID_PROPRIEDADE_RURAL", V, V},
        {"UF_DESTINO", V, V},
        {"NOTA_COMPLEMENTO", V, V},
        {"SERIE_COMPLEMENTO", V, V},
        {"CODIGO_FUNCIONARIO", V, V},
        {"CHAVE_ACESSO_NFE", V, V, true, false},
        {"ID_BOLETIM_OCORRENCIA_DEV", V, V},
        {"PLACA_VEICULO", V, V},
        {"UF_PLACA", V, V},
        {"TIPO_FRETE", V, V},
        {"ID_RECEPCAO_PRODUTO", V, V},
        {"ID_MODALIDADE_TRANSPORTE", V, V},
        {"ID_CONTA_CORRENTE_AGENTE", V, V},
        {"PESO_BRUTO", V, V},
        {"PESO_LIQUIDO", V, V},
        {"ID_ORDEM_COMPRA_ANIMAL", V, V},
        {"VALOR_IMPOSTO_IMPORTACAO", V, V},
        {"ID_MODELO_DOCUMENTO_EFD", V, V},
        {"ESPECIE_VOLUMES", V, V},
        {"QUANTIDADE_VOLUMES", V, V},
        {"ID_CONTROLE_TIMBRADO", V, V},
        {"FORMA_PAGAMENTO", V, V},
        {"IMPORTADA", V, V},
        {"TIPO_DOCUMENTOS_RELACIONADOS", V, V},
        {"RATEIO_MANUAL", V, V},
        {"ID_CONTRATO", V, V},
        {"SEQUENCIAL_TITULO_PAGAR", V, V},
        {"VENCIMENTO_PARCELA", V, V},
        {"CODIGO_TIPO_LIGACAO", V, V},
        {"CODIGO_GRUPO_TENSAO", V, V},
        {"ID_CONTA_CORRENTE_ENTIDADE", V, V},
        {"ORIGEM_FRETE", V, V},
        {"DESTINO_FRETE", V, V},
        {"REGRA_FINANCEIRA_DEVOLUCAO", V, V},
        {"INFORMACOES_ADICIONAIS_FISCO", V, V},
        {"VOUCHER", V, V, true, false},
        {"VOUCHER_UTILIZADO", V, V, true, false},
        {"VALOR_RESSARCIMENTO", V, Z},
        {"SEQUENCIAL_TRANSPORTADORA", V, V},
        {"USUARIO_BAIXA_DIVERGENCIA", V, V},
        {"DATA_BAIXA_DIVERGENCIA", V, V},
        {"JUSTIFICATIVA_BAIXA_DIVERGEN", V, V},
        {"QBCMONORETEN", V, V},
        {"VICMSMONORETEN", V, V},
    };
    return c;
}

} // namespace

QStringList sqlInsereNotaEntrada()
{
    // The key is put in by hand rather than through colunas(), because the modify walks the same
    // table and must not set the key; there it appears only in the WHERE.
    QStringList nomes{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")};
    QStringList valores{QStringLiteral(":SEQUENCIAL_NOTA_ENTRADA")};
    for (const Coluna& c : colunas()) {
        if (!c.naInsercao)
            continue;
        // Name and value are added in the same pass, which keeps the two lists aligned: the nth
        // value belongs to the nth column. A skip must therefore come before both.
        nomes << QString::fromLatin1(c.nome);
        valores << expressao(QString::fromLatin1(c.nome), c.insere);
    }
    return {QStringLiteral("INSERT /*PRG #1753*/ INTO KAVRO_MAT.NOTA_ENTRADA"),
            QStringLiteral("  (") + nomes.join(QStringLiteral(",\n   ")) + QStringLiteral(")"),
            QStringLiteral("VALUES"),
            QStringLiteral("  (") + valores.join(QStringLiteral(",\n   ")) + QStringLiteral(")")};
}

QStringList sqlAlteraNotaEntrada()
{
    // Collects the assignments first and joins them at the end, so the commas stay right whichever
    // columns are skipped and whatever is added after the loop.
    QStringList sets;
    for (const Coluna& c : colunas()) {
        if (!c.naAlteracao)
            continue;
        // Gives, for example, "DESCONTOS = NVL(:DESCONTOS, 0)".
        sets << QString::fromLatin1(c.nome) + QStringLiteral(" = ") + expressao(QString::fromLatin1(c.nome), c.altera);
    }
    // The key of an invoice the plant prints, or of an imported one, is the stored one for good.
    sets << QStringLiteral("CHAVE_ACESSO_NFE = CASE WHEN NVL(:IMPRIME_NOTA, 0) = 0 AND NVL(IMPORTADA, 0) <> 1"
                           " THEN :CHAVE_ACESSO_NFE ELSE CHAVE_ACESSO_NFE END");
    // a row another session changed since it was read is not written over
    sets << core::versaoRegistroSet();
    // In the CASE above, IMPORTADA without a colon is the stored value, even though the same SET
    // assigns :IMPORTADA, since right-hand sides read the row as it was. A stored 0 with
    // :IMPRIME_NOTA Null takes the new key; a stored 1 keeps the old one. :IMPRIME_NOTA is no
    // column of the table, so it needs a value of its own beside the columns. The version's SET
    // and WHERE parts belong together, and the WHERE part comes last because it continues the
    // key's condition.
    return {QStringLiteral("UPDATE /*PRG #1753*/ KAVRO_MAT.NOTA_ENTRADA SET"),
            QStringLiteral("  ") + sets.join(QStringLiteral(",\n  ")),
            QStringLiteral("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"), core::versaoRegistroWhere()};
}

// The old key is the only parameter, so no other value of the row has to be bound.
QStringList sqlExcluiNotaEntrada()
{
    return {QStringLiteral("DELETE /*PRG #1753*/ FROM KAVRO_MAT.NOTA_ENTRADA"),
            QStringLiteral("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA")};
}

// Replaces the three texts whole and executes nothing.
void montaUpdNotaEntrada(db::UpdateSQL& upd)
{
    upd.insertSQL() = sqlInsereNotaEntrada();
    upd.modifySQL() = sqlAlteraNotaEntrada();
    upd.deleteSQL() = sqlExcluiNotaEntrada();
}

// Unlike the workspace's insert, this one converts nothing: a Null amount or a 0 supplier is
// stored as bound, so the caller settles them first. The fixed 1 in IMPORTADA is what later makes
// sqlAlteraNotaEntrada keep the stored access key.
void preparaInsercaoNotaImportada(db::Query& q)
{
    // The lines below are appended, so text left from an earlier use of the query has to go first.
    q.sql().clear();
    // Columns and values pair by position only, with literals among the parameters. The five zeros
    // before :VALOR_IPI, for instance, fill VALOR_ICMS, ISENTOS_ICMS, OUTRAS_ICMS, BASE_IPI and
    // ALIQUOTA_IPI. A column added or removed needs the same change at the same place in VALUES.
    q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA"
            << " (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO,"
            << "  DATA_ENTRADA, DESPESAS_ACESSORIAS, VALOR_TOTAL, DESCONTOS, TOTAL_PRODUTOS, SENHA, CONFERIDA, BASE_ICMS, ALIQUOTA_ICMS,"
            << "  VALOR_ICMS, ISENTOS_ICMS, OUTRAS_ICMS, BASE_IPI, ALIQUOTA_IPI, VALOR_IPI, ISENTOS_IPI, OUTRAS_IPI, FRETE, SITUACAO,"
            << "  VALOR_TRANSFERIDO, SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO, TIPO_FRETE, PESO_BRUTO, PESO_LIQUIDO, ESPECIE_VOLUMES,"
            << "  DATA_LIVRO, SUBSTITUICAO_ICMS, ORIGEM, UF, COMPLEMENTO, VALOR_SERVICO, IMPRESSAO_BASE_ICMS, PLACA_VEICULO, CODIGO_INDICE,"
            << "  NECESSITA_AJUSTE_MANUAL, CHAVE_ACESSO_NFE, UF_PLACA, ACERTO_PESSOA_JURIDICA, VALOR_IMPOSTO_IMPORTACAO,"
            << "  ID_MODELO_DOCUMENTO_EFD, SEQUENCIAL_CONDICAO_PAGAMENTO, IMPORTADA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO,"
            << "  ORIGEM_FRETE, DESTINO_FRETE, ID_MODALIDADE_TRANSPORTE, ID_CONTRATO, VENCIMENTO_PARCELA)"
            << " VALUES (:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_FORNECEDOR, :CODIGO_CLIENTE, :CODIGO_EMPRESA, :NOTA_ENTRADA, :SERIE, :ESPECIE,"
            << "  :DATA_EMISSAO, :DATA_ENTRADA, :DESPESAS_ACESSORIAS, :VALOR_TOTAL, :DESCONTOS, :TOTAL_PRODUTOS, :SENHA, 'N', 0, 0,"
            << "  0, 0, 0, 0, 0, :VALOR_IPI, 0, 0, :FRETE, 'A',"
            << "  0, :SEQUENCIAL_CATEGORIA_ENTRADA, :USUARIO, :TIPO_FRETE, :PESO_BRUTO, :PESO_LIQUIDO, :ESPECIE_VOLUMES,"
            << "  :DATA_LIVRO, :SUBSTITUICAO_ICMS, 'M', :UF, 0, :VALOR_SERVICO, 0, :PLACA_VEICULO, 1,"
            << "  0, :CHAVE_ACESSO_NFE, :UF_PLACA, 0, 0,"
            << "  :ID_MODELO_DOCUMENTO_EFD, NULL, 1, :CODIGO_TIPO_LIGACAO, :CODIGO_GRUPO_TENSAO,"
            << "  :ORIGEM_FRETE, :DESTINO_FRETE, :ID_MODALIDADE_TRANSPORTE, :ID_CONTRATO, :VENCIMENTO_PARCELA)";
}

namespace {

// One partial update of the invoice `nota`: `atribuicoes` is the program's own SET list.
void atualizaNota(const db::Database& base, const char* atribuicoes, double nota, const char* parametro = nullptr,
                  const QString& valor = QString())
{
    db::Query q(base);
    // The SET list becomes part of the statement's text, so it has to be a fixed literal; anything
    // that varies goes through a parameter.
    q.sql() << QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET %1 WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
                   .arg(QLatin1String(atribuicoes));
    // The name must be the one used in the SET list, without its colon. Updates that only move
    // columns pass none, and `valor` is then ignored.
    if (parametro)
        q.paramByName(QLatin1String(parametro)).setAsString(valor);
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota);
    q.execSql();
}

} // namespace

void gravaArquivoXmlNota(const db::Database& base, double nota, const QString& xml)
{
    atualizaNota(base, "ARQUIVO_XML = :ARQUIVO_XML", nota, "ARQUIVO_XML", xml);
}

// The workspace's modify writes this column too, so a later save of the row puts its own field's
// value over the one stored here.
void gravaTipoDocumentosRelacionadosNota(const db::Database& base, double nota, const QString& tipo)
{
    atualizaNota(base, "TIPO_DOCUMENTOS_RELACIONADOS = :TIPO", nota, "TIPO", tipo);
}

// Also a column of the workspace's modify, with the same effect on a later save.
void gravaRegraFinanceiraDevolucaoNota(const db::Database& base, double nota, const QString& regra)
{
    atualizaNota(base, "REGRA_FINANCEIRA_DEVOLUCAO = :REGRA", nota, "REGRA", regra);
}

// Both right-hand sides read the row before the update, so an invoice in 'A' ends with 'A' kept
// and 'O' current. It expects an invoice not yet in 'O': a second call would keep 'O' as the
// earlier situation.
void enviaNotaAnaliseDivergencias(const db::Database& base, double nota)
{
    atualizaNota(base, "SITUACAO_ANTERIOR = SITUACAO, SITUACAO = 'O'", nota);
}

// Valid only after enviaNotaAnaliseDivergencias, since it restores whatever is kept. The kept
// value is emptied in the same statement, and the restore still sees it because assignments read
// the old row.
void desfazEnvioNotaAnaliseDivergencias(const db::Database& base, double nota)
{
    // NULL rather than '': an empty text is Null on some backends only
    atualizaNota(base, "SITUACAO = SITUACAO_ANTERIOR, SITUACAO_ANTERIOR = NULL", nota);
}

} // namespace kavro::inbound
