/*
 * Keeps the bar-code layout types of a bank and the field lines under each type: their queries,
 * defaults, checks before posting, bulk delete and copy to another bank. A type's key ties its
 * lines to it, and the next order, the count and the delete all work from that key. The delete and
 * the copy both signal configBoletoAlterada through a scope guard, so the signal goes out on
 * failure as well as on success. The checks before posting show a message and throw Abort when
 * they refuse a row.
 */
#include "banking/register/RegrasTipoCodBar.h"

#include "banking/AlteracaoConfigBoleto.h"
#include "banking/register/RegrasBanco.h"
#include "banking/register/UpdateCadastro.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ColumnCatalog.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::banking::cadastro {
namespace {

const QString kDataBase = QStringLiteral("Data_Base");

} // namespace

QString tituloInformacao() { return QStringLiteral(".:: Informação ::."); }
QString tituloAdvertencia() { return QStringLiteral(".:: Advertência ::."); }
QString tituloConfirmacao() { return QStringLiteral(".:: Confirmação ::."); }

const QStringList& tiposLinha()
{
    // The position is the number stored in TIPO. New lines take 0 and proximaOrdemLinha counts
    // kind 0, so the first entry has to stay first.
    static const QStringList t{QStringLiteral("Código Barra"), QStringLiteral("Linha Digitável")};
    return t;
}

QStringList sqlTiposCodBar()
{
    return {QStringLiteral("SELECT T.ID_TIPO_CODBAR, T.CODIGO_BANCO, T.DESCRICAO, T.CODIGO_BARRA_PADRAO"),
            QStringLiteral("  FROM KAVRO_FIN.TIPO_CODBAR T"),
            QStringLiteral(" WHERE T.CODIGO_BANCO = :CODIGO_BANCO"),
            QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral(" ORDER BY T.ID_TIPO_CODBAR")};
}

void preencheUpdateTipoCodBar(db::UpdateSQL& upd)
{
    preencheUpdate(upd, QStringLiteral("KAVRO_FIN.TIPO_CODBAR"),
                   {QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("CODIGO_BANCO"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("CODIGO_BARRA_PADRAO")},
                   QStringLiteral("ID_TIPO_CODBAR"));
}

void valoresNovoTipo(db::Query& tipo, const QVariant& codigoBanco)
{
    tipo.fieldByName("ID_TIPO_CODBAR").setValue(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TIPO_CODBAR")));
    tipo.fieldByName("CODIGO_BANCO").setValue(codigoBanco);
    tipo.fieldByName("CODIGO_BARRA_PADRAO").setValue(0);
}

bool existeOutroTipoPadrao(const QVariant& codigoBanco, const QVariant& idTipo)
{
    // A type without a key binds Null, and comparing a key with Null is never true in SQL, so no
    // default would be found. NVL turns it into -1, which makes every stored type count as another
    // one. With defaults at key 7, asking for type 7 answers false, and asking for type 9 or Null
    // answers true.
    db::Query q(kDataBase);
    q.sql() << "SELECT COUNT(*) QUANTIDADE"
            << "  FROM KAVRO_FIN.TIPO_CODBAR T"
            << " WHERE T.CODIGO_BANCO = :CODIGO_BANCO"
            << "   AND T.CODIGO_BARRA_PADRAO = 1"
            << "   AND T.ID_TIPO_CODBAR <> NVL(:ID_TIPO_CODBAR, -1)";
    ligaNumero(q, QStringLiteral("CODIGO_BANCO"), codigoBanco);
    ligaNumero(q, QStringLiteral("ID_TIPO_CODBAR"), idTipo);
    q.open();
    return q.field(0).asInteger() > 0;
}

void regraAntesGravarTipo(db::Query& tipo)
{
    db::Field& padrao = tipo.fieldByName("CODIGO_BARRA_PADRAO");
    // Only a type marked as default can clash, so any other row passes without a query. The type's
    // own key goes along with the bank so that posting the existing default again is not refused.
    if (padrao.asInteger() != 1)
        return;
    if (existeOutroTipoPadrao(tipo.fieldByName("CODIGO_BANCO").value(), tipo.fieldByName("ID_TIPO_CODBAR").value())) {
        ui::dialogs().information(
            QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco."),
            tituloInformacao());
        throw Abort();
    }
    padrao.setValue(1);
}

int quantidadeLinhasTipo(const QVariant& idTipo)
{
    db::Query q(kDataBase);
    q.sql() << "SELECT COUNT(*) QUANTIDADE FROM KAVRO_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR";
    ligaNumero(q, QStringLiteral("ID_TIPO_CODBAR"), idTipo);
    q.open();
    return q.field(0).asInteger();
}

void excluiLinhasTipo(const QVariant& idTipo)
{
    db::Query q(kDataBase);
    q.sql() << "DELETE FROM KAVRO_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR";
    ligaNumero(q, QStringLiteral("ID_TIPO_CODBAR"), idTipo);
    // Armed before the delete runs, so the signal is sent even when execSql throws.
    const db::ScopeExit alterada{[] { configBoletoAlterada(); }};
    q.execSql();
}

QStringList sqlLinhasTipo()
{
    return {QStringLiteral("SELECT V.SEQUENCIAL_CONFIG_BOLETO, V.ID_TIPO_CODBAR, V.CODIGO_BANCO, V.TIPO, V.DESCRICAO_TIPO,"),
            QStringLiteral("       V.ORDEM, V.NOME_CAMPO, V.DESCRICAO, V.POSICAO, V.TAMANHO"),
            QStringLiteral("  FROM KAVRO_FIN.V_CONFIG_BOLETO V"),
            QStringLiteral(" WHERE V.ID_TIPO_CODBAR = :ID_TIPO_CODBAR"),
            QStringLiteral(" ORDER BY V.TIPO, V.ORDEM")};
}

void preencheUpdateConfigBoleto(db::UpdateSQL& upd)
{
    // The list reads the view V_CONFIG_BOLETO, but changes go to the table. DESCRICAO_TIPO is
    // therefore missing from these columns: it is shown and not stored.
    preencheUpdate(upd, QStringLiteral("KAVRO_FIN.CONFIG_BOLETO"),
                   {QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"), QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("CODIGO_BANCO"),
                    QStringLiteral("TIPO"), QStringLiteral("ORDEM"), QStringLiteral("NOME_CAMPO"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("POSICAO"), QStringLiteral("TAMANHO")},
                   QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"));
}

double proximaOrdemLinha(const QVariant& idTipo)
{
    db::Query q(kDataBase);
    q.sql() << "SELECT MAX(ORDEM) ORDEM"
            << "  FROM KAVRO_FIN.CONFIG_BOLETO"
            << " WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR"
            << "   AND TIPO = 0";
    ligaNumero(q, QStringLiteral("ID_TIPO_CODBAR"), idTipo);
    q.open();
    // MAX over no rows still returns one row, holding Null, so the test is on the value and not on
    // an empty result. Orders 1, 2 and 5 give 6: gaps are not filled. Lines of the other kind do
    // not count.
    return q.field(0).isNull() ? 1 : q.field(0).asFloat() + 1;
}

void valoresNovaLinha(db::Query& linha, const QVariant& idTipo)
{
    linha.fieldByName("SEQUENCIAL_CONFIG_BOLETO")
        .setValue(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_CONFIG_BOLETO")));
    linha.fieldByName("ID_TIPO_CODBAR").setValue(idTipo);
    // The order set next is counted among lines of kind 0, so the two values belong together; a
    // different starting kind would need a different count.
    linha.fieldByName("TIPO").setValue(0);
    linha.fieldByName("ORDEM").setValue(proximaOrdemLinha(idTipo));
}

QString esquemaCamposLinha() { return QStringLiteral("KAVRO_FIN"); }
QString tabelaCamposLinha() { return QStringLiteral("TITULO_PAGAR_MODALIDADE"); }

bool campoLinhaValido(const QString& nomeCampo)
{
    // A failed catalogue look-up is treated like an unknown column, so regraAntesGravarLinha then
    // blocks the post with the invalid-name message instead of passing the database error on.
    try {
        return db::catalogHasColumn(db::Database::named(kDataBase), esquemaCamposLinha(), tabelaCamposLinha(),
                                    nomeCampo);
    } catch (const std::exception&) {
        return false;
    }
}

void avisaCampoInvalido() { ui::dialogs().error(QStringLiteral("Nome de Campo Inválido!")); }

void regraAntesGravarLinha(db::Query& linha)
{
    if (campoLinhaValido(linha.fieldByName("NOME_CAMPO").asString()))
        return;
    avisaCampoInvalido();
    throw Abort();
}

QVariant copiaTipoCodBar(const QVariant& idTipoOrigem, const QVariant& codigoBancoDestino)
{
    const db::Database db = db::Database::named(kDataBase);
    // after the unit's end, committed or rolled back
    const db::ScopeExit alterada{[] { configBoletoAlterada(); }};
    // Declared after the guard and so destroyed before it; swapping the two would send the signal
    // while the unit is still open.
    db::Transaction unidade(db);

    db::Query origem(db);
    origem.sql() << "SELECT DESCRICAO FROM KAVRO_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem";
    ligaNumero(origem, QStringLiteral("id_tipo_codbar_origem"), idTipoOrigem);
    origem.open();
    // Leaves before a sequence value is drawn or a row written; the commit merely closes the empty
    // unit.
    if (origem.isEmpty()) {
        unidade.commit();
        return {};
    }

    // Drawn ahead of the insert because the type row, each copied line and the return value all
    // need the same key.
    const double novoTipo = core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TIPO_CODBAR"));
    db::Query tipo(db);
    // The literal 0 keeps the one-default rule without a check, since the destination bank may
    // already have its default.
    tipo.sql() << "INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)"
               << "VALUES (:ID_TIPO_CODBAR, :Codigo_Banco_Destino, :DESCRICAO, 0)";
    ligaNumero(tipo, QStringLiteral("ID_TIPO_CODBAR"), novoTipo);
    ligaNumero(tipo, QStringLiteral("Codigo_Banco_Destino"), codigoBancoDestino);
    // Typed explicitly so that the parameter has a type even when the source description is Null.
    tipo.paramByName("DESCRICAO").setDataType(db::FieldType::String);
    tipo.paramByName("DESCRICAO").setValue(origem.fieldByName("DESCRICAO").value());
    tipo.execSql();

    db::Query linhas(db);
    linhas.sql() << "SELECT ORDEM, DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO"
                 << "  FROM KAVRO_FIN.CONFIG_BOLETO"
                 << " WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem"
                 << " ORDER BY SEQUENCIAL_CONFIG_BOLETO";
    ligaNumero(linhas, QStringLiteral("id_tipo_codbar_origem"), idTipoOrigem);
    linhas.open();
    db::Query linha(db);
    linha.sql() << "INSERT INTO KAVRO_FIN.CONFIG_BOLETO"
                << "  (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, ORDEM, DESCRICAO, NOME_CAMPO, POSICAO,"
                << "   TAMANHO, TIPO)"
                << "VALUES"
                << "  (:SEQUENCIAL_CONFIG_BOLETO, :ID_TIPO_CODBAR, :Codigo_Banco_Destino, :ORDEM, :DESCRICAO,"
                << "   :NOME_CAMPO, :POSICAO, :TAMANHO, :TIPO)";
    // One insert statement serves all lines, so every parameter is bound again on each pass; one
    // left out would carry over the previous line's value.
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        ligaNumero(linha, QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"),
                   core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_CONFIG_BOLETO")));
        ligaNumero(linha, QStringLiteral("ID_TIPO_CODBAR"), novoTipo);
        ligaNumero(linha, QStringLiteral("Codigo_Banco_Destino"), codigoBancoDestino);
        // These names must appear in both the SELECT and the INSERT above, so a new column has to
        // be added in all three places. ORDEM is copied as it is, gaps included.
        for (const char* campo : {"ORDEM", "DESCRICAO", "NOME_CAMPO", "POSICAO", "TAMANHO", "TIPO"})
            linha.paramByName(QString::fromLatin1(campo)).assignField(linhas.fieldByName(QString::fromLatin1(campo)));
        linha.execSql();
    }
    unidade.commit();
    return novoTipo;
}

} // namespace kavro::banking::cadastro
