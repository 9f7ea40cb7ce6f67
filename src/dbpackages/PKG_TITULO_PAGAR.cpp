#include "dbpackages/PKG_TITULO_PAGAR.h"

#include "dbpackages/Comandos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <functional>
#include <vector>

namespace kavro::dbpackages::PKG_TITULO_PAGAR {

QVariant LiberacaoVencimentoPagar(const db::Database& db, double codigoEmpresa, double codigoFornecedor,
                                  const QString& numeroTitulo, const QString& usuarioLiberado,
                                  const QDateTime& dataVencimento)
{
    const QDate dia = dataVencimento.date();
    if (!dia.isValid())
        return 0;
    db::Query q(db);
    q.sql() << "select 1 liberado"
            << "  from kavro_fin.liberacao_vencimento_pagar l"
            << " where l.codigo_empresa = :codigo_empresa"
            << "   and l.codigo_fornecedor = :codigo_fornecedor"
            << "   and l.numero_titulo = :numero_titulo"
            << "   and upper(trim(l.usuario_liberado)) = :usuario_liberado"
            << "   and l.data_vencimento >= :dia_vencimento"
            << "   and l.data_vencimento < :dia_seguinte";
    q.paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    q.paramByName("codigo_fornecedor").setAsFloat(codigoFornecedor);
    q.paramByName("numero_titulo").setAsString(numeroTitulo);
    q.paramByName("usuario_liberado").setAsString(usuarioLiberado.trimmed().toUpper());
    q.paramByName("dia_vencimento").setAsDate(dia);
    q.paramByName("dia_seguinte").setAsDate(dia.addDays(1));
    q.open();
    return q.isEmpty() ? 0 : 1;
}

namespace {
const QString kMarca = QStringLiteral("Itens da nota: ");

std::vector<double> titulosDaNota(const db::Database& db, double sequencialNota)
{
    auto q = consulta(db,
                      "SELECT T.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR T"
                      " WHERE COALESCE(T.SITUACAO, 'A') <> 'C'"
                      "   AND (T.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                      "        OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
                      "                                          WHERE V.SEQUENCIAL_NOTA_ENTRADA = :NOTA))"
                      " ORDER BY T.SEQUENCIAL_TITULO_PAGAR",
                      {{"NOTA", sequencialNota}});
    std::vector<double> out;
    for (q->first(); !q->eof(); q->next())
        out.push_back(q->field(0).asFloat());
    return out;
}

void reescreve(const db::Database& db, double sequencialNota, const std::function<QString(const QString&)>& nova)
{
    for (double titulo : titulosDaNota(db, sequencialNota)) {
        auto q = consulta(db, "SELECT OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", titulo}});
        const QString antes = q->field(0).asString();
        const QString depois = nova(antes);
        if (depois != antes)
            executa(db, "UPDATE KAVRO_FIN.TITULO_PAGAR SET OBSERVACAO = :OBS WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                    {{"OBS", depois}, {"T", titulo}});
    }
}
} // namespace

QString observacaoSemItens(const QString& observacao)
{
    const int at = observacao.indexOf(kMarca);
    if (at < 0)
        return observacao;
    QString resto = observacao.left(at);
    while (resto.endsWith('\n') || resto.endsWith('\r'))
        resto.chop(1);
    return resto;
}

QString observacaoComItens(const QString& observacao, const QStringList& itens)
{
    const QString base = observacaoSemItens(observacao);
    if (itens.isEmpty())
        return base;
    const QString parte = kMarca + itens.join(QStringLiteral(", "));
    return (base.isEmpty() ? parte : base + QStringLiteral("\n") + parte).left(4000);
}

void CONCATENA_ITENS_OBS_TITULO(const db::Database& db, double sequencialNota)
{
    auto itens = consulta(db,
                          "SELECT M.NOME FROM KAVRO_MAT.ITEM_ENTRADA I, KAVRO_MAT.MATERIAL M"
                          " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                          " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA",
                          {{"NOTA", sequencialNota}});
    QStringList nomes;
    for (itens->first(); !itens->eof(); itens->next()) {
        const QString nome = itens->field(0).asString().trimmed();
        if (!nome.isEmpty() && !nomes.contains(nome))
            nomes << nome;
    }
    reescreve(db, sequencialNota, [&](const QString& obs) { return observacaoComItens(obs, nomes); });
}

void APAGAR_ITENS_OBS_TITULO(const db::Database& db, double sequencialNota)
{
    reescreve(db, sequencialNota, [](const QString& obs) { return observacaoSemItens(obs); });
}

void atualizaimpostotitulodatapgto(const db::Database&, const QVariant& sequencialNota, const QVariant&,
                                   const QVariant& codigoEmpresa)
{
    if (sequencialNota.isNull() || codigoEmpresa.isNull())
        throw Error(QStringLiteral("atualizaimpostotitulodatapgto: nota e empresa são obrigatórias."));
}

QVariant ValorCompensacaoAdiantamento(const db::Database& db, double sequencialTituloPagar)
{
    auto q = consulta(db,
                      "SELECT SUM(P.VALOR_PAGO) FROM KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P"
                      " WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = :TITULO",
                      {{"TITULO", sequencialTituloPagar}});
    return q->isEmpty() || q->field(0).isNull() ? QVariant() : QVariant(q->field(0).asFloat());
}

} // namespace kavro::dbpackages::PKG_TITULO_PAGAR
