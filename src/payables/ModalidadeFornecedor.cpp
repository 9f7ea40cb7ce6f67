/*
 * Applies the extra save checks of bank 41, writes a payment row's PIX key or bank account into
 * the supplier's record, and looks up a bank's default bar-code type. atualizaChavePixFornecedor
 * decides which of the two supplier writers suits a row, and the writers themselves do not repeat
 * that test. Both read the row as text through textoModalidade and raise before they build their
 * statement, so a rejected row changes nothing. The checks return a refusal instead of raising.
 */
#include "payables/ModalidadeFornecedor.h"

#include "core/U_Utilitarios_Digitos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::payables {

namespace {

// A number the supplier's record takes: the row's text, digits only.
qlonglong numeroContaFornecedor(db::Query& q, const char* nome)
{
    // A column the query does not have reads as empty text, so it raises the same error as a blank
    // one.
    const QString t = textoModalidade(q, nome).trimmed();
    if (t.isEmpty() || !core::somenteDigitos(t) || t.size() > 18)
        throw Error(QStringLiteral("%1 sem um número válido: \"%2\".").arg(QLatin1String(nome), t));
    // The limit of 18 digits keeps the conversion in range: every 18-digit number fits a 64-bit
    // integer, while a 19-digit one may not. Leading zeros are lost, so "00123" is written as 123.
    return t.toLongLong();
}

QString viaPixBanrisul() { return QStringLiteral("\"Transferências via PIX\""); }

} // namespace

QString legendaOpcaoNaoDisponivel() { return QStringLiteral(".:: Opção Não Disponível ::."); }

ResultadoModalidade regrasGravacaoBanrisul(db::Query& linha)
{
    // A row without this column, with no bank or with a bank other than 41 passes with no further
    // check.
    const db::Field* banco = linha.findField(QStringLiteral("CODIGO_BANCO_MODALIDADE"));
    if (!banco || banco->isNull() || banco->asFloat() != 41)
        return std::nullopt;
    const QString modalidade = textoModalidade(linha, "MODALIDADE_PAGAMENTO");
    const QString tipoChave = textoModalidade(linha, "TIPO_CHAVE");
    const auto recusaBanrisul = [](const QString& texto) { return RecusaModalidade{ui::MessageKind::Information, texto, {}}; };
    // Works one way only: chamber "009" with form "01" is refused, but form "45" with another
    // chamber passes this test and goes on to the key checks.
    if (textoModalidade(linha, "CODIGO_COMPENSACAO") == QLatin1String("009") && modalidade != QLatin1String("45"))
        return recusaBanrisul(QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = ") + viaPixBanrisul());
    if (modalidade == QLatin1String("45") && tipoChave.isEmpty())
        return recusaBanrisul(QStringLiteral("Atenção: para Forma de Lançamento = ") + viaPixBanrisul()
                              + QStringLiteral(" é obrigatório o campo \"Tipo PIX\" prenchido! Por favor verifique"));
    // The key is trimmed for the test, so a key of spaces counts as missing. Type "05" is let
    // through without one.
    if (modalidade == QLatin1String("45") && tipoChave != QLatin1String("05") && textoModalidade(linha, "CHAVE_PIX").trimmed().isEmpty())
        return recusaBanrisul(QStringLiteral("Atenção: para Forma de Lançamento = ") + viaPixBanrisul()
                              + QStringLiteral(" é obrigatório o campo \"CHAVE PIX\" prenchido! Por favor verifique"));
    return std::nullopt;
}

bool atualizaChavePixFornecedor(db::Query& linha)
{
    const db::Field* banco = linha.findField(QStringLiteral("CODIGO_BANCO_MODALIDADE"));
    // A missing bank column becomes 0, which matches none of the banks below, so the answer is
    // false. Bank 341 with form "45" gives true, and the same bank with form "01" gives false.
    const int b = banco ? banco->asInteger() : 0;
    const QString modalidade = textoModalidade(linha, "MODALIDADE_PAGAMENTO");
    return (b == 341 || b == 237 || b == 41 || b == 637) && (modalidade == QLatin1String("45") || modalidade == QLatin1String("47"));
}

void gravaChavePixFornecedor(db::Query& linha, const QVariant& codigoFornecedor)
{
    const QString tipo = textoModalidade(linha, "TIPO_CHAVE");
    const QString chave = textoModalidade(linha, "CHAVE_PIX");
    // Tested before the statement is built, so the update can never blank the supplier's stored
    // key.
    if (tipo.isEmpty() || chave.trimmed().isEmpty())
        throw Error(QStringLiteral("A modalidade não tem tipo de chave e chave PIX."));
    db::Query q;
    q.sql() << "update /*PRG #6018 */ kavro_mat.fornecedor set tipo_chave = :tipo_chave, chave_pix = :chave_pix"
            << " where codigo_fornecedor = :fornecedor";
    q.paramByName(QStringLiteral("tipo_chave")).setAsString(tipo);
    q.paramByName(QStringLiteral("chave_pix")).setAsString(chave);
    q.paramByName(QStringLiteral("fornecedor")).setAsFloat(db::convert::toFloat(codigoFornecedor));
    q.execSql();
}

void gravaContaFornecedor(db::Query& linha, const QVariant& codigoFornecedor)
{
    // All three numbers are converted before the query exists; an error in the last one still
    // leaves the supplier untouched.
    const qlonglong banco = numeroContaFornecedor(linha, "CODIGO_BANCO_FORNECEDOR");
    const qlonglong agencia = numeroContaFornecedor(linha, "CODIGO_AGENCIA_FORNECEDOR");
    const qlonglong conta = numeroContaFornecedor(linha, "CONTA_CORRENTE_FORNECEDOR");
    db::Query q;
    // NVL falls back to the stored digit when the parameter is null. Bank, branch and account have
    // no such fallback and are always replaced.
    q.sql() << "update /*PRG #6018 */ kavro_mat.fornecedor set codigo_banco = :banco, codigo_agencia = :agencia,"
            << "       digito_agencia = NVL(:digito_agencia, digito_agencia), conta_corrente_fornecedor = :conta,"
            << "       digito_conta_corrente = NVL(:digito_conta, digito_conta_corrente)"
            << " where codigo_fornecedor = :fornecedor";
    q.paramByName(QStringLiteral("banco")).setAsInteger(banco);
    q.paramByName(QStringLiteral("agencia")).setAsInteger(agencia);
    q.paramByName(QStringLiteral("conta")).setAsInteger(conta);
    q.paramByName(QStringLiteral("digito_agencia")).setAsString(textoModalidade(linha, "DIGITO_AGENCIA_FORNECEDOR"));
    q.paramByName(QStringLiteral("digito_conta")).setAsString(textoModalidade(linha, "DIGITO_CONTA_FORNECEDOR"));
    q.paramByName(QStringLiteral("fornecedor")).setAsFloat(db::convert::toFloat(codigoFornecedor));
    q.execSql();
}

double tipoCodBarPadraoBanco(const QVariant& codigoBanco)
{
    if (codigoBanco.isNull() || db::convert::toString(codigoBanco).trimmed().isEmpty())
        return 0;
    db::Query q;
    // With several default types for one bank, the ordering makes the lowest ID_TIPO_CODBAR the
    // one that is read.
    q.sql() << "SELECT /*PRG #6018 */ ID_TIPO_CODBAR FROM KAVRO_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = :CODIGO_BANCO"
            << " AND CODIGO_BARRA_PADRAO = 1 ORDER BY ID_TIPO_CODBAR";
    q.paramByName(QStringLiteral("CODIGO_BANCO")).setAsFloat(db::convert::toFloat(codigoBanco));
    q.open();
    // 0 stands for both a blank bank and a bank with no default, so the caller cannot tell the two
    // apart.
    return q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asFloat();
}

} // namespace kavro::payables
