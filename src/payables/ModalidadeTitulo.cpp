/*
 * Loads, totals, fills in and checks the payment rows of a title, and builds the statements that
 * save them. montaTituloModalidade prepares the row query with cached updates, novaModalidade
 * fills a new row with its defaults, and regrasAntesGravarModalidade runs the rules in a fixed
 * order before a save. A rule answers with an empty result to go on or with a refusal that stops
 * the save, and several rules also rewrite columns of the row. Column access goes through small
 * helpers that tolerate a column the query does not have.
 */
#include "payables/ModalidadeTitulo.h"
#include "payables/ChavePixModalidade.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_Utilitarios_Digitos.h"
#include "core/VersaoRegistro.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QDate>

namespace kavro::payables {

// Only the kind and the text come from the refusal. The column it may name is not shown, so a
// caller that wants to move the focus has to read it itself.
void mostraRecusaModalidade(const RecusaModalidade& r, const QString& legenda)
{
    ui::Message m;
    m.kind = r.tipo;
    m.text = r.texto;
    m.caption = legenda;
    ui::dialogs().show(m);
}

namespace {

using ui::MessageKind;

db::Field* campoModalidade(db::Query& q, const char* nome) { return q.findField(QLatin1String(nome)); }

// A missing column counts as null. This differs from vazioModalidade, which looks at the text and
// so also catches a column that holds an empty string.
bool nuloModalidade(db::Query& q, const char* nome)
{
    const db::Field* f = campoModalidade(q, nome);
    return !f || f->isNull();
}

// The text is not trimmed, so a column holding only spaces counts as filled.
bool vazioModalidade(db::Query& q, const char* nome) { return textoModalidade(q, nome).isEmpty(); }

// A column the query does not have is skipped silently, so the rules can run on a query with fewer
// columns.
void escreveModalidade(db::Query& q, const char* nome, const QVariant& valor)
{
    if (db::Field* f = campoModalidade(q, nome))
        f->setValue(valor);
}

// A coded column read as a number, as the rules compare release forms and purposes: 0 when it is
// empty or not a number.
int numeroModalidade(db::Query& q, const char* nome)
{
    // Reading a number makes "1" and "01" the same form. Text such as "A1" gives 0, which lies
    // outside all the form ranges the bank rules test.
    bool ok = false;
    const int n = textoModalidade(q, nome).trimmed().toInt(&ok);
    return ok ? n : 0;
}

double valorModalidade(db::Query& q, const char* nome)
{
    const db::Field* f = campoModalidade(q, nome);
    return f ? f->asFloat() : 0;
}

RecusaModalidade recusaLinhaModalidade(MessageKind tipo, const QString& texto, const QString& campo = {}) { return {tipo, texto, campo}; }

// A slip date that is not set: null, or the day 0 of the date system.
bool dataNaoInformada(db::Query& q, const char* nome)
{
    const db::Field* f = campoModalidade(q, nome);
    // The null test comes first, so the date is read only from a field that holds a value.
    // 30/12/1899 is what a stored day number of 0 turns into.
    return !f || f->isNull() || f->asDate() == QDate(1899, 12, 30) || !f->asDate().isValid();
}

ResultadoModalidade verificaBoletoObrigatorio(db::Query& q)
{
    // The first gap found is the one reported: with the bar code and both dates missing, the user
    // sees just the bar-code message.
    if (vazioModalidade(q, "CODIGO_BARRA_BOLETO"))
        return recusaLinhaModalidade(MessageKind::Error, QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."));
    if (dataNaoInformada(q, "DATA_VENCIMENTO_BOLETO"))
        return recusaLinhaModalidade(MessageKind::Error, QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."));
    if (dataNaoInformada(q, "DATA_PAGAMENTO_BOLETO"))
        return recusaLinhaModalidade(MessageKind::Error, QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."));
    return std::nullopt;
}

void contaComDoisDigitos(db::Query& q)
{
    // "1" becomes "01" and "2" becomes "02"; anything else, including "01" and empty, stays, so a
    // second run changes nothing. New rows start with the one-digit codes of novaModalidade, while
    // L-PIXC lists the two-digit ones.
    const QString t = textoModalidade(q, "TIPO_CONTA");
    if (t == QLatin1String("1") || t == QLatin1String("2"))
        escreveModalidade(q, "TIPO_CONTA", QStringLiteral("0") + t);
}

// The key type and key of a PIX row: (a) a type without key, (b) an e-mail without "@", (c) a CPF or
// CNPJ key, kept as its digits: 11 or 14 of them with valid check digits.
ResultadoModalidade verificaChaveTipo(db::Query& q)
{
    // A null type passes here even without a key. For form 45 the required-field check that runs
    // later catches it.
    if (!nuloModalidade(q, "TIPO_CHAVE") && vazioModalidade(q, "CHAVE_PIX"))
        return recusaLinhaModalidade(MessageKind::Warning, QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."));
    return std::nullopt;
}

ResultadoModalidade verificaChaveEmail(db::Query& q)
{
    if (textoModalidade(q, "TIPO_CHAVE") == QLatin1String("02") && !textoModalidade(q, "CHAVE_PIX").contains(QLatin1Char('@')))
        return recusaLinhaModalidade(MessageKind::Error, mensagemChaveEmail());
    return std::nullopt;
}

ResultadoModalidade verificaChaveCpfCnpj(db::Query& q)
{
    if (textoModalidade(q, "TIPO_CHAVE") != QLatin1String("03"))
        return std::nullopt;
    // The answer carries both the verdict and the cleaned key, and its own message is passed on
    // when the key is not accepted.
    const SaidaChavePix chave = chaveCpfCnpj(textoModalidade(q, "CHAVE_PIX"));
    if (!chave.aceita)
        return recusaLinhaModalidade(MessageKind::Error, chave.mensagem);
    const QString& digitos = chave.texto;
    // Writes only when the text differs, so a key that is already bare digits does not mark the
    // row as changed. "123.456.789-09" would be stored as "12345678909".
    if (digitos != textoModalidade(q, "CHAVE_PIX"))
        escreveModalidade(q, "CHAVE_PIX", digitos);
    return std::nullopt;
}

// Every field the release form's message names must hold a value.
ResultadoModalidade exigeCamposModalidade(db::Query& q, std::initializer_list<const char*> campos, const QString& texto)
{
    // The message names the whole group of fields, so the loop can stop at the first empty one and
    // need not say which it was.
    for (const char* c : campos)
        if (vazioModalidade(q, c))
            return recusaLinhaModalidade(MessageKind::Warning, texto);
    return std::nullopt;
}

// Takes the rules as callables so that each one runs only when its turn comes. Passing finished
// results would run them all, including rules that write to the row.
template <typename... Regras>
ResultadoModalidade primeiraRecusaModalidade(Regras&&... regras)
{
    // The fold runs from left to right. Once r holds a refusal, the conditional keeps it and the
    // remaining rules are not called; with no refusal r stays empty.
    ResultadoModalidade r;
    ((r = r ? r : regras()), ...);
    return r;
}

ResultadoModalidade regrasBradescoModalidade(db::Query& q)
{
    const int modalidade = numeroModalidade(q, "MODALIDADE_PAGAMENTO");
    if (modalidade == 45) {
        // The key is checked in the order type, e-mail, document, and the document rule may
        // rewrite CHAVE_PIX. It is last, so a refusal by the first two leaves the key as typed.
        if (ResultadoModalidade r = primeiraRecusaModalidade([&] { return verificaChaveTipo(q); }, [&] { return verificaChaveEmail(q); },
                                                   [&] { return verificaChaveCpfCnpj(q); }))
            return r;
        // Runs before the required-field test, so when that test refuses, the row already holds
        // the two-digit account type.
        contaComDoisDigitos(q);
        if (ResultadoModalidade r = exigeCamposModalidade(q, {"TIPO_CHAVE", "CHAVE_PIX", "TIPO_CONTA", "FINALIDADE_DOC"},
                                                QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são "
                                                               "obrigatórios para a modalidade 45.\r\nFavor Verificar!")))
            return r;
    } else if (modalidade == 47) {
        contaComDoisDigitos(q);
        if (ResultadoModalidade r = exigeCamposModalidade(q, {"PIX_QRCODE", "TIPO_CONTA", "FINALIDADE_DOC"},
                                                QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios "
                                                               "para a modalidade 47.\r\nFavor Verificar!")))
            return r;
    }
    // Reached by every form, 45 and 47 included, once their own checks pass. The rules of bank 341
    // test the document first and skip some forms.
    return validaDocumentoFavorecido(q);
}

ResultadoModalidade regrasItauModalidade(db::Query& q)
{
    const int modalidade = numeroModalidade(q, "MODALIDADE_PAGAMENTO");
    // Forms 16 to 19, 22, 25, 27 and 28 skip the payee's document: 17 skips it, while 20 and 45
    // are checked. A form that is not a number reads as 0 and is checked too.
    if (!(modalidade >= 16 && modalidade <= 19) && modalidade != 22 && modalidade != 25 && modalidade != 27 && modalidade != 28)
        if (ResultadoModalidade r = validaDocumentoFavorecido(q))
            return r;
    if (modalidade == 45) {
        if (ResultadoModalidade r = verificaChaveTipo(q))
            return r;
        contaComDoisDigitos(q);
        if (ResultadoModalidade r = primeiraRecusaModalidade([&] { return verificaChaveEmail(q); }, [&] { return verificaChaveCpfCnpj(q); }))
            return r;
        // TIPO_CONTA is not among the required fields here, although it was padded above; bank 237
        // does require it for form 45.
        return exigeCamposModalidade(q, {"TIPO_CHAVE", "CHAVE_PIX", "FINALIDADE_DOC"},
                           QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade "
                                          "45.\r\nFavor Verificar!"));
    }
    if (modalidade == 47) {
        contaComDoisDigitos(q);
        return exigeCamposModalidade(q, {"PIX_QRCODE", "FINALIDADE_DOC"},
                           QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.\r\nFavor "
                                          "Verificar!"));
    }
    return std::nullopt;
}

// Step 1: the checks of the paying bank.
ResultadoModalidade regrasBancoModalidade(db::Query& q, int banco)
{
    const int modalidade = numeroModalidade(q, "MODALIDADE_PAGAMENTO");
    // Both ends are included, so entre(16, 18) covers 16, 17 and 18.
    const auto entre = [modalidade](int de, int ate) { return modalidade >= de && modalidade <= ate; };
    // Most cases differ only in which forms are exempt from the payee's document check. For bank
    // 1, form 17 is exempt and form 20 is checked.
    switch (banco) {
    case 237: return regrasBradescoModalidade(q);
    case 399:
        // This bank decides by the purpose and not by the form: 22 is exempt, and an empty purpose
        // reads as 0 and is checked.
        return numeroModalidade(q, "FINALIDADE_DOC") != 22 ? validaDocumentoFavorecido(q) : std::nullopt;
    case 1:
        return modalidade == 11 || entre(16, 18) || entre(21, 24) ? std::nullopt : validaDocumentoFavorecido(q);
    case 275:
        return entre(16, 18) || entre(22, 27) ? std::nullopt : validaDocumentoFavorecido(q);
    case 409:
        return entre(5, 7) ? std::nullopt : validaDocumentoFavorecido(q);
    case 341: return regrasItauModalidade(q);
    // Also reached when the row has no bank, which reads as 0; step 6 of the save rules refuses
    // that row later. Bank 756 lands here too and gets its document check in step 10.
    default: return std::nullopt;
    }
}

// An amount as "0.00" formats it, to compare the slip with the title.
QString centavosModalidade(double v) { return QString::number(arredondaValorCentavos(2, v), 'f', 2); }

} // namespace

// Shared with the supplier code, so it stands outside the unnamed namespace. A missing column
// gives an empty text, and callers cannot tell that from an empty value.
QString textoModalidade(db::Query& linha, const char* coluna)
{
    const db::Field* f = campoModalidade(linha, coluna);
    return f ? f->asString() : QString();
}

// One list feeds the insert columns, the insert values and the update assignments, so they cannot
// drift apart. A name added here must be a real column of TITULO_PAGAR_MODALIDADE and a field of
// the row query, which supplies its value; joined columns such as BANCO_MODALIDADE stay out.
const QStringList& colunasModalidade()
{
    static const QStringList c = {
        "ID_TITULO_PAGAR_MODALIDADE", "SEQUENCIAL_TITULO_PAGAR", "VALOR", "MODALIDADE_PAGAMENTO", "RAZAO_SOCIAL_FAVORECIDO",
        "TIPO_PESSOA_FAVORECIDO", "CNPJ_CPF_FAVORECIDO", "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
        "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_DOCUMENTO", "CAMPO_LIVRE", "FINALIDADE_DOC", "TIPO_CONTA",
        "INSTRUCAO", "CARTEIRA", "VALOR_DOCUMENTO", "FATOR_VENCIMENTO", "CODIGO_BANCO", "CODIGO_EMPRESA_LOCAL", "DIGITO_CODIGO_BARRA",
        "NOSSO_NUMERO", "HORA_CONSULTA_SALDO", "CODIGO_BANCO_MODALIDADE", "CODIGO_COMPENSACAO", "ID_PARAMETRO_PAGAMENTO_INSS",
        "DESCRICAO_MODALIDADE", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO",
        "NUMERO_REFERENCIA_TRIBUTO", "CODIGO_DIVIDA_ATIVA", "INSCRICAO_ESTADUAL", "NUMERO_PARCELA_NOTIFICACAO", "EXERCICIO", "RENAVAM",
        "UNIDADE_FEDERATIVA", "CODIGO_MUNICIPIO", "PLACA", "VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "ID_FGTS",
        "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL", "CODIGO_FILIAL", "LINHA_DIGITAVEL_BOLETO", "VALOR_HONORARIO",
        "CODIGO_INDICE", "CODIGO_BARRA_BOLETO", "VALOR_OUTRAS_ENTIDADES", "ID_TIPO_CODBAR", "NOVO_RENAVAM", "CODIGO_RASTREAMENTO",
        "RECONHECIMENTO_DIVIDA", "CODIGO_MOTIVO_ALEGACAO", "MOEDA", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO",
        "RAZAO_SOCIAL_PAGADOR", "TIPO_PESSOA_PAGADOR", "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_SACADOR", "TIPO_PESSOA_SACADOR",
        "CNPJ_CPF_SACADOR", "TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE", "INDICATIVO_FORMA_PAGAMENTO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"};
    return c;
}

// Reads the rows of one title together with bank names, INSS parameter and title totals. The
// payee's bank data fall back in steps: the row's own value, then the supplier's, then the
// entity's account. The key type, the key and the kind of person fall back to the supplier only. A
// fallback fills gaps in what is shown, and it is stored only if the row is saved.
QStringList sqlTituloModalidade()
{
    // The entity's account is the active one with the lowest id. LIMIT 1 inside the join condition
    // keeps an entity with several accounts from multiplying the payment rows, and the left joins
    // keep rows that have no account, bank or parameter.
    QStringList sql;
    // The totals form a single-row subquery, so the cross join repeats them on each row without
    // adding any. EXISTS counts a row once however many electronic payment items it has. With 100
    // returned as 'O', 50 as 'R' and 30 without a return, the totals are 100 settled, 50 rejected
    // and 180 launched.
    sql << "SELECT /*PRG #4044*/"
        << "       NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CCE.CODIGO_BANCO)) CODIGO_BANCO_FORNECEDOR,"
        << "       NVL(CAST(CAST(M.CODIGO_AGENCIA_FORNECEDOR AS INTEGER) AS VARCHAR(20)), NVL(F.CODIGO_AGENCIA, CCE.AGENCIA)) CODIGO_AGENCIA_FORNECEDOR,"
        << "       NVL(M.DIGITO_AGENCIA_FORNECEDOR, NVL(F.DIGITO_AGENCIA, CCE.DIGITO_AGENCIA)) DIGITO_AGENCIA_FORNECEDOR,"
        << "       NVL(M.CONTA_CORRENTE_FORNECEDOR, NVL(F.CONTA_CORRENTE_FORNECEDOR, CCE.CONTA)) CONTA_CORRENTE_FORNECEDOR,"
        << "       NVL(M.DIGITO_CONTA_FORNECEDOR, NVL(F.DIGITO_CONTA_CORRENTE, CCE.DIGITO_CONTA)) DIGITO_CONTA_FORNECEDOR,"
        << "       NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO,"
        << "       NVL(M.TIPO_CHAVE, F.TIPO_CHAVE) TIPO_CHAVE,"
        << "       NVL(M.CHAVE_PIX, F.CHAVE_PIX) CHAVE_PIX,"
        << "       M.*,"
        << "       BC.NOME BANCO_CREDITO, BM.NOME BANCO_MODALIDADE, BM.LEIAUTE_PAGFOR,"
        << "       P.CODIGO CODIGO_PARAMETRO_PAG_INSS, SUBSTR(P.DESCRICAO, 1, 250) DESCRICAO_PARAMETRO_PAG_INSS,"
        << "       TOT.VALOR_TOTAL_LIQUIDADO, TOT.VALOR_TOTAL_REJEITADO, TOT.VALOR_TOTAL_LANCADO,"
        << "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 1, 12) LINHA_DIGITAVEL_BLOCO1, SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) LINHA_DIGITAVEL_BLOCO2,"
        << "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 25, 12) LINHA_DIGITAVEL_BLOCO3, SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 37, 12) LINHA_DIGITAVEL_BLOCO4"
        << "  FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE M"
        << " INNER JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR"
        << " INNER JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        << "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE_ENTIDADE CCE"
        << "    ON CCE.ID_CONTA_CORRENTE_ENTIDADE = (SELECT C2.ID_CONTA_CORRENTE_ENTIDADE FROM KAVRO_FIN.CONTA_CORRENTE_ENTIDADE C2"
        << "                                          WHERE C2.ID_ENTIDADE = F.ID_ENTIDADE AND C2.ATIVA = 1"
        << "                                          ORDER BY C2.ID_CONTA_CORRENTE_ENTIDADE LIMIT 1)"
        << "  LEFT JOIN KAVRO_FIN.BANCO BC ON BC.CODIGO_BANCO = M.CODIGO_BANCO_FORNECEDOR"
        << "  LEFT JOIN KAVRO_FIN.BANCO BM ON BM.CODIGO_BANCO = M.CODIGO_BANCO_MODALIDADE"
        << "  LEFT JOIN KAVRO_RH.PARAMETRO_PAGAMENTO_INSS P ON P.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS"
        << " CROSS JOIN (SELECT NVL(SUM(CASE WHEN EXISTS (SELECT 1 FROM KAVRO_FIN.ITEM_PAGAMENTO_ELETRONICO I"
        << "                                             WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE"
        << "                                               AND I.RETORNO = 'O') THEN X.VALOR END), 0) VALOR_TOTAL_LIQUIDADO,"
        << "                    NVL(SUM(CASE WHEN EXISTS (SELECT 1 FROM KAVRO_FIN.ITEM_PAGAMENTO_ELETRONICO I"
        << "                                             WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE"
        << "                                               AND I.RETORNO = 'R') THEN X.VALOR END), 0) VALOR_TOTAL_REJEITADO,"
        << "                    NVL(SUM(X.VALOR), 0) VALOR_TOTAL_LANCADO"
        << "               FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE X"
        << "              WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR) TOT"
        << " WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
        << " ORDER BY M.ID_TITULO_PAGAR_MODALIDADE";
    return sql;
}

// Derives the three statements from colunasModalidade. For VALOR, the insert gets ":VALOR" and the
// update "VALOR = :VALOR"; the branch alone is wrapped in a cast in both.
void montaUpdateModalidade(db::UpdateSQL& upd)
{
    QStringList valores, atribuicoes;
    for (const QString& c : colunasModalidade()) {
        // the branch is read as text (its fall-backs are texts) into a number column
        const QString valor = c == QLatin1String("CODIGO_AGENCIA_FORNECEDOR") ? QStringLiteral("CAST(:%1 AS NUMERIC)").arg(c)
                                                                               : QStringLiteral(":") + c;
        valores << valor;
        // The key stays out of the assignments because the update finds its row by it, through the
        // OLD_ parameter that carries the value as read.
        if (c != QLatin1String("ID_TITULO_PAGAR_MODALIDADE"))
            atribuicoes << QStringLiteral("%1 = %2").arg(c, valor);
    }
    upd.insertSQL() = QStringList{
        QStringLiteral("INSERT /*PRG #4044*/ INTO KAVRO_FIN.TITULO_PAGAR_MODALIDADE (%1)").arg(colunasModalidade().join(QStringLiteral(", "))),
        QStringLiteral(" VALUES (%1)").arg(valores.join(QStringLiteral(", ")))};
    // The version fragment joins the assignments after the loop, as its counterpart joins the
    // WHERE below. Both belong to the same version check, so change or remove them together.
    atribuicoes << core::versaoRegistroSet();
    upd.modifySQL() = QStringList{
        QStringLiteral("UPDATE /*PRG #4044*/ KAVRO_FIN.TITULO_PAGAR_MODALIDADE SET %1").arg(atribuicoes.join(QStringLiteral(", "))),
        QStringLiteral(" WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE"), core::versaoRegistroWhere()};
    upd.deleteSQL() = QStringList{QStringLiteral(
        "DELETE /*PRG #4044*/ FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE")};
}

// Prepares the query but does not open it; the caller still has to give the title's number and
// open it.
void montaTituloModalidade(db::Query& q, db::UpdateSQL& upd)
{
    q.sql() = sqlTituloModalidade();
    // The SQL text has to be set before this line, because the parameter comes from it. The type
    // is fixed here, before there is any value to infer it from.
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setDataType(db::FieldType::Float);
    montaUpdateModalidade(upd);
    q.setCachedUpdates(true);
    // The update object is handed over by address, so upd must live at least as long as q applies
    // its changes.
    q.setUpdateObject(&upd);
}

// Gives two sums for one title: the rows less those returned as 'R', and the rows that already
// have a payment. Rows of 100 (rejected), 60 (paid) and 40 give VALOR_TOTAL 100 and
// VALOR_MODALIDADE_BAIXADA 60. Each SUM has its own NVL, since a null on one side would make the
// whole subtraction null.
void montaTotalModalidade(db::Query& q)
{
    q.sql() = QStringList{
        "SELECT /*PRG #4044*/ NVL(SUM(M.VALOR), 0)",
        "       - NVL(SUM(CASE WHEN EXISTS (SELECT 1 FROM KAVRO_FIN.ITEM_PAGAMENTO_ELETRONICO I",
        "                                    WHERE I.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE",
        "                                      AND I.RETORNO = 'R') THEN M.VALOR END), 0) VALOR_TOTAL,",
        "       NVL(SUM(CASE WHEN EXISTS (SELECT 1 FROM KAVRO_FIN.PAGAMENTO_TITULO PT",
        "                                  WHERE PT.ID_TITULO_PAGAR_MODALIDADE = M.ID_TITULO_PAGAR_MODALIDADE) THEN M.VALOR END), 0)",
        "       VALOR_MODALIDADE_BAIXADA",
        "  FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE M",
        " WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"};
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setDataType(db::FieldType::Float);
}

TotaisModalidade reabreTotalModalidade(db::Query& total, double sequencialTitulo)
{
    // Closed first so that the new title number takes effect and rows saved since the last read
    // are counted.
    total.close();
    total.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(sequencialTitulo);
    total.open();
    // An aggregate without GROUP BY yields one row even for a title with no payment rows, so the
    // fields are read without an empty test. The order of the two values matters, since they fill
    // the result by position.
    return {total.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), total.fieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA")).asFloat()};
}

TituloDaModalidade tituloDaModalidade(db::Query& titulo)
{
    TituloDaModalidade t;
    // A closed query gives a default title instead of an error, so callers can pass one that was
    // not opened.
    if (!titulo.active())
        return t;
    t.sequencial = valorModalidade(titulo, "SEQUENCIAL_TITULO_PAGAR");
    if (const db::Field* f = campoModalidade(titulo, "CODIGO_FORNECEDOR"))
        t.codigoFornecedor = f->value();
    t.VALOR = valorModalidade(titulo, "VALOR");
    t.VALOR_ABERTO = valorModalidade(titulo, "VALOR_ABERTO");
    t.VALOR_ATUALIZADO = valorModalidade(titulo, "VALOR_ATUALIZADO");
    t.VALOR_LIQUIDO = valorModalidade(titulo, "VALOR_LIQUIDO");
    return t;
}

// Fills a row that is already in insert state; it neither appends nor posts. Assignments to
// columns the query lacks are skipped.
void novaModalidade(db::Query& linha, const TituloDaModalidade& titulo, const std::function<TotaisModalidade()>& reabreTotais)
{
    // The key is drawn from the sequence here and not at save time, so the new row can be
    // identified while it is still only in the cache.
    escreveModalidade(linha, "ID_TITULO_PAGAR_MODALIDADE", core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR_MODALIDADE")));
    escreveModalidade(linha, "SEQUENCIAL_TITULO_PAGAR", titulo.sequencial);
    escreveModalidade(linha, "MODALIDADE_PAGAMENTO", QStringLiteral("01"));
    escreveModalidade(linha, "DESCRICAO_MODALIDADE", QStringLiteral("Crédito Conta Corrente"));
    for (const char* c : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"})
        escreveModalidade(linha, c, 0.0);
    escreveModalidade(linha, "CODIGO_INDICE", 1.0);
    // The callback is optional; without it both totals are 0 and the row proposes the title's
    // whole updated amount.
    const TotaisModalidade totais = reabreTotais ? reabreTotais() : TotaisModalidade{};
    // Proposes what the other rows leave uncovered. An updated amount of 1000 with rows of 600, of
    // which 200 are settled, gives 1000 - (600 - 200) = 600.
    escreveModalidade(linha, "VALOR", titulo.VALOR_ATUALIZADO - (totais.valorTotal - totais.valorBaixado));
    const QVariant tipoConta = core::buscaCampo("KAVRO_MAT.FORNECEDOR", "TIPO_CONTA", "CODIGO_FORNECEDOR", "", titulo.codigoFornecedor);
    // Only a stored "2" gives "2"; any other value, or none, becomes "1".
    escreveModalidade(linha, "TIPO_CONTA", db::convert::toString(tipoConta) == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"));
}

// The number of places comes first here and last in the function it calls, so take care with the
// order when replacing one by the other.
double arredondaValorCentavos(int casas, double valor) { return arredondaMeioPar(valor, casas); }

ResultadoModalidade validaDocumentoFavorecido(db::Query& linha)
{
    // Any setting other than 1 turns the check off for all banks, and the document then also keeps
    // its punctuation.
    if (db::convert::toFloat(core::valorConfiguracao("validar_cnpj_cpf")) != 1)
        return std::nullopt;
    // A row with neither name nor document has no payee to check. One of the two is enough to go
    // on, so a name without a document is validated as well.
    const QString documento = textoModalidade(linha, "CNPJ_CPF_FAVORECIDO");
    if (textoModalidade(linha, "RAZAO_SOCIAL_FAVORECIDO").trimmed().isEmpty() && documento.trimmed().isEmpty())
        return std::nullopt;
    // Only "J" selects the CNPJ rule; any other kind of person, a blank one included, is checked
    // as a CPF.
    const bool juridica = textoModalidade(linha, "TIPO_PESSOA_FAVORECIDO") == QLatin1String("J");
    const QString digitos = core::limpaCpfCnpj(documento);
    if (!core::validaCpfCnpj(digitos, juridica ? core::TipoCpfCnpj::Cnpj : core::TipoCpfCnpj::Cpf))
        return recusaLinhaModalidade(MessageKind::Error, juridica ? QStringLiteral("CNPJ do Favorecido inválido !") : QStringLiteral("CPF do Favorecido inválido !"));
    // An accepted document is stored without punctuation, and a row that already holds bare digits
    // is left unchanged.
    if (digitos != documento)
        escreveModalidade(linha, "CNPJ_CPF_FAVORECIDO", digitos);
    return std::nullopt;
}

// The steps run in order and the first refusal ends them. Some steps write to the row, and those
// changes stay when a later step refuses, so the row may differ from what was typed even though it
// was not saved. The bar-code copy comes before the amount checks so that they see what it put in
// the row.
ResultadoModalidade regrasAntesGravarModalidade(db::Query& q, const TituloDaModalidade& titulo, const ContextoGravacaoModalidade& contexto)
{
    // A row without a bank reads as 0 and passes the bank-specific steps until step 6 refuses it.
    const int banco = int(valorModalidade(q, "CODIGO_BANCO_MODALIDADE"));
    const QString modalidade = textoModalidade(q, "MODALIDADE_PAGAMENTO");
    // 1. the paying bank's checks
    if (ResultadoModalidade r = regrasBancoModalidade(q, banco))
        return r;
    // 2. the bar-code grid into the row
    if (contexto.copiaGradeBoleto)
        contexto.copiaGradeBoleto();
    // 3. the rows may not pay more than the title
    const TotaisModalidade totais = contexto.reabreTotais ? contexto.reabreTotais() : TotaisModalidade{};
    // Settled rows are taken out of the total, so the limit below is compared with the rows still
    // open.
    const double emAberto = totais.valorTotal - totais.valorBaixado;
    const double valor = valorModalidade(q, "VALOR");
    // While editing, the stored amount is already in the total and has to come out before the new
    // one goes in. With 900 open, an old 300 and a new 450, the total is 1050, while a new row of
    // 150 gives 900 + 150 = 1050; both exceed a title of 1000.
    const double total = q.state() == db::DatasetState::Edit
        ? emAberto - db::convert::toFloat(q.fieldByName(QStringLiteral("VALOR")).oldValue()) + valor
        : valor + emAberto;
    // Both sides are rounded to cents, so a sum of 1000.0000001 does not exceed 1000. Paying
    // exactly the title's amount is allowed.
    if (arredondaValorCentavos(2, titulo.VALOR_LIQUIDO) < arredondaValorCentavos(2, total))
        return recusaLinhaModalidade(MessageKind::Warning, QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"), QStringLiteral("VALOR"));
    // 4. the slip's amount is one of the title's
    const double documento = valorModalidade(q, "VALOR_DOCUMENTO");
    // Skipped when the payee's bank is 33 or when the row carries no slip amount.
    if (int(valorModalidade(q, "CODIGO_BANCO_FORNECEDOR")) != 33 && documento > 0) {
        const QString d = centavosModalidade(documento);
        // Matching one of the three amounts is enough: a slip of 250.00 passes if the title's
        // original, open or updated amount is 250.00.
        if (d != centavosModalidade(titulo.VALOR) && d != centavosModalidade(titulo.VALOR_ABERTO) && d != centavosModalidade(titulo.VALOR_ATUALIZADO))
            return recusaLinhaModalidade(MessageKind::Warning,
                          QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!"),
                          QStringLiteral("DESCRICAO_MODALIDADE"));
    }
    // 5. the check digits of an account at bank 237
    if (int(valorModalidade(q, "CODIGO_BANCO_FORNECEDOR")) == 237 && modalidade == QLatin1String("31")) {
        // This step goes by the payee's bank, not the paying bank, so it can apply whichever bank
        // pays.
        const QString conta = textoModalidade(q, "CONTA_CORRENTE_FORNECEDOR");
        if (conta.contains(QLatin1Char('.')) || conta.contains(QLatin1Char('-')))
            return recusaLinhaModalidade(MessageKind::Warning, QStringLiteral("Atenção! A Conta Corrente informada(") + conta
                                                    + QStringLiteral(") possui caracteres especiais. Verifique o cadastro de Entidades!"));
        // Calculated digits replace whatever the row held. The account was checked for "." and "-"
        // first, because the calculation takes the text as it stands.
        escreveModalidade(q, "DIGITO_AGENCIA_FORNECEDOR", core::calculaDigitoAgenciaConta(textoModalidade(q, "CODIGO_AGENCIA_FORNECEDOR")));
        escreveModalidade(q, "DIGITO_CONTA_FORNECEDOR", core::calculaDigitoAgenciaConta(conta));
    }
    // 6. the paying bank is required
    if (nuloModalidade(q, "CODIGO_BANCO_MODALIDADE"))
        return recusaLinhaModalidade(MessageKind::Error, QStringLiteral("É necessário informar o Banco! "));
    // 7. same bank or different banks
    const double bancoFornecedor = valorModalidade(q, "CODIGO_BANCO_FORNECEDOR");
    // Compares the form as exact text, unlike the bank rules of step 1, which read it as a number:
    // "1" would not match "01" here.
    const auto umaDe = [&modalidade](std::initializer_list<const char*> lista) {
        for (const char* m : lista)
            if (modalidade == QLatin1String(m))
                return true;
        return false;
    };
    // Forms such as "01" need the payee at the same bank, and "03" and "31" need another one. A
    // payee without a bank reads as 0, so it is refused for "01" but passes for "03".
    if (banco == 399) {
        if (umaDe({"01", "02", "05", "07", "34", "30"}) && bancoFornecedor != banco)
            return recusaLinhaModalidade(MessageKind::Warning, QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"));
        if (umaDe({"03", "31"}) && bancoFornecedor == banco)
            return recusaLinhaModalidade(MessageKind::Warning,
                          QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"));
    }
    if (banco == 409 && umaDe({"02", "03", "04"}) && bancoFornecedor != 409)
        return recusaLinhaModalidade(MessageKind::Warning,
                      QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."));
    // 8. bank 33 keeps a bar code only for its slip forms
    if (banco == 33 && !umaDe({"11", "30", "31"}))
        escreveModalidade(q, "CODIGO_BARRA_BOLETO", QVariant());
    // 9. bank 237, CNAB 240
    if (banco == 237 && contexto.leiaute_pagfor == QLatin1String("CNAB 240")) {
        // Fills the column only when it is null, so a bank already in the row, for instance from
        // the slip, is kept.
        if (nuloModalidade(q, "CODIGO_BANCO"))
            escreveModalidade(q, "CODIGO_BANCO", double(banco));
        if (modalidade == QLatin1String("11"))
            if (ResultadoModalidade r = verificaBoletoObrigatorio(q))
                return r;
    }
    // 10. bank 756
    if (banco == 756) {
        // Step 1 has no case for this bank, so its document check happens here, after the amount
        // checks.
        if (ResultadoModalidade r = validaDocumentoFavorecido(q))
            return r;
        if (nuloModalidade(q, "CODIGO_BANCO"))
            escreveModalidade(q, "CODIGO_BANCO", double(banco));
        if (modalidade == QLatin1String("11"))
            if (ResultadoModalidade r = verificaBoletoObrigatorio(q))
                return r;
        // Only form "16" keeps the tax reference and the INSS parameter. The parameter's code and
        // description are joined columns, cleared so that the row does not go on showing them; the
        // reference and the parameter id are the ones that get saved.
        if (modalidade != QLatin1String("16"))
            for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"})
                escreveModalidade(q, c, QVariant());
    }
    // a row another session changed since it was read is not written over
    if (q.state() == db::DatasetState::Edit && q.updateStatus() != db::UpdateStatus::Inserted && q.findField(QStringLiteral("VERSAO_REGISTRO")))
        core::confereVersaoRegistro(q, core::TabelaVersionada::TituloPagarModalidade,
                                    QStringLiteral("A modalidade foi alterada por outra sessão; reabra o título para ver as alterações e grave de novo."));
    // An empty result means that no rule objected; posting the row is left to the caller.
    return std::nullopt;
}

double valorDescobertoModalidades(double valorLiquido, double pagoSemModalidade, double lancado, double rejeitado)
{
    // Rejected rows no longer cover anything, so they are taken out of the launched amount. With
    // 1000 net, 200 paid outside the rows, 700 launched and 100 rejected, the result is 800 - 600
    // = 200. It turns negative when the rows cover more than is owed.
    return (valorLiquido - pagoSemModalidade) - (lancado - rejeitado);
}

} // namespace kavro::payables
