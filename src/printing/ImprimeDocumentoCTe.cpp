/*
 * Builds the query that lists the printable documents of the selected CT-e and gives its rows a
 * file name made from the model and the CT-e. Four selects joined by UNION ALL share the filter on
 * the IN list, so KAVRO.CLAUSULA_IN has to hold key 16 before the query is opened; with no such
 * rows the list is empty. The query is only set up here and its caller opens it. The authorisation
 * test and its message work on plain values, apart from the list.
 */
#include "printing/ImprimeDocumentoCTe.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QFileInfo>

namespace kavro::printing {
namespace {

// The CT-e listed for the print, of type normal or substitute.
const char* const kCTeDaLista =
    "   AND C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 16)\n"
    "   AND C.TIPO_CTE IN (0, 3)\n";

// The model is in a document group of the session's user.
const char* const kModeloDoUsuario =
    "   AND EXISTS (SELECT 1\n"
    "                 FROM KAVRO.GRUPO_DOCUMENTO_PASTA GP, KAVRO.GRUPO_DOCUMENTO_USUARIO GU\n"
    "                WHERE GP.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA\n"
    "                  AND GU.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO\n"
    "                  AND GU.USUARIO = TRIM(USER))\n";

// The subcontracted carrier is not registered as a carrier whose CNPJ is one of the plant's companies.
const char* const kNaoFrotaPropria =
    "   AND NOT EXISTS (SELECT 1\n"
    "                     FROM KAVRO_VEN.TRANSPORTADORA T, KAVRO_VEN.ENTIDADE E, KAVRO_FIS.EMPRESA EMP\n"
    "                    WHERE T.ID_ENTIDADE = C.ID_ENTIDADE_SUBCONTRATADO\n"
    "                      AND E.ID_ENTIDADE = T.ID_ENTIDADE\n"
    "                      AND EMP.CGC = E.CPF_CNPJ)\n";

// Closes the select list of all four branches, so that their columns agree in number and order as
// UNION ALL requires. A column added here reaches every branch at once.
const char* const kColunasCTe = "C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO\n";

// The shared conditions begin with AND, so each branch needs a WHERE of its own before them. The
// group condition reads alias M and therefore goes only into the two branches that join a model;
// the others fill the model's columns with NULL. In "DE" a TOMADOR_PAPEL outside 0 to 4 makes the
// CASE null, which matches no entity and gives no row. The final ORDER BY sorts the whole union,
// so one CT-e's rows come as AB, CA, CO, DE.
QString sqlLista()
{
    const QString cte = QString::fromLatin1(kCTeDaLista);
    const QString grupo = QString::fromLatin1(kModeloDoUsuario);
    const QString frota = QString::fromLatin1(kNaoFrotaPropria);
    const QString colunas = QString::fromLatin1(kColunasCTe);
    return QStringLiteral(
               "SELECT M.ID_MODELO_DOCUMENTO, 'CO' TIPO, M.NOME_ARQUIVO NOME_ARQUIVO_MODELO, M.MODELO, M.TIPO TIPO_DOCUMENTO,\n"
               "       M.DESCRICAO DESCRICAO_MODELO, ")
           + colunas
           + QStringLiteral("  FROM KAVRO_FIS.CTE C\n"
                            "  JOIN KAVRO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO\n"
                            "  JOIN KAVRO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM\n"
                            "  JOIN KAVRO_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
                            "  JOIN KAVRO.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = P.ID_MODELO_DOCUMENTO_CONTRATO\n"
                            " WHERE V.SUBCONTRATACAO = 1\n")
           + cte + grupo + frota
           + QStringLiteral("UNION ALL\n"
                            "SELECT M.ID_MODELO_DOCUMENTO, 'DE' TIPO, M.NOME_ARQUIVO NOME_ARQUIVO_MODELO, M.MODELO, M.TIPO TIPO_DOCUMENTO,\n"
                            "       M.DESCRICAO DESCRICAO_MODELO, ")
           + colunas
           + QStringLiteral("  FROM KAVRO_FIS.CTE C\n"
                            "  JOIN KAVRO_VEN.DOCUMENTOS_TRANSPORTADORA DT ON DT.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
                            "   AND DT.ID_ENTIDADE = CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_ID_ENTIDADE\n"
                            "                                             WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE\n"
                            "                                             WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE\n"
                            "                                             WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE\n"
                            "                                             WHEN 4 THEN C.TOMADOR_ID_ENTIDADE END\n"
                            "  JOIN KAVRO.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = DT.ID_MODELO_DOCUMENTO\n"
                            " WHERE NOT EXISTS (SELECT 1 FROM KAVRO_FIS.CTE S WHERE S.ID_CTE_SUBSTITUIDO = C.ID_CTE)\n")
           + cte + grupo
           + QStringLiteral("UNION ALL\n"
                            "SELECT NULL, 'CA' TIPO, NULL, NULL, NULL, NULL, ")
           + colunas
           + QStringLiteral("  FROM KAVRO_FIS.CTE C\n"
                            " WHERE EXISTS (SELECT 1 FROM KAVRO_FIS.CTE_CARTA_FRETE CF WHERE CF.ID_CTE = C.ID_CTE)\n")
           + cte + frota
           + QStringLiteral("UNION ALL\n"
                            "SELECT NULL, 'AB' TIPO, NULL, NULL, NULL, NULL, ")
           + colunas
           + QStringLiteral("  FROM KAVRO_FIS.CTE C\n"
                            " WHERE EXISTS (SELECT 1\n"
                            "                 FROM KAVRO_FIS.CTE_VIAGEM_PEDIDO VP, KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO A\n"
                            "                WHERE VP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO\n"
                            "                  AND A.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM)\n")
           + cte + QStringLiteral(" ORDER BY ID_CTE, TIPO");
}

} // namespace

void preparaListaDocumentosCTe(db::Query& lista)
{
    lista.close();
    lista.sql() = QStringList{sqlLista()};
    // A query prepared a second time already has the field, which must not be added twice. The SQL
    // calls its own column NOME_ARQUIVO_MODELO, which leaves this name free.
    if (!lista.findField(QStringLiteral("NOME_ARQUIVO")))
        lista.addCalculatedField(QStringLiteral("NOME_ARQUIVO"), db::FieldType::String, 250);
    lista.onCalcFields = [](db::Query& q) {
        const QString modelo = q.fieldByName(QStringLiteral("NOME_ARQUIVO_MODELO")).asString();
        // Freight letter and fuelling rows have no model; without this exit their name would come
        // out as "-12".
        if (modelo.isEmpty()) {
            q.fieldByName(QStringLiteral("NOME_ARQUIVO")).clear();
            return;
        }
        const QString cte = QString::number(q.fieldByName(QStringLiteral("ID_CTE")).asLargeInt());
        // QFileInfo splits on "/" alone outside Windows, so stored backslashes are turned first:
        // "modelos\contrato.odt" then gives "contrato.odt" and the folder is dropped.
        const QFileInfo arquivo(QString(modelo).replace(QLatin1Char('\\'), QLatin1Char('/')));
        const QString extensao = arquivo.suffix();
        // The base name runs to the last dot: "contrato.v2.odt" of CT-e 12 becomes
        // "contrato.v2-12.odt", and "contrato" with no extension becomes "contrato-12".
        const QString nome = arquivo.completeBaseName() + QLatin1Char('-') + cte
                             + (extensao.isEmpty() ? QString() : QLatin1Char('.') + extensao);
        q.fieldByName(QStringLiteral("NOME_ARQUIVO")).setValue(nome);
    };
}

// Spaces around the state are ignored but case counts: "A " with form 1 passes, while "a" or an
// empty state with form 1 is barred.
bool cteNaoAutorizado(const QString& situacao, int formaEmissao)
{
    return situacao.trimmed() != QLatin1String("A") && formaEmissao == 1;
}

QString mensagemCTeNaoAutorizado(const QString& numeroDocumento)
{
    return QStringLiteral("O CT-e ") + numeroDocumento + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique.");
}

} // namespace kavro::printing
