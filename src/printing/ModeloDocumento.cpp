/*
 * Reads document models, their parameters and their queries from the database into plain structs,
 * and holds the conversions the print forms share. The model lookups all append the same FROM and
 * WHERE fragment, so the rule of who may use a model sits in one place. Reading parameters and
 * queries goes by the model's id alone and checks no user, so the id should first come from a
 * permitted lookup. Each function opens its own query and keeps nothing between calls;
 * gravaListaParametro is the one that writes to the database.
 */
#include "printing/ModeloDocumento.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnly.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kavro::printing {

// The extern declarations in the header give these constants external linkage. Without that
// include a const at namespace scope would be local to this file and the forms would not link.
const QString kDocumentoNaoLocalizado = QStringLiteral("Atenção! Documento não localizado. Por favor verifique.");
const QString kInformeModelo = QStringLiteral("Informe um modelo antes !!!");
const QString kProblemasModelo = QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!");
const QString kProcessoConcluido = QStringLiteral("Processo Concluído!");
const QString kSemSoftware = QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!\r"
                                            "Verifique a instalação do Microsoft Office ou OpenOffice");
const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");
const QString kTituloAviso = QStringLiteral(".:: Aviso ::.");

namespace {

// The user's models: the model's folder belongs to a group that lists the session's user.
const char* const kModelosDoUsuario =
    "  FROM KAVRO.MODELO_DOCUMENTO MODELO, KAVRO.GRUPO_DOCUMENTO_PASTA PASTA, KAVRO.GRUPO_DOCUMENTO_USUARIO GRUPO\n"
    " WHERE MODELO.ID_GRUPO_DOCUMENTO_PASTA = PASTA.ID_GRUPO_DOCUMENTO_PASTA\n"
    "   AND PASTA.ID_GRUPO_DOCUMENTO = GRUPO.ID_GRUPO_DOCUMENTO\n"
    "   AND GRUPO.USUARIO = TRIM(USER)";

// A null column becomes an invalid QVariant, so later code can tell "no default" from an empty
// text or a zero with isNull().
QVariant valorOuNulo(const db::Field& f) { return f.isNull() ? QVariant() : f.value(); }

} // namespace

TipoParametro tipoParametro(const QString& tipo)
{
    // Upper case makes the stored "Numérico" match "NUMÉRICO". The accent still counts: "Numerico"
    // ends as Outro.
    const QString t = tipo.trimmed().toUpper();
    if (t == QLatin1String("CARACTER"))
        return TipoParametro::Caracter;
    // A UTF-16 literal because of the accented letter; QLatin1String would read the two UTF-8
    // bytes of "É" as two characters and the comparison would fail.
    if (t == QStringLiteral("NUMÉRICO"))
        return TipoParametro::Numerico;
    if (t == QLatin1String("DATA"))
        return TipoParametro::Data;
    if (t == QLatin1String("LISTA DE VALORES"))
        return TipoParametro::Lista;
    return TipoParametro::Outro;
}

db::FieldType tipoCampo(TipoParametro tipo)
{
    switch (tipo) {
    case TipoParametro::Caracter: return db::FieldType::String;
    case TipoParametro::Numerico: return db::FieldType::Float;
    case TipoParametro::Data: return db::FieldType::DateTime;
    // Lista and Outro end here. ComponentesModelo::tipaParametros takes Unknown as "leave the
    // query parameter's type as it is".
    default: return db::FieldType::Unknown;
    }
}

QString sqlModelosPermitidos()
{
    // The quoted aliases carry accents and need a Unicode literal, while the shared fragment is
    // plain ASCII and can be read as Latin-1.
    return QStringLiteral("SELECT MODELO.ID_MODELO_DOCUMENTO \"Código\", MODELO.DESCRICAO \"Descrição\"\n")
           + QString::fromLatin1(kModelosDoUsuario);
}

std::optional<double> codigoModelo(const QString& texto)
{
    bool ok = false;
    // "9700" and " 9700 " give 9700; an empty text, "97,5" and "12a" give none. A minus sign is
    // accepted, so the lookup that follows decides whether the code exists.
    const qlonglong codigo = texto.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return double(codigo);
}

std::optional<QString> descricaoModeloPermitido(double id)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT MODELO.DESCRICAO") << QString::fromLatin1(kModelosDoUsuario)
            << QStringLiteral("   AND MODELO.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
    q.paramByName("ID_MODELO_DOCUMENTO").setAsFloat(id);
    q.open();
    // Empty both when the code does not exist and when the model is outside the user's groups; the
    // caller cannot tell the two apart.
    if (q.isEmpty())
        return std::nullopt;
    return q.field(0).asString();
}

std::optional<Modelo> leModeloPermitido(double id)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT MODELO.ID_MODELO_DOCUMENTO, MODELO.DESCRICAO, MODELO.TIPO, MODELO.NOME_ARQUIVO, "
                              "MODELO.MODELO")
            << QString::fromLatin1(kModelosDoUsuario)
            << QStringLiteral("   AND MODELO.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
    q.paramByName("ID_MODELO_DOCUMENTO").setAsFloat(id);
    q.open();
    // As in descricaoModeloPermitido, none covers an unknown model and one the user may not use.
    // Otherwise the first row is the one read.
    if (q.isEmpty())
        return std::nullopt;
    Modelo m;
    m.id = q.fieldByName("ID_MODELO_DOCUMENTO").asFloat();
    m.descricao = q.fieldByName("DESCRICAO").asString();
    m.tipo = q.fieldByName("TIPO").asString();
    m.nomeArquivo = q.fieldByName("NOME_ARQUIVO").asString();
    m.conteudo = q.fieldByName("MODELO").asBytes();
    return m;
}

std::vector<ParametroModelo> leParametros(double idModelo, bool somenteVisiveis)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT P.NOME, P.LABEL, P.TIPO, P.VALOR_DEFAULT, P.TAMANHO, P.ORDEM, P.PESQUISA_DESCRICAO,")
            << QStringLiteral("       P.PARAMETRO_INTERNO, P.ID_MODELO_DOCUMENTO_QUERY")
            << QStringLiteral("  FROM KAVRO.MODELO_DOCUMENTO_PARAMETRO P")
            << QStringLiteral(" WHERE P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
    // NVL makes a parameter with no PARAMETRO_INTERNO count as visible.
    if (somenteVisiveis)
        q.sql() << QStringLiteral("   AND NVL(P.PARAMETRO_INTERNO, 0) = 0");
    // NOME settles equal ORDEM values, so the fields come in the same order each time.
    q.sql() << QStringLiteral(" ORDER BY P.ORDEM, P.NOME");
    q.paramByName("ID_MODELO_DOCUMENTO").setAsFloat(idModelo);
    q.open();
    std::vector<ParametroModelo> out;
    for (; !q.eof(); q.next()) {
        ParametroModelo p;
        // Trimmed because the name is later compared with the parameter names in the SQL, where a
        // trailing blank would prevent the match.
        p.nome = q.fieldByName("NOME").asString().trimmed();
        p.label = q.fieldByName("LABEL").asString();
        p.tipoTexto = q.fieldByName("TIPO").asString();
        p.tipo = tipoParametro(p.tipoTexto);
        p.valorDefault = valorOuNulo(q.fieldByName("VALOR_DEFAULT"));
        p.tamanho = q.fieldByName("TAMANHO").asInteger();
        p.ordem = q.fieldByName("ORDEM").asInteger();
        // Exactly 1 turns this on, whereas any value other than 0 makes a parameter internal, in
        // line with the filter above.
        p.pesquisaDescricao = q.fieldByName("PESQUISA_DESCRICAO").asInteger() == 1;
        p.interno = q.fieldByName("PARAMETRO_INTERNO").asInteger() != 0;
        p.idConsulta = q.fieldByName("ID_MODELO_DOCUMENTO_QUERY").asFloat();
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<ConsultaModelo> leConsultasDados(double idModelo)
{
    db::Query q(QStringLiteral("Data_Base"));
    // A query without a master gets 0 in ID_QUERY_MASTER, the value
    // ComponentesModelo::consultasPrincipais tests for. Queries with PESQUISA set serve parameter
    // searches and are filtered out below.
    q.sql() << QStringLiteral("SELECT Q.ID_MODELO_DOCUMENTO_QUERY, Q.NOME, Q.COMANDO_SQL, NVL(Q.ID_QUERY_MASTER, 0) ID_QUERY_MASTER")
            << QStringLiteral("  FROM KAVRO.MODELO_DOCUMENTO_QUERY Q")
            << QStringLiteral(" WHERE Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO")
            << QStringLiteral("   AND NVL(Q.PESQUISA, 0) = 0")
            << QStringLiteral(" ORDER BY NVL(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY");
    q.paramByName("ID_MODELO_DOCUMENTO").setAsFloat(idModelo);
    q.open();
    std::vector<ConsultaModelo> out;
    // The values fill ConsultaModelo by position (id, name, SQL, master), so a change in the order
    // of its members must be repeated here.
    for (; !q.eof(); q.next())
        out.push_back({q.fieldByName("ID_MODELO_DOCUMENTO_QUERY").asFloat(), q.fieldByName("NOME").asString().trimmed(),
                       q.fieldByName("COMANDO_SQL").asString(), q.fieldByName("ID_QUERY_MASTER").asFloat()});
    return out;
}

QString sqlPesquisaParametro(double idModelo, const QString& nomeParametro)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT Q.COMANDO_SQL")
            << QStringLiteral("  FROM KAVRO.MODELO_DOCUMENTO_QUERY Q, KAVRO.MODELO_DOCUMENTO_PARAMETRO P")
            << QStringLiteral(" WHERE Q.ID_MODELO_DOCUMENTO_QUERY = P.ID_MODELO_DOCUMENTO_QUERY")
            << QStringLiteral("   AND UPPER(P.NOME) = UPPER(:NOME)")
            << QStringLiteral("   AND P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
    q.paramByName("NOME").setAsString(nomeParametro);
    q.paramByName("ID_MODELO_DOCUMENTO").setAsFloat(idModelo);
    q.open();
    // The inner join gives no row when the parameter is unknown and also when it has no search
    // query; both come back as an empty text. The SQL is returned as stored, without passing
    // through verificaConsultaModelo.
    return q.isEmpty() ? QString() : q.field(0).asString();
}

void verificaConsultaModelo(const QString& sql, const QString& nomeConsulta)
{
    // Works on the text alone, so it can be called before any query object exists. The query's
    // name goes into the message so that the user can find it in the catalogue.
    if (!db::isSingleQuery(sql))
        throw Error(QStringLiteral("A consulta %1 do modelo não foi executada: o comando SQL de um modelo deve ser uma única "
                                   "consulta (SELECT), sem alterar dados. Verifique o cadastro de modelos!")
                        .arg(nomeConsulta));
}

void gravaListaParametro(int chave, const QStringList& linhas)
{
    // Clearing first keeps values of an earlier run out of this one. With no usable lines the key
    // is left without rows.
    core::limpaClausulaIn(chave);
    for (const QString& linha : linhas) {
        const QString texto = linha.trimmed();
        if (texto.isEmpty())
            continue;
        QVariant numero;
        QVariant data;
        // Failing to convert is normal here and leaves the variant null. A line "ABC" is stored
        // with CARACTER "ABC" and with NUMERO and DATA null, while "9700" also fills NUMERO.
        try {
            numero = db::convert::fromText(texto, db::FieldType::Float);
        } catch (const Error&) {
        }
        try {
            data = db::convert::fromText(texto, db::FieldType::Date);
        } catch (const Error&) {
        }
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << QStringLiteral("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER)")
                << QStringLiteral("VALUES (:CHAVE, :NUMERO, :DATA, :CARACTER)");
        q.paramByName("CHAVE").setAsInteger(chave);
        // The type is set explicitly because a null value carries none of its own.
        q.paramByName("NUMERO").setDataType(db::FieldType::Float);
        q.paramByName("NUMERO").setValue(numero);
        q.paramByName("DATA").setDataType(db::FieldType::DateTime);
        // Midnight is stored as the time, so the value stands for the day itself.
        q.paramByName("DATA").setValue(data.isNull() ? QVariant() : QVariant(QDateTime(data.toDate(), QTime(0, 0))));
        q.paramByName("CARACTER").setAsString(texto);
        q.execSql();
    }
}

QString nomeArquivoDocumento(const QString& nomeArquivo)
{
    QString nome = nomeArquivo;
    // Both separators become one, so the last part is found whichever system the path came from:
    // "C:\docs\nota.final.doc" is reduced to "nota.final.doc" and ends as "nota.final.odt".
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    nome = nome.section(QLatin1Char('/'), -1);
    static const QRegularExpression proibidos(QStringLiteral("[\\x00-\\x1f:*?\"<>|]"));
    nome.remove(proibidos);
    nome = nome.trimmed();
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    // A dot in first position does not count as the start of an extension: ".doc" is not cut here,
    // loses its dot below and becomes "doc.odt".
    if (ponto > 0)
        nome.truncate(ponto);
    // Runs after the extension is cut, since the cut can leave dots alone: ".." becomes "." and
    // then nothing, which gives "documento.odt".
    while (nome.startsWith(QLatin1Char('.')))
        nome.remove(0, 1);
    if (nome.trimmed().isEmpty())
        nome = QStringLiteral("documento");
    return nome + QStringLiteral(".odt");
}

} // namespace kavro::printing
