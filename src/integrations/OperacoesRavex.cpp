/*
 * Holds the table of Ravex operations and the helpers around a call: building the body, judging
 * the reply, reading numbers from it and storing the returned id. An operation name leads through
 * operacaoTabelaRavex to its table row, CorpoRavex collects the members and gives the text, and
 * sucessoRavex decides whether the reply counts as done. The table is built once and not changed
 * afterwards; the other helpers work only on what they are given, apart from gravaIdRavex, which
 * writes to the database.
 */
#include "integrations/OperacoesRavex.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <cmath>

namespace kavro::integrations {

const std::vector<OperacaoTabelaRavex>& operacoesRavex()
{
    using E = EnderecoRavex;
    // Built at the first call and kept until the program ends, so references to its rows stay
    // valid. The first two texts of a row can differ: "enviarVeiculoRavex" goes with
    // "enviarVeiculo", and the two alterar rows leave the second one empty.
    static const std::vector<OperacaoTabelaRavex> tabela = {
        {"enviarGrupoReferencia", "enviarGrupoReferencia", "POST", E::Configurado},
        {"enviarPontoReferencia", "enviarPontoReferencia", "POST", E::Configurado},
        {"alterarPontoReferencia", "", "PUT", E::Seguido},
        {"ObterEstado", "obterEstado", "GET", E::Parametros},
        {"ObterCidade", "obterCidade", "GET", E::Parametros},
        {"enviarProdutos", "enviarProdutos", "POST", E::Configurado},
        {"enviarTipoVeiculo", "enviarTipoVeiculo", "POST", E::Configurado},
        {"localizarTransportadora", "localizarTransportadora", "GET", E::Seguido},
        {"enviarVeiculoRavex", "enviarVeiculo", "POST", E::Configurado},
        {"alterarVeiculoRavex", "", "PUT", E::Seguido},
        {"enviarPedido", "enviarPedido", "POST", E::Configurado},
        {"enviarItensPedido", "enviarItensPedido", "POST", E::Parametros},
        {"cancelarRota", "cancelarRota", "PUT", E::Parametros},
        {"cancelarPedido", "cancelarPedido", "PUT", E::Parametros},
        {"obterRotas", "obterRotas", "GET", E::Seguido},
        {"obterItensRota", "obterItensRota", "GET", E::Parametros},
        {"localizarViagemFaturadaIdentificador", "localizarViagemFaturadaIdentificador", "GET", E::Seguido},
        {"enviarViagemFaturada", "enviarViagemFaturada", "POST", E::Configurado},
        {"cancelarViagemFaturada", "cancelarViagemFaturada", "PUT", E::Parametros},
        {"localizarEntrega", "localizarEntrega", "GET", E::Parametros},
        {"enviarEntrega", "enviarEntregas", "POST", E::Parametros},
        {"enviarNotasFiscais", "enviarNotasFiscais", "POST", E::Parametros},
        {"enviarItensNotasFiscais", "enviarItensNotasFiscais", "POST", E::Parametros},
    };
    return tabela;
}

const OperacaoTabelaRavex& operacaoTabelaRavex(const QString& operacao)
{
    // The comparison respects case, so the name must be spelled as in the table. An unknown name
    // raises an error instead of yielding a default row.
    for (const OperacaoTabelaRavex& o : operacoesRavex())
        if (operacao == QLatin1String(o.operacao))
            return o;
    throw Error(QStringLiteral("Operação Ravex desconhecida: ") + operacao);
}

ComportamentoFalhaRavex comportamentoFalhaRavex(EstiloFalhaRavex estilo)
{
    switch (estilo) {
    case EstiloFalhaRavex::Levanta:
        return {true, true, false};
    case EstiloFalhaRavex::Retorna:
        return {true, false, false};
    case EstiloFalhaRavex::Sinaliza:
        break;
    }
    // Reached by Sinaliza through its break, and also by a value outside the enum, so the function
    // returns on every path.
    return {false, false, true};
}

CorpoRavex& CorpoRavex::texto(const char* nome, const QString& valor)
{
    // Writing a name a second time replaces the value and keeps the member's first position.
    // Returning the object lets calls be chained.
    objeto_[nome] = valor.toStdString();
    return *this;
}

// Sent as a JSON string, not a number: "12,50" becomes "12.50" in quotes and keeps its final zero.
CorpoRavex& CorpoRavex::decimal(const char* nome, const QString& valor) { return texto(nome, pontoDecimalRavex(valor)); }

CorpoRavex& CorpoRavex::numero(const char* nome, double valor)
{
    // 5.0 is written as 5 and 5.25 as it is. The limit keeps the cast within long long; NaN fails
    // the comparison and infinity the limit, so both go to the other branch.
    if (std::floor(valor) == valor && std::abs(valor) < 1e15)
        objeto_[nome] = static_cast<long long>(valor);
    else
        objeto_[nome] = valor;
    return *this;
}

CorpoRavex& CorpoRavex::logico(const char* nome, bool valor)
{
    objeto_[nome] = valor;
    return *this;
}

CorpoRavex& CorpoRavex::nulo(const char* nome)
{
    // The member stays in the text with an explicit null, which differs from leaving it out.
    objeto_[nome] = nullptr;
    return *this;
}

QString CorpoRavex::json() const { return textoJson(objeto_); }

QString pontoDecimalRavex(QString texto)
{
    // Only the first comma is replaced and dots are left alone, so the text must come without
    // thousands marks: "7,5" gives "7.5".
    if (const qsizetype i = texto.indexOf(QLatin1Char(',')); i >= 0)
        texto[i] = QLatin1Char('.');
    return texto;
}

QString dataIsoRavex(const QDateTime& valor)
{
    // An invalid date is not left empty: it is written as "1899-12-30T00:00:00.000Z".
    const QDateTime d = valor.isValid() ? valor : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool sucessoRavex(int status, const QString& resposta)
{
    // Both conditions must hold: 201 fails, and so does 200 with "success" false. The member may
    // be the boolean true or the string "true", as both read back as the same text; "True" does
    // not pass.
    return status == 200 && getCamposJsonString(resposta, QStringLiteral("success")) == QLatin1String("true");
}

double numeroJsonRavex(const Json& objeto, const char* membro)
{
    // 0 stands for a missing member, a null and an unreadable text alike, so a caller cannot tell
    // these from a real 0.
    if (!objeto.is_object() || !objeto.contains(membro))
        return 0;
    const Json& v = objeto.at(membro);
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        bool ok = false;
        // Accepts a number sent as text with a decimal point: " 12.5 " gives 12.5, while "12,5" is
        // not read and gives 0.
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

PassoRavex passoRavex(double idApi, const char* operacao, const QString& recurso, EstiloFalhaRavex estilo, const QString& nomeFalha,
                      const QString& pendente, const QString& prefixoFalha, const QString& sufixoFalha)
{
    // Only gathers the values; the operation name is not checked against the table here.
    PassoRavex p;
    p.idApi = idApi;
    p.operacao = QLatin1String(operacao);
    p.recurso = recurso;
    p.estilo = estilo;
    p.nomeFalha = nomeFalha;
    p.pendente = pendente;
    p.prefixoFalha = prefixoFalha;
    p.sufixoFalha = sufixoFalha;
    return p;
}

QString sufixoConsoleRavex() { return QStringLiteral(", verifique no console de integração"); }

QString textoCampoRavex(const db::Query& q, const char* campo)
{
    // The dataset is tested first, so the field is looked up only when there is a row. A closed or
    // empty dataset, an unknown column and a null all give an empty text.
    const db::Field* f = q.active() && !q.isEmpty() ? q.findField(QLatin1String(campo)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

// One UPDATE of a record's Ravex column by its key; the table and the columns are our own names.
void gravaIdRavex(const char* tabela, const char* coluna, const char* chave, const QVariant& valorChave, const QString& id)
{
    db::Query u(QStringLiteral("Data_Base"));
    // Names of tables and columns cannot be bound as parameters, so they are put into the text,
    // while the id and the key are bound. The number of changed rows is not checked: a key that
    // matches nothing passes silently.
    u.sql() << QStringLiteral("UPDATE %1 SET %2 = :id WHERE %3 = :chave")
                   .arg(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave));
    u.paramByName(QStringLiteral("id")).setAsString(id);
    u.paramByName(QStringLiteral("chave")).setValue(valorChave);
    u.execSql();
}

} // namespace kavro::integrations
