/*
 * Fills an invoice's financial distribution from an apportionment table chosen by the user, with
 * the work itself done by a database package. The apply checks the dates, saves pending edits,
 * asks for confirmation, runs the block and reopens the distribution, in that order. The search
 * text and the description lookup serve the choice of the table beforehand.
 */
#include "inbound/custos/TabelaRateioNota.h"

#include "core/U_KAVRO_Consultas.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

bool entradaAntesSistemaCusto(const QDate& dataSistemaCusto, const QDate& dataEntrada)
{
    // Equal dates pass, and a missing date on either side never refuses the invoice.
    return dataSistemaCusto.isValid() && dataEntrada.isValid() && dataSistemaCusto > dataEntrada;
}

QString sqlPesquisaTabelaRateio()
{
    return QStringLiteral("SELECT /*PRG #1754*/ t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" FROM kavro_ger.tabela_rateio t");
}

QStringList blocoIncluirTabelaRateio()
{
    return {QStringLiteral(" begin     "),
            QStringLiteral("   kavro_ger.pkg_tabela_rateio_item.incluir_nota_entrada_custo(:p_id_tabela_rateio, :p_sequencial_nota_entrada); "),
            QStringLiteral("   commit; "), QStringLiteral(" end;      ")};
}

QString descricaoTabelaRateio(const QString& idTabela)
{
    const QString id = idTabela.trimmed();
    if (id.isEmpty())
        return {};
    bool numero = false;
    const double chave = id.toDouble(&numero);
    // Text that is not a number gives an empty description without a query being sent.
    if (!numero)
        return {};
    return core::buscaCampo("KAVRO_GER.TABELA_RATEIO", "DESCRICAO", "ID_TABELA_RATEIO", "", chave).toString();
}

bool aplicaTabelaRateio(const db::Database& db, db::Query& nota, const QString& idTabela, const QString& descricao, const QDate& dataSistemaCusto,
                        const std::function<void()>& grava, const std::function<void()>& reabreDistribuicao)
{
    const db::Field& entrada = nota.fieldByName(QStringLiteral("DATA_ENTRADA"));
    // A null entry date becomes an invalid QDate, which the check lets through.
    if (entradaAntesSistemaCusto(dataSistemaCusto, entrada.isNull() ? QDate() : entrada.asDate())) {
        ui::dialogs().warning(QStringLiteral("Data de Entrada menor que a Data do Sistema de Custo!!!"));
        throw Abort();
    }
    // The block receives only keys and works on stored rows, so pending edits go to the database
    // first. This save happens even when no table is given or the question is answered No.
    if (nota.state() == db::DatasetState::Edit || nota.state() == db::DatasetState::Insert)
        grava();
    const QString id = idTabela.trimmed();
    if (id.isEmpty())
        return false;
    // Converted before the question, so text that is no number reaches neither the user's
    // confirmation nor the block.
    const double tabela = db::convert::fromText(id, db::FieldType::Float).toDouble();
    if (!ui::dialogs().ask(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + descricao + QStringLiteral("?")))
        return false;
    db::Query bloco(db);
    bloco.sql() = blocoIncluirTabelaRateio();
    bloco.paramByName(QStringLiteral("p_id_tabela_rateio")).setAsFloat(tabela);
    bloco.paramByName(QStringLiteral("p_sequencial_nota_entrada")).setAsFloat(nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    bloco.execSql();
    // The block writes past the open datasets, so the distribution shows its rows only after being
    // reopened.
    reabreDistribuicao();
    return true;
}

} // namespace kavro::inbound
